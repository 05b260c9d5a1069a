#include "sim/virtual_module.h"

#include "sim/module_defaults.h"

#include <algorithm>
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
    for (int preset = 0; preset < kPresetCount; ++preset) {
        SetEditName(QByteArrayLiteral("Preset ") + QByteArray::number(preset).rightJustified(2, '0'));
        params_[kRecallPreset] = preset;
        StorePreset(preset, EditPage());
    }
    params_[kRecallPreset] = 0;
    SetEditName("Preset 00");
    tempPreset_ = EditPage();
    tempCcSet_ = CcSet(0);
    uploadBlock_ = QByteArray(kUploadBlockSize, char(0xFF));
    announcedBlock_ = 0;
    writeEnabled_ = false;
    changed_.clear();
}

int VirtualModule::Value(ParamNumber n) const
{
    return n >= 0 && n < kParamCount ? params_[size_t(n)] : 0;
}

void VirtualModule::SetValue(ParamNumber n, int value)
{
    if (n >= 0 && n < kParamCount)
        params_[size_t(n)] = value;
}

// ---- Command lines ----------------------------------------------------------------------------

CommandResult VirtualModule::Execute(const QByteArray& rawLine)
{
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty())
        return {};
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
        return Reply(module_defaults::kFirmwareReply);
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
    int v = 0;
    if (!ToNumber(text, v))
        return Reply("ERR value");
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
        LoadEditPage(QByteArray(FlashAt(kFirstPresetBlock + v), kEditPageSize));
        params_[kRecallPreset] = v;
    } else if (n >= kRecallVoiceFirst && n < kRecallVoiceFirst + 3) {
        if (!inRange(kVoicesPerManual))
            return Reply("ERR range");
        params_[size_t(n)] = v;
        RecallVoice(n - kRecallVoiceFirst, v);
    } else if (n >= kLoadCcSetFirst && n < kLoadCcSetFirst + kCcSetCount) {
        tempCcSet_ = CcSet(n - kLoadCcSetFirst);
    } else if (n >= kStoreCcSetFirst && n < kStoreCcSetFirst + kCcSetCount) {
        std::copy(tempCcSet_.begin(), tempCcSet_.end(), FlashAt(kFirstCcSetBlock + n - kStoreCcSetFirst));
    } else if (n == kActivateCcSet) {
        // The temporary CC set is in use until the next load; nothing else to keep.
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
    if (name == "USR" || name == "FIN") {
        if (!writeEnabled_)
            return Error(line, "write protected");
        if (name == "USR")
            SetOwnerName(Unquoted(value));
        else if (numeric)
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
        if (v < 0 || v >= kFlashBlocks)
            return Error(line, "range");
        std::copy(uploadBlock_.begin(), uploadBlock_.end(), FlashAt(v));
        return Reply(kOk);
    }
    // Actions the virtual module accepts without anything to keep: reset, reload, flash init,
    // checksum request and the update activations.
    static const QByteArray kActions[] = {"RST", "RLD", "DFI", "RCS"};
    if (numeric && (std::find(std::begin(kActions), std::end(kActions), name) != std::end(kActions) ||
                    (name.startsWith("UPD") && name.size() > 3)))
        return Reply(kOk);
    return Error(line, "unknown");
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

void VirtualModule::RecallVoice(int manual, int voice)
{
    const char* slot = FlashAt(kVoiceBlock) + (manual * kVoicesPerManual + voice) * kVoiceSlot;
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
