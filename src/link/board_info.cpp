/*
 * Derives the scan driver fields of a board record from its scan version string and the module's
 * organ type reply, and formats the record as the lines of a board summary. The driver table maps
 * a scan type number to a display name, a data file and an organ type, and a type not in the table
 * keeps the defaults set first.
 */
#include "link/board_info.h"

#include "link/reply_parse.h"

#include <cmath>

namespace kj65 {

namespace {

struct ScanDriver {
    int type;
    const char* name;
    const char* file;
    int organType;  // -1: decided by the MIDI input rule
};

constexpr ScanDriver kScanDrivers[] = {
    {50, "SR4014 Inline/Strip", "scansr61.dat", 4},
    {51, "FatarScan2", "scanfatr.dat", 3},
    {52, "Opto/Hallsensor", "scanopto.dat", 0},
    {53, "MIDI Input", "scanmidi.dat", -1},
};

constexpr int kMidiInputDualManualInit = 7;  // SystemInits[7] is parameter 1503

}  // namespace

void ApplyScanDriverTable(t_BoardInfo& info, int organTypeReply)
{
    // The raw values are shown in hexadecimal but read back as decimal digits: 0x53.0x07 is 53.07.
    const double scan = ReplyFloat(info.ScanVersionStr);
    const double whole = std::trunc(scan);
    info.ScanType = static_cast<qint32>(whole);
    // The two digits after the point become the version: 53.07 gives type 53 and version 7. lround
    // absorbs float error such as 6.9999.
    info.ScanVersion = static_cast<qint32>(std::lround((scan - whole) * 100));
    // A reply outside 1..4 counts as 0, and a matching table entry replaces it anyway.
    info.OrganType = (organTypeReply >= 1 && organTypeReply <= 4) ? organTypeReply : 0;

    // Defaults for a type not in the table are the name "unknown", the MIDI input file, and the
    // organ type taken from the reply.
    info.ScanNameStr = QStringLiteral("unknown");
    info.ScanFile = QStringLiteral("scanmidi.dat");
    for (const ScanDriver& d : kScanDrivers) {
        if (d.type != info.ScanType)
            continue;
        info.ScanNameStr = QString::fromLatin1(d.name);
        info.ScanFile = QString::fromLatin1(d.file);
        // For MIDI Input the organ type follows SystemInits[7]: a value above 1 gives 2, otherwise
        // 1.
        info.OrganType = d.organType >= 0 ? d.organType
                                          : (info.SystemInits[kMidiInputDualManualInit] > 1 ? 2 : 1);
        break;
    }
}

QStringList BoardSummaryLines(const t_BoardInfo& info)
{
    // The lines come in a fixed order between two rows of '#', with the serial given as a plain
    // integer.
    return {
        QStringLiteral("####### BOARD SUMMARY #######"),
        QStringLiteral("Customer Name: ") + info.UserName,
        QStringLiteral("Serial: %1  FPGA: %2").arg(info.FPGAserial).arg(info.FPGAversionStr),
        QStringLiteral("FW: ") + info.FirmwareVersionStr,
        QStringLiteral("ScanCore ID: %1 [%2]").arg(info.ScanVersionStr, info.ScanNameStr),
        QStringLiteral("DSP Version: ") + info.DSPversionStr,
        QString(26, QLatin1Char('#')),
    };
}

}  // namespace kj65
