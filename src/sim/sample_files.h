#pragma once
// A full set of sample update files for the virtual module: every file of the data-flash map with
// its name and size, each ending with the sample trailer (sample_marker.h), and the update and
// configuration scripts that run them. kj65-make-samples writes them to demo_updates/ beside the
// programs, never to updates/ where a user's real files go.

#include <QByteArray>
#include <QList>
#include <QString>

namespace kj65::sample_files {

// The folder beside the programs that holds the sample set.
inline constexpr char kFolder[] = "demo_updates";

// Versions the sample images carry in their trailer. The firmware and EEPROM are newer than a
// factory virtual module (5.625), the FPGA image and scan drivers too.
inline constexpr char kFirmwareVersion[] = "5.640";
inline constexpr char kFpgaVersion[] = "20251201";  // "3?" after activation: 0x20251201
inline constexpr int kScanVersionRaw = 0x12;        // "8501?" after activation; "8500?" keeps the type

struct SampleFile {
    QString name;
    QByteArray bytes;
};

// The update files, then "update_script.ini", "config_plexi_expander.ini" and
// "config_drawbar_expander.ini".
QList<SampleFile> MakeSampleFiles();

// Writes every sample file into folder (made when missing); false with a reason on failure.
bool WriteSampleFiles(const QString& folder, QString* error);

}  // namespace kj65::sample_files
