#include "sim/sample_files.h"

#include "sim/module_defaults.h"
#include "sim/virtual_module.h"
#include "update/sample_marker.h"

#include <QDir>
#include <QSaveFile>

namespace kj65::sample_files {

namespace {

constexpr int kBlock = VirtualModule::kFlashBlockSize;
constexpr int kFpgaSize = 196 * kBlock;  // 802816: at least 800000, whole blocks
constexpr int kPresetBlocks = VirtualModule::kPresetCount;
constexpr int kNameOffset = 192;  // preset record: name length byte and 15 characters
constexpr int kNameMax = 15;

// Bytes that look like data and differ from file to file (a small linear congruential sequence),
// so that a wrong block or a byte out of place changes the sum.
QByteArray Filler(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// size bytes of filler whose last bytes are the trailer with version.
QByteArray Image(int size, quint32 seed, const QByteArray& version)
{
    QByteArray bytes = Filler(size - sample_marker::kTrailerSize, seed);
    return bytes + sample_marker::Trailer(version);
}

// Preset k in block k: a record in the edit page's layout, the rest of the block erased.
QByteArray PresetFile()
{
    const std::vector<int> defaults = module_defaults::DefaultParams();
    QByteArray file;
    for (int k = 0; k < kPresetBlocks; ++k) {
        QByteArray record(VirtualModule::kEditPageSize, '\0');
        for (int i = 0; i < record.size(); ++i)
            record[i] = char(defaults[size_t(param::EditPageFirst + i)] & 0xFF);
        for (int bar = 0; bar < 9; ++bar)  // upper drawbars 1000..1008 in a pattern per preset
            record[bar] = char((k + bar * 3) % 9);
        const QByteArray name = "Demo " + QByteArray::number(k).rightJustified(2, '0');
        record[kNameOffset] = char(name.size());
        record.replace(kNameOffset + 1, name.size(), name);
        file += record + QByteArray(kBlock - record.size(), char(0xFF));
    }
    // The trailer sits in the erased end of the last block, which no preset record reaches.
    file.replace(file.size() - sample_marker::kTrailerSize, sample_marker::kTrailerSize, sample_marker::Trailer("presets"));
    return file;
}

// A CC set image (3072 bytes) with the trailer after it; the image ends where the module's copy ends.
QByteArray CcSetFile(int k)
{
    QByteArray image(VirtualModule::kCcSetSize, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 5 + k * 11) & 0x7F);
    return image + sample_marker::Trailer("ccset" + QByteArray::number(k));
}

QByteArray Script(const QList<QByteArray>& lines)
{
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

const QByteArray kScriptHeader =
    "// Sample script for the virtual KJ6.5 module (kj65-sim or --virtual-module) only.";

}  // namespace

QList<SampleFile> MakeSampleFiles()
{
    QList<SampleFile> files;
    quint32 seed = 1;
    auto add = [&files](const QString& name, const QByteArray& bytes) { files.append({name, bytes}); };

    add("kj6_main.bin", Image(kFpgaSize, seed++, kFpgaVersion));
    const struct {
        const char* name;
        int type;
    } scans[] = {{"scansr61.dat", 0x50}, {"scanfatr.dat", 0x51}, {"scanopto.dat", 0x52}, {"scanmidi.dat", 0x53}};
    for (const auto& scan : scans) {
        const QByteArray version = QByteArray::number(scan.type, 16) + '.' + QByteArray::number(kScanVersionRaw, 16);
        add(scan.name, Image(2 * kBlock, seed++, version));
    }
    add("scan.dat", files.last().bytes);  // the name the single-file dialog offers
    const QByteArray presets = PresetFile();
    add("preset.dat", presets);
    add("presets.dat", presets);  // the name the single-file dialog offers
    for (int k = 0; k < VirtualModule::kCcSetCount; ++k)
        add(QStringLiteral("ccset%1.dat").arg(k), CcSetFile(k));
    add("eeprom.bin", Image(VirtualModule::kEepromSize, seed++, kFirmwareVersion));
    for (int k = 1; k <= 4; ++k)
        add(QStringLiteral("taper%1.dat").arg(k), Image(kBlock, seed++, "taper" + QByteArray::number(k)));
    add("fir_coe.dat", Image(2048, seed++, "fir"));
    for (int k = 0; k < 8; ++k)
        add(QStringLiteral("waveset%1.bin").arg(k), Image(4 * kBlock, seed++, "waveset" + QByteArray::number(k)));
    add("firmware.bin", Image(VirtualModule::kFirmwareBlocks * kBlock, seed++, kFirmwareVersion));

    const QByteArray fw = QByteArray(kFirmwareVersion).left(4);  // "5.64": the script's view of it
    add("update_script.ini",
        Script({kScriptHeader,
                "// Uploads what is newer than the module has, activates firmware and EEPROM and restarts.",
                "// The files carry a sample marker: a host sends them to the virtual module only.",
                ".BOARDINFO",
                ".UPDATE FIRMWARE IF > " + fw,
                ".UPDATE EEPROM IF > " + fw,
                ".UPDATE FPGA IF <> " + QByteArray(kFpgaVersion),
                "// The scan driver file is the one of the module's scan type (scanmidi.dat for type 53).",
                ".UPDATE SCAN IF > 53." + QByteArray::number(kScanVersionRaw, 16),
                "// Data that comes with this firmware release: sent only to a module whose firmware was older.",
                ".UPDATE WAVESETS IF > " + fw,
                ".UPDATE TAPERINGS IF > " + fw,
                ".UPDATE FIR COEFFICIENTS IF > " + fw,
                ".UPDATE PRESET IF > " + fw,
                ".UPDATE STANDARDCC IF > " + fw,
                ".UPDATE CUSTOMCC IF > " + fw,
                ".ACTIVATE"}));
    // System init 1503 above 1 makes a module with the MIDI input scan driver a drawbar expander
    // (organ type 2), 1 or below a MIDI expander (organ type 1).
    add("config_plexi_expander.ini",
        Script({kScriptHeader, "// KJ6.5 MIDI Expander (Plexi): system init 1503 at 1 or below.", "WEN=1", "1503=1",
                "WEN=0", ".BOARDINFO"}));
    add("config_drawbar_expander.ini",
        Script({kScriptHeader, "// KJ6.5 Drawbar Expander: system init 1503 above 1.", "WEN=1", "1503=2", "WEN=0",
                ".BOARDINFO"}));
    return files;
}

bool WriteSampleFiles(const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    for (const SampleFile& f : MakeSampleFiles()) {
        QSaveFile file(QDir(folder).filePath(f.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size() || !file.commit()) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    return true;
}

}  // namespace kj65::sample_files
