#pragma once
// What the module is: versions, owner, finalized state; filled by Link::ReadBoardInfo.

#include <QString>
#include <QStringList>

#include <array>

namespace kj65 {

struct t_BoardInfo {
    qint32 FPGAversion = 0;
    qint32 FPGAserial = 0;
    double FirmwareVersion = 0;
    double DSPversion = 0;
    qint32 ScanVersion = 0;
    qint32 ScanType = 0;
    quint8 OrganType = 0;
    qint32 PresetStructure = 0;
    bool IsFinalized = false;
    bool HasShadowMem = false;
    QString UserName;
    QString FirmwareVersionStr;
    QString FPGAversionStr;
    QString ScanVersionStr;
    QString ScanNameStr;
    QString DSPversionStr;
    QString ScanFile;
    QString PresetName;
    std::array<qint32, 16> SystemInits{};  // parameters 1496..1511
};

// The scan driver rule: type and version from ScanVersionStr, then name, file and organ type
// from the driver table. organTypeReply is the module's answer to "9941?" read as a number.
void ApplyScanDriverTable(t_BoardInfo& info, int organTypeReply);

// The board summary as the update window and the command-line tool show it.
QStringList BoardSummaryLines(const t_BoardInfo& info);

}  // namespace kj65
