// The virtual module's state: parameters, presets, voices and names in the data flash and the
// EEPROM, the data blocks it hands out or takes in, and the values it changes on its own.
#include "sim/virtual_module.h"

#include "sim/factory_voices.h"
#include "sim/module_defaults.h"
#include "sim/module_internals.h"

#include <algorithm>
#include <utility>

namespace kj65 {

using namespace module_internals;

namespace {

// The preset record and the edit page share one layout: values of 1000..1511 in order, the name
// as a length byte and up to 15 characters at bytes 192..207.
constexpr int kNameOffset = 192;
// Fifteen characters plus the length byte fill bytes 192..207.
constexpr int kNameMax = 15;
constexpr ParamNumber kRecallLast = 1495;  // a recall leaves the system inits 1496..1511 alone

// Drawbars a voice holds, per manual.
struct VoiceRange {
    ParamNumber first;
    int count;
};
// Indexed by manual 0..2. The third manual's 12 + 4 drawbars fill the 16-byte slot; the first two
// use 12 of the 16 bytes.
const QList<VoiceRange> kVoiceRanges[] = {
    {{1000, 12}},
    {{1016, 12}},
    {{1032, 12}, {1072, 4}},
};
constexpr int kVoiceSlot = 16;  // bytes per voice in the voice block

QByteArray LengthPrefixedText(const char* at, int max)
{
    // The stored length is clamped to max: a length byte of 200 with max 15 yields 15 characters.
    const int length = std::min<int>(quint8(at[0]), max);
    return QByteArray(at + 1, length);
}

void WriteLengthPrefixed(char* at, const QByteArray& text, int max)
{
    const QByteArray t = text.left(max);
    // The length byte and all max characters are cleared first, so a shorter name leaves no tail
    // of an older one.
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
    // The user voice block starts zeroed, unlike the rest of the erased flash.
    std::fill(FlashAt(kVoiceBlock), FlashAt(kVoiceBlock) + kFlashBlockSize, '\0');
    for (int set = 0; set < kCcSetCount; ++set) {
        char* at = FlashAt(kFirstCcSetBlock + set);
        for (int i = 0; i < kCcSetSize; ++i)
            at[i] = char((i + set) & 0x7F);
    }
    // The presets are written into flash that has just been erased, so this must come after flash_
    // is rebuilt.
    InitPresets();
    SetEditName("Preset 00");
    // Taken after SetEditName, so the temporary preset carries the name "Preset 00".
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
    // Built from the defaults, not from params_, so presets come out the same whatever the edit
    // page holds.
    const std::vector<int> defaults = module_defaults::DefaultParams();
    QByteArray record(kEditPageSize, '\0');
    for (int i = 0; i < kEditPageSize; ++i)
        record[i] = char(defaults[size_t(param::EditPageFirst + i)] & 0xFF);
    for (int preset = 0; preset < kPresetCount; ++preset) {
        // Preset 7 becomes "Preset 07"; rightJustified pads but does not cut longer numbers.
        const QByteArray name = QByteArrayLiteral("Preset ") + QByteArray::number(preset).rightJustified(2, '0');
        WriteLengthPrefixed(record.data() + kNameOffset, name, kNameMax);
        StorePreset(preset, record);
    }
}

int VirtualModule::Value(ParamNumber n) const
{
    // A number outside the table reads as 0 instead of failing.
    return n >= 0 && n < kParamCount ? params_[size_t(n)] : 0;
}

void VirtualModule::SetValue(ParamNumber n, int value)
{
    // The trace records every write, even one whose number is out of range and is not stored.
    trace_.Record(QByteArray::number(n) + '=' + QByteArray::number(value));
    if (n >= 0 && n < kParamCount)
        params_[size_t(n)] = value;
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
    // The announcement is used up before the checks, so each announced block is accepted once. A
    // block of the wrong size also clears it and needs a new announcement.
    const int expected = announcedBlock_;
    announcedBlock_ = 0;
    if (expected == 0 || bytes.size() != expected)
        return "ERR block";
    // The size alone picks the destination: the edit page is checked first, then the CC set, and
    // any other announced size becomes the upload block.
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
    // The count stops at kRecallLast. A shorter record loads only the bytes it has, but the whole
    // range is still reported with the values now held.
    const int count = kRecallLast - param::EditPageFirst + 1;
    for (int i = 0; i < count && i < record.size(); ++i)
        params_[size_t(param::EditPageFirst + i)] = quint8(record[i]);
    ReportRange(param::EditPageFirst, count);
}

void VirtualModule::StorePreset(int preset, const QByteArray& record)
{
    // Only up to kEditPageSize bytes are copied; the rest of the preset's block stays as it was.
    std::copy(record.begin(), record.begin() + std::min<qsizetype>(record.size(), kEditPageSize),
              FlashAt(kFirstPresetBlock + preset));
}

// Voices 0..15 are the user's, in the voice block; 16 and up are the factory's, fixed.
void VirtualModule::RecallVoice(int manual, int voice)
{
    const QByteArray factory = factory_voices::Voice(manual, voice - kVoicesPerManual);
    // A user voice's slot is at (manual × kVoicesPerManual + voice) × 16; with 16 voices per
    // manual, manual 1 voice 3 starts at byte 304.
    const char* slot = voice < kVoicesPerManual ? FlashAt(kVoiceBlock) + (manual * kVoicesPerManual + voice) * kVoiceSlot
                                                : factory.constData();
    // One pointer runs across the ranges: for manual 2, 12 bytes go to 1032..1043 and the next 4
    // to 1072..1075.
    for (const VoiceRange& r : kVoiceRanges[manual]) {
        for (int i = 0; i < r.count; ++i)
            params_[size_t(r.first + i)] = quint8(*slot++);
        // Each range is reported as its own run of consecutive numbers.
        ReportRange(r.first, r.count);
    }
}

void VirtualModule::StoreVoice(int manual, int voice)
{
    // Only user voices can be stored, and only the low byte of each value is kept.
    char* slot = FlashAt(kVoiceBlock) + (manual * kVoicesPerManual + voice) * kVoiceSlot;
    for (const VoiceRange& r : kVoiceRanges[manual])
        for (int i = 0; i < r.count; ++i)
            *slot++ = char(params_[size_t(r.first + i)] & 0xFF);
}

void VirtualModule::ReportRange(ParamNumber first, int count)
{
    // The run holds a copy of the current values, low byte only, taken at the time of the change.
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
    // Unlike SetValue this leaves no trace entry; it only reports the change.
    params_[size_t(n)] = value;
    ReportRange(n, 1);
}

// The list is returned and emptied in one step, so each change is taken once.
QList<ValueRun> VirtualModule::TakeChangedValues() { return std::exchange(changed_, {}); }

void VirtualModule::SetEditName(const QByteArray& name)
{
    const QByteArray t = name.left(kNameMax);
    const ParamNumber first = param::EditPageFirst + kNameOffset;
    // The name goes into the parameters, not into flash, and no change is reported for it.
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
