#include "sim/virtual_module.h"

#include "sim/factory_voices.h"
#include "sim/module_defaults.h"
#include "update/sample_marker.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace kj65 {

namespace {

// The preset record and the edit page share one layout: values of 1000..1511 in order, the name
// as a length byte and up to 15 characters at bytes 192..207.
constexpr int kNameOffset = 192;
constexpr int kNameMax = 15;
constexpr ParamNumber kRecallLast = 1495;  // a recall leaves the system inits 1496..1511 alone

// The owner name lives in the EEPROM as a length byte and up to 31 characters.
constexpr int kOwnerOffset = 0x100;
constexpr int kOwnerMax = 31;

constexpr ParamNumber kStorePreset = 900;      // 900=<n>
constexpr ParamNumber kStoreVoiceFirst = 901;  // 901..903=<n>: upper, lower, pedal
constexpr ParamNumber kRecallPreset = 1268;
constexpr ParamNumber kRecallVoiceFirst = 1269;  // 1269..1271=<n>: upper, lower, pedal
constexpr ParamNumber kCcRowFirst = 4000;        // 4000+i=<packed row>
constexpr int kCcEntries = 700;
constexpr ParamNumber kLoadCcSetFirst = 4800;    // 4800+n=1
constexpr ParamNumber kStoreCcSetFirst = 4900;   // 4900+n=1
constexpr ParamNumber kActivateCcSet = 4920;
constexpr ParamNumber kAnnounceBlock = 8600;  // 8600=<length>: a block follows
constexpr ParamNumber kActivateTempPreset = 8605;
constexpr ParamNumber kStoreTempPreset = 8606;
constexpr ParamNumber kReadEeprom = 8701;
constexpr ParamNumber kReadFlashBlock = 8702;
constexpr ParamNumber kReadEditPage = 8703;
constexpr ParamNumber kReadCcPages = 8704;
constexpr ParamNumber kPresetNameLast = param::PresetName + VirtualModule::kPresetCount - 1;
constexpr ParamNumber kActivateFirmware = 8500;  // 8500=<sum of the firmware blocks>
constexpr ParamNumber kActivateEeprom = 8501;    // 8501=<sum of the EEPROM block>
constexpr ParamNumber kFpgaShadow = 8520;        // 8520? sum, 8520=<sum> copies into place
constexpr ParamNumber kScanShadow = 8521;
constexpr int kDspUpdate = 9;                    // UPD9=1 / UPD9=0

// Image areas: writing the first block of one erases all of it.
struct Area {
    int first;
    int blocks;
};
constexpr Area kImageAreas[] = {
    {VirtualModule::kFpgaBlock, VirtualModule::kFpgaAreaBlocks},
    {VirtualModule::kFpgaShadowBlock, VirtualModule::kFpgaAreaBlocks},
    {VirtualModule::kScanShadowBlock, VirtualModule::kScanBlocks},
    {VirtualModule::kScanBlock, VirtualModule::kScanBlocks},
    {VirtualModule::kFirmwareBlock, VirtualModule::kFirmwareBlocks},
};

// Drawbars a voice holds, per manual.
struct VoiceRange {
    ParamNumber first;
    int count;
};
const QList<VoiceRange> kVoiceRanges[] = {
    {{1000, 12}},
    {{1016, 12}},
    {{1032, 12}, {1072, 4}},
};
constexpr int kVoiceSlot = 16;  // bytes per voice in the voice block

const QByteArray kOk = "OK";

CommandResult Reply(const QByteArray& text) { return CommandResult{text}; }

CommandResult Error(const QByteArray& line, const char* reason)
{
    return Reply(line + " ERR " + reason);
}

bool ToNumber(const QByteArray& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QByteArray Unquoted(QByteArray text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

QByteArray LengthPrefixedText(const char* at, int max)
{
    const int length = std::min<int>(quint8(at[0]), max);
    return QByteArray(at + 1, length);
}

void WriteLengthPrefixed(char* at, const QByteArray& text, int max)
{
    const QByteArray t = text.left(max);
    std::fill(at, at + 1 + max, '\0');
    at[0] = char(t.size());
    std::copy(t.begin(), t.end(), at + 1);
}

}  // namespace

VirtualModule::VirtualModule() { Reset(); }

void VirtualModule::Reset()
{
    params_ = module_defaults::DefaultParams();
    flash_ = QByteArray(qsizetype(kFlashBlocks) * kFlashBlockSize, char(0xFF));  // erased flash
    eeprom_ = module_defaults::DefaultEeprom();
    SetOwnerName(module_defaults::kOwnerName);
    std::fill(FlashAt(kVoiceBlock), FlashAt(kVoiceBlock) + kFlashBlockSize, '\0');
    for (int set = 0; set < kCcSetCount; ++set) {
        char* at = FlashAt(kFirstCcSetBlock + set);
        for (int i = 0; i < kCcSetSize; ++i)
            at[i] = char((i + set) & 0x7F);
    }
    InitPresets();
    SetEditName("Preset 00");
    tempPreset_ = EditPage();
    tempCcSet_ = CcSet(0);
    tempCcInUse_ = false;
    params_[size_t(kLastMidiMessage)] = 0;
    uploadBlock_ = QByteArray(kUploadBlockSize, char(0xFF));
    announcedBlock_ = 0;
    writeEnabled_ = false;
    dspUpdateMode_ = false;
    pendingFirmware_ = 0;
    scanCore_.clear();
    bootUntilMs_ = 0;
    changed_.clear();
}

// Every preset as the factory has it: the default edit page named "Preset nn".
void VirtualModule::InitPresets()
{
    const std::vector<int> defaults = module_defaults::DefaultParams();
    QByteArray record(kEditPageSize, '\0');
    for (int i = 0; i < kEditPageSize; ++i)
        record[i] = char(defaults[size_t(param::EditPageFirst + i)] & 0xFF);
    for (int preset = 0; preset < kPresetCount; ++preset) {
        const QByteArray name = QByteArrayLiteral("Preset ") + QByteArray::number(preset).rightJustified(2, '0');
        WriteLengthPrefixed(record.data() + kNameOffset, name, kNameMax);
        StorePreset(preset, record);
    }
}

int VirtualModule::Value(ParamNumber n) const
{
    return n >= 0 && n < kParamCount ? params_[size_t(n)] : 0;
}

void VirtualModule::SetValue(ParamNumber n, int value)
{
    trace_.Record(QByteArray::number(n) + '=' + QByteArray::number(value));
    if (n >= 0 && n < kParamCount)
        params_[size_t(n)] = value;
}

// ---- Command lines ----------------------------------------------------------------------------

CommandResult VirtualModule::Execute(const QByteArray& rawLine)
{
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty())
        return {};
    trace_.Record(line);
    if (line.toUpper() == sample_marker::kIdentifyLine)
        return Reply(QByteArray(sample_marker::kIdentity) + " virtual KJ6.5 module");
    int n = 0;
    if (line.endsWith('?') && ToNumber(line.chopped(1), n))
        return n >= 0 && n < kParamCount ? Query(n) : Error(line, "range");
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
        return Error(line, "syntax");
    const QByteArray name = line.left(eq);
    const QByteArray value = line.mid(eq + 1);
    if (ToNumber(name, n)) {
        if (n < 0 || n >= kParamCount)
            return Error(line, "range");
        CommandResult result = Assign(n, value);
        if (result.reply.contains("ERR") && !result.reply.startsWith(line))
            result.reply = line + ' ' + result.reply;
        return result;
    }
    return Named(name.toUpper(), value);
}

CommandResult VirtualModule::Query(ParamNumber n) const
{
    if (n == param::FirmwareVersion)
        return Reply(QLocale::c().toString(FirmwareVersion() / 1000.0, 'f', 3).toLatin1() + " KJ6.5 firmware");
    if (n == kFpgaShadow || n == kScanShadow)
        return ShadowSum(n);
    if (n == param::ShadowMemory && !HasShadowMemory())
        return Error(QByteArray::number(n) + '?', "no shadow memory");
    if (n == param::OwnerName)
        return Reply("[OWNER: " + OwnerName() + ']');
    if (n >= param::PresetName && n <= kPresetNameLast)
        return Reply('[' + PresetName(n - param::PresetName) + ']');
    return Reply(QByteArray::number(params_[size_t(n)]));
}

CommandResult VirtualModule::Assign(ParamNumber n, const QByteArray& text)
{
    if (n == param::PresetName) {  // "9800=<t>": the name of the edit page
        SetEditName(Unquoted(text));
        return Reply(kOk);
    }
    if (n == param::OwnerName) {  // "9990=<t>": as "USR=<t>"
        if (!writeEnabled_)
            return Reply("ERR write protected");
        SetOwnerName(Unquoted(text));
        return Reply(kOk);
    }
    int v = 0;
    if (!ToNumber(text, v))
        return Reply("ERR value");
    if (n == kActivateFirmware || n == kActivateEeprom || n == kFpgaShadow || n == kScanShadow)
        return Activate(n, v);
    auto inRange = [v](int count) { return v >= 0 && v < count; };

    if (n == kStorePreset) {
        if (!inRange(kPresetCount))
            return Reply("ERR range");
        StorePreset(v, EditPage());
    } else if (n >= kStoreVoiceFirst && n < kStoreVoiceFirst + 3) {
        if (!inRange(kVoicesPerManual))
            return Reply("ERR range");
        StoreVoice(n - kStoreVoiceFirst, v);
    } else if (n == kRecallPreset) {
        if (!inRange(kPresetCount))
            return Reply("ERR range");
        // The record holds whatever preset number it was stored under; the module reports the
        // number just recalled.
        QByteArray record(FlashAt(kFirstPresetBlock + v), kEditPageSize);
        record[kRecallPreset - param::EditPageFirst] = char(v);
        LoadEditPage(record);
    } else if (n >= kRecallVoiceFirst && n < kRecallVoiceFirst + 3) {
        if (!inRange(kVoicesPerManual + factory_voices::kCount))
            return Reply("ERR range");
        params_[size_t(n)] = v;
        RecallVoice(n - kRecallVoiceFirst, v);
    } else if (n >= kCcRowFirst && n < kCcRowFirst + kCcEntries) {
        return SetCcRow(n - kCcRowFirst, v);
    } else if (n >= kLoadCcSetFirst && n < kLoadCcSetFirst + kCcSetCount) {
        tempCcSet_ = CcSet(n - kLoadCcSetFirst);
        tempCcInUse_ = false;
    } else if (n >= kStoreCcSetFirst && n < kStoreCcSetFirst + kCcSetCount) {
        std::copy(tempCcSet_.begin(), tempCcSet_.end(), FlashAt(kFirstCcSetBlock + n - kStoreCcSetFirst));
    } else if (n == kActivateCcSet) {
        tempCcInUse_ = true;
    } else if (n == kAnnounceBlock) {
        if (v != kEditPageSize && v != kCcSetSize)
            return Reply("ERR length");
        announcedBlock_ = v;
        CommandResult result;
        result.expectBlockBytes = v;
        return result;
    } else if (n == kActivateTempPreset) {
        LoadEditPage(tempPreset_);
    } else if (n == kStoreTempPreset) {
        if (!inRange(kPresetCount))
            return Reply("ERR range");
        StorePreset(v, tempPreset_);
    } else if (n == kReadEeprom || n == kReadEditPage || n == kReadCcPages) {
        CommandResult result;
        result.sendBlock = n == kReadEeprom     ? ModuleBlock::eeprom
                           : n == kReadEditPage ? ModuleBlock::edit_page
                                                : ModuleBlock::cc_pages;
        return result;
    } else if (n == kReadFlashBlock) {
        if (!inRange(kFlashBlocks))
            return Reply("ERR range");
        CommandResult result;
        result.sendBlock = ModuleBlock::flash_block;
        result.sendBlockNumber = v;
        return result;
    } else if (n >= param::SystemInitsFirst && n <= param::EditPageLast) {
        if (!writeEnabled_)
            return Reply("ERR write protected");
        params_[size_t(n)] = v;
    } else {
        params_[size_t(n)] = v;
    }
    return Reply(kOk);
}

CommandResult VirtualModule::Named(const QByteArray& name, const QByteArray& value)
{
    const QByteArray line = name + '=' + value;
    int v = 0;
    const bool numeric = ToNumber(value, v);
    if (name == "WEN" && numeric) {
        writeEnabled_ = v != 0;
        return Reply(kOk);
    }
    if (name == "USR") {
        if (!writeEnabled_)
            return Error(line, "write protected");
        SetOwnerName(Unquoted(value));
        return Reply(kOk);
    }
    if (name == "FIN" && numeric) {  // the update tools send it with writing disabled
        params_[param::Finalized] = v != 0 ? 1 : 0;
        return Reply(kOk);
    }
    if (name == "RCB" && numeric) {
        announcedBlock_ = kUploadBlockSize;
        CommandResult result;
        result.expectBlockBytes = kUploadBlockSize;
        return result;
    }
    if (name == "WFB" && numeric) {
        if (!WriteFlashBlock(v, uploadBlock_))
            return Error(line, "range");
        return Reply(kOk);
    }
    if (name == "RCS" && numeric) {
        if (v <= 0 || v > kScanCoreMaxWords)
            return Error(line, "range");
        CommandResult result;
        result.expectRawBytes = 4 * v;
        return result;
    }
    if (name == "RST" && numeric) {
        Restart();
        return Reply(kOk);
    }
    if (name == "DFI" && numeric) {  // initializes the preset memory
        InitPresets();
        return Reply(kOk);
    }
    int updNumber = 0;
    if (name.startsWith("UPD") && ToNumber(name.mid(3), updNumber) && numeric) {
        // The SD card updates find no card on the virtual module and end at once; "UPD9" puts
        // the DSP into update mode and takes it out again.
        if (updNumber == kDspUpdate)
            dspUpdateMode_ = v != 0;
        return Reply(kOk);
    }
    if (name == "RLD" && numeric)  // reload of the init values: they are in place already
        return Reply(kOk);
    return Error(line, "unknown");
}

// ---- Activation --------------------------------------------------------------------------------

// "8500=<sum>" activates the firmware in the blocks from 992 and restarts; "8501=<sum>" takes the
// EEPROM image of block 953 (the owner name stays); "8520=<sum>"/"8521=<sum>" copy the shadow
// image of the FPGA / scan driver into place. The sum must be the one of the blocks in flash.
CommandResult VirtualModule::Activate(ParamNumber n, int sum)
{
    const QByteArray line = QByteArray::number(n) + '=' + QByteArray::number(sum);
    if ((n == kFpgaShadow || n == kScanShadow) && !HasShadowMemory())
        return Error(line, "no shadow memory");
    const int first = n == kActivateFirmware ? kFirmwareBlock
                      : n == kActivateEeprom ? kEepromBlock
                      : n == kFpgaShadow     ? kFpgaShadowBlock
                                             : kScanShadowBlock;
    const int count = n == kActivateFirmware ? kFirmwareBlocks
                      : n == kActivateEeprom ? 1
                      : n == kFpgaShadow     ? FpgaImageBlocks(kFpgaShadowBlock)
                                             : kScanBlocks;
    if (count == 0 || sum != FlashSum(first, count))
        return Error(line, "checksum");

    switch (n) {
    case kActivateFirmware: {
        const QByteArray last(FlashAt(kFirmwareBlock + kFirmwareBlocks - 1), kFlashBlockSize);
        bool ok = false;
        const double version = QLocale::c().toDouble(QString::fromLatin1(sample_marker::Version(last)), &ok);
        pendingFirmware_ = ok ? int(std::lround(version * 1000)) : FirmwareVersion();
        Restart();
        break;
    }
    case kActivateEeprom: {
        const QByteArray owner = eeprom_.mid(kOwnerOffset, 1 + kOwnerMax);
        eeprom_ = QByteArray(FlashAt(kEepromBlock), kEepromSize);
        eeprom_.replace(kOwnerOffset, owner.size(), owner);
        break;
    }
    case kFpgaShadow:
        WriteFlashBlock(kFpgaBlock, QByteArray(FlashAt(kFpgaShadowBlock), kFlashBlockSize));  // erases the area
        for (int i = 1; i < count; ++i)
            WriteFlashBlock(kFpgaBlock + i, QByteArray(FlashAt(kFpgaShadowBlock + i), kFlashBlockSize));
        break;
    default:
        for (int i = 0; i < kScanBlocks; ++i)
            WriteFlashBlock(kScanBlock + i, QByteArray(FlashAt(kScanShadowBlock + i), kFlashBlockSize));
        break;
    }
    return Reply(kOk);
}

CommandResult VirtualModule::ShadowSum(ParamNumber n) const
{
    if (!HasShadowMemory())
        return Error(QByteArray::number(n) + '?', "no shadow memory");
    const quint16 sum = n == kFpgaShadow ? FlashSum(kFpgaShadowBlock, FpgaImageBlocks(kFpgaShadowBlock))
                                         : FlashSum(kScanShadowBlock, kScanBlocks);
    return Reply(QByteArray::number(sum));
}

// The FPGA image has no fixed length: it reaches up to the last block of its area that is not
// erased (the area was erased when the image's first block came).
int VirtualModule::FpgaImageBlocks(int area) const
{
    for (int count = kFpgaAreaBlocks; count > 0; --count) {
        const char* at = FlashAt(area + count - 1);
        if (std::any_of(at, at + kFlashBlockSize, [](char c) { return c != char(0xFF); }))
            return count;
    }
    return 0;
}

quint16 VirtualModule::FlashSum(int first, int count) const
{
    quint16 sum = 0;
    if (first < 0 || count < 0 || first + count > kFlashBlocks)
        return sum;
    const char* at = FlashAt(first);
    for (qsizetype i = 0; i < qsizetype(count) * kFlashBlockSize; ++i)
        sum = quint16(sum + quint8(at[i]));
    return sum;
}

bool VirtualModule::WriteFlashBlock(int block, const QByteArray& bytes)
{
    if (block < 0 || block >= kFlashBlocks || bytes.size() > kFlashBlockSize)
        return false;
    for (const Area& area : kImageAreas) {
        if (block == area.first)
            std::fill(FlashAt(area.first), FlashAt(area.first) + qsizetype(area.blocks) * kFlashBlockSize, char(0xFF));
    }
    std::copy(bytes.begin(), bytes.end(), FlashAt(block));
    return true;
}

QByteArray VirtualModule::ReceiveScanCore(const QByteArray& bytes)
{
    scanCore_ = bytes;
    LoadImageVersions();
    return kOk;
}

// ---- Restart -----------------------------------------------------------------------------------

void VirtualModule::SetClock(Clock clock) { clock_ = std::move(clock); }

qint64 VirtualModule::Now() const
{
    if (clock_)
        return clock_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void VirtualModule::Restart()
{
    ++restarts_;
    bootUntilMs_ = Now() + bootMs_;
    if (pendingFirmware_ > 0)
        SetFirmwareVersion(std::exchange(pendingFirmware_, 0));
    scanCore_.clear();
    LoadImageVersions();
    writeEnabled_ = false;
    dspUpdateMode_ = false;
    announcedBlock_ = 0;
}

bool VirtualModule::Booting() const { return bootUntilMs_ > 0 && Now() < bootUntilMs_; }

// The FPGA and scan driver versions come from the images in place (a temporary scan core
// first); an image without a version marker runs as the factory's.
void VirtualModule::LoadImageVersions()
{
    const int fpgaBlocks = FpgaImageBlocks(kFpgaBlock);
    const QByteArray fpga = fpgaBlocks > 0 ? QByteArray(FlashAt(kFpgaBlock + fpgaBlocks - 1), kFlashBlockSize)
                                           : QByteArray();
    bool ok = false;
    const int fpgaVersion = sample_marker::Version(fpga).toInt(&ok, 16);
    params_[size_t(param::FpgaVersion)] = ok ? fpgaVersion : module_defaults::kFpgaDateCode;

    const QByteArray scan = !scanCore_.isEmpty() ? scanCore_
                                                 : QByteArray(FlashAt(kScanBlock), qsizetype(kScanBlocks) * kFlashBlockSize);
    const QList<QByteArray> parts = sample_marker::Version(scan).split('.');
    bool typeOk = false;
    bool versionOk = false;
    const int type = parts.value(0).toInt(&typeOk, 16);
    const int version = parts.value(1).toInt(&versionOk, 16);
    const bool scanOk = parts.size() == 2 && typeOk && versionOk;
    params_[size_t(param::ScanTypeRaw)] = scanOk ? type : module_defaults::kScanTypeRaw;
    params_[size_t(param::ScanVersionRaw)] = scanOk ? version : module_defaults::kScanVersionRaw;
}

// ---- Blocks -----------------------------------------------------------------------------------

int VirtualModule::BlockLength(ModuleBlock kind)
{
    switch (kind) {
    case ModuleBlock::flash_block:
        return kFlashReadSize;
    case ModuleBlock::eeprom:
        return kEepromSize;
    case ModuleBlock::edit_page:
        return kEditPageSize;
    case ModuleBlock::cc_pages:
        return kCcSetSize;
    case ModuleBlock::none:
        break;
    }
    return 0;
}

QByteArray VirtualModule::BlockBytes(ModuleBlock kind, int number) const
{
    switch (kind) {
    case ModuleBlock::flash_block:
        if (number < 0 || number >= kFlashBlocks)
            return {};
        return QByteArray(FlashAt(number), kFlashReadSize);
    case ModuleBlock::eeprom:
        return eeprom_;
    case ModuleBlock::edit_page:
        return EditPage();
    case ModuleBlock::cc_pages:
        return tempCcSet_;
    case ModuleBlock::none:
        break;
    }
    return {};
}

QByteArray VirtualModule::ReceiveBlock(const QByteArray& bytes)
{
    const int expected = announcedBlock_;
    announcedBlock_ = 0;
    if (expected == 0 || bytes.size() != expected)
        return "ERR block";
    if (expected == kEditPageSize)
        tempPreset_ = bytes;
    else if (expected == kCcSetSize)
        tempCcSet_ = bytes;
    else
        uploadBlock_ = bytes;
    return kOk;
}

QByteArray VirtualModule::EditPage() const
{
    QByteArray page(kEditPageSize, '\0');
    for (int i = 0; i < kEditPageSize; ++i)
        page[i] = char(params_[size_t(param::EditPageFirst + i)] & 0xFF);
    return page;
}

QByteArray VirtualModule::CcSet(int set) const
{
    if (set < 0 || set >= kCcSetCount)
        return {};
    return QByteArray(FlashAt(kFirstCcSetBlock + set), kCcSetSize);
}

QByteArray VirtualModule::PresetName(int preset) const
{
    if (preset < 0 || preset >= kPresetCount)
        return {};
    return LengthPrefixedText(FlashAt(kFirstPresetBlock + preset) + kNameOffset, kNameMax);
}

// ---- Presets, voices, names -------------------------------------------------------------------

void VirtualModule::LoadEditPage(const QByteArray& record)
{
    const int count = kRecallLast - param::EditPageFirst + 1;
    for (int i = 0; i < count && i < record.size(); ++i)
        params_[size_t(param::EditPageFirst + i)] = quint8(record[i]);
    ReportRange(param::EditPageFirst, count);
}

void VirtualModule::StorePreset(int preset, const QByteArray& record)
{
    std::copy(record.begin(), record.begin() + std::min<qsizetype>(record.size(), kEditPageSize),
              FlashAt(kFirstPresetBlock + preset));
}

// Voices 0..15 are the user's, in the voice block; 16 and up are the factory's, fixed.
void VirtualModule::RecallVoice(int manual, int voice)
{
    const QByteArray factory = factory_voices::Voice(manual, voice - kVoicesPerManual);
    const char* slot = voice < kVoicesPerManual ? FlashAt(kVoiceBlock) + (manual * kVoicesPerManual + voice) * kVoiceSlot
                                                : factory.constData();
    for (const VoiceRange& r : kVoiceRanges[manual]) {
        for (int i = 0; i < r.count; ++i)
            params_[size_t(r.first + i)] = quint8(*slot++);
        ReportRange(r.first, r.count);
    }
}

void VirtualModule::StoreVoice(int manual, int voice)
{
    char* slot = FlashAt(kVoiceBlock) + (manual * kVoicesPerManual + voice) * kVoiceSlot;
    for (const VoiceRange& r : kVoiceRanges[manual])
        for (int i = 0; i < r.count; ++i)
            *slot++ = char(params_[size_t(r.first + i)] & 0xFF);
}

void VirtualModule::ReportRange(ParamNumber first, int count)
{
    ValueRun run{first, {}};
    run.values.reserve(count);
    for (int i = 0; i < count; ++i)
        run.values.append(quint8(params_[size_t(first + i)] & 0xFF));
    changed_.append(run);
}

void VirtualModule::ChangeOnOrgan(ParamNumber n, int value)
{
    if (n < 0 || n >= kParamCount)
        return;
    params_[size_t(n)] = value;
    ReportRange(n, 1);
}

QList<ValueRun> VirtualModule::TakeChangedValues() { return std::exchange(changed_, {}); }

void VirtualModule::SetEditName(const QByteArray& name)
{
    const QByteArray t = name.left(kNameMax);
    const ParamNumber first = param::EditPageFirst + kNameOffset;
    params_[size_t(first)] = int(t.size());
    for (int i = 0; i < kNameMax; ++i)
        params_[size_t(first + 1 + i)] = i < t.size() ? quint8(t[i]) : 0;
}

QByteArray VirtualModule::OwnerName() const
{
    return LengthPrefixedText(eeprom_.constData() + kOwnerOffset, kOwnerMax);
}

void VirtualModule::SetOwnerName(const QByteArray& name)
{
    WriteLengthPrefixed(eeprom_.data() + kOwnerOffset, name, kOwnerMax);
}

}  // namespace kj65
