// The virtual module's command interpreter: one command line in, its reply and the block work
// it asks of the transport out.
#include "sim/virtual_module.h"

#include "sim/factory_voices.h"
#include "sim/module_internals.h"
#include "sim/sample_marker.h"

#include <QLocale>

#include <algorithm>

namespace kj65 {

using namespace module_internals;

namespace {

// Parameter numbers that Assign treats as commands instead of stored values; each is matched
// before the generic write, so only voice recall also leaves its number in params_.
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
// Query answers PresetName through this number as bracketed preset names, one per preset.
constexpr ParamNumber kPresetNameLast = param::PresetName + VirtualModule::kPresetCount - 1;
constexpr int kDspUpdate = 9;                    // UPD9=1 / UPD9=0

// Trims before parsing, so " 12 " gives 12; "12x" or an empty text fails, leaving value at 0.
bool ToNumber(const QByteArray& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Strips one pair of surrounding quotes after trimming, so "\"Jazz\"" becomes Jazz; a single quote
// character stays as it is.
QByteArray Unquoted(QByteArray text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

}  // namespace

// ---- Command lines ----------------------------------------------------------------------------

CommandResult VirtualModule::Execute(const QByteArray& rawLine)
{
    // An empty line is the host's sync: it yields an empty result and is not traced.
    const QByteArray line = rawLine.trimmed();
    if (line.isEmpty())
        return {};
    // Recorded before parsing, so lines that fail are traced too.
    trace_.Record(line);
    if (line.toUpper() == sample_marker::kIdentifyLine)
        return Reply(QByteArray(sample_marker::kIdentity) + " virtual KJ6.5 module");
    int n = 0;
    // "<n>?" is a query; a number outside 0..kParamCount-1, such as "-1?", is answered "-1? ERR
    // range".
    if (line.endsWith('?') && ToNumber(line.chopped(1), n))
        return n >= 0 && n < kParamCount ? Query(n) : Error(line, "range");
    const qsizetype eq = line.indexOf('=');
    // No '=' (index -1) or a line starting with '=' (index 0) is a syntax error.
    if (eq <= 0)
        return Error(line, "syntax");
    const QByteArray name = line.left(eq);
    const QByteArray value = line.mid(eq + 1);
    // A numeric name is a parameter write; any other name goes to Named uppercased, so "wen=1"
    // works, while the value keeps its case.
    if (ToNumber(name, n)) {
        if (n < 0 || n >= kParamCount)
            return Error(line, "range");
        CommandResult result = Assign(n, value);
        // Assign's bare replies like "ERR range" get the line in front ("900=99 ERR range");
        // replies from Error already start with it.
        if (result.reply.contains("ERR") && !result.reply.startsWith(line))
            result.reply = line + ' ' + result.reply;
        return result;
    }
    return Named(name.toUpper(), value);
}

CommandResult VirtualModule::Query(ParamNumber n) const
{
    // Stored in thousandths and printed with the C locale so the decimal point never depends on
    // the system: 5625 gives "5.625 KJ6.5 firmware".
    if (n == param::FirmwareVersion)
        return Reply(QLocale::c().toString(FirmwareVersion() / 1000.0, 'f', 3).toLatin1() + " KJ6.5 firmware");
    // Shadow sums are computed from flash on each query, never read from params_.
    if (n == kFpgaShadow || n == kScanShadow)
        return ShadowSum(n);
    if (n == param::ShadowMemory && !HasShadowMemory())
        return Error(QByteArray::number(n) + '?', "no shadow memory");
    if (n == param::OwnerName)
        return Reply("[OWNER: " + OwnerName() + ']');
    if (n >= param::PresetName && n <= kPresetNameLast)
        return Reply('[' + PresetName(n - param::PresetName) + ']');
    // Every other number reads back the stored value.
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
    // A non-numeric value is refused here; Execute puts the line in front of the reply.
    if (!ToNumber(text, v))
        return Reply("ERR value");
    // The activations need the sum as their value and are checked by Activate.
    if (n == kActivateFirmware || n == kActivateEeprom || n == kFpgaShadow || n == kScanShadow)
        return Activate(n, v);
    // True for 0..count-1.
    auto inRange = [v](int count) { return v >= 0 && v < count; };

    if (n == kStorePreset) {
        if (!inRange(kPresetCount))
            return Reply("ERR range");
        // Stores the current edit page under preset v.
        StorePreset(v, EditPage());
    } else if (n >= kStoreVoiceFirst && n < kStoreVoiceFirst + 3) {
        if (!inRange(kVoicesPerManual))
            return Reply("ERR range");
        // n - 901 gives the manual: 0 upper, 1 lower, 2 pedal.
        StoreVoice(n - kStoreVoiceFirst, v);
    } else if (n == kRecallPreset) {
        if (!inRange(kPresetCount))
            return Reply("ERR range");
        // The record holds whatever preset number it was stored under; the module reports the
        // number just recalled.
        QByteArray record(FlashAt(kFirstPresetBlock + v), kEditPageSize);
        // The recall number's own slot inside the record is overwritten with v before the page is
        // loaded.
        record[kRecallPreset - param::EditPageFirst] = char(v);
        LoadEditPage(record);
    } else if (n >= kRecallVoiceFirst && n < kRecallVoiceFirst + 3) {
        // Voice numbers past the user voices select the factory voices, kCount more.
        if (!inRange(kVoicesPerManual + factory_voices::kCount))
            return Reply("ERR range");
        // Kept so that a later query of 1269..1271 returns the recalled voice.
        params_[size_t(n)] = v;
        RecallVoice(n - kRecallVoiceFirst, v);
    } else if (n >= kCcRowFirst && n < kCcRowFirst + kCcEntries) {
        // SetCcRow gives its own reply; entries are 0..699.
        return SetCcRow(n - kCcRowFirst, v);
    } else if (n >= kLoadCcSetFirst && n < kLoadCcSetFirst + kCcSetCount) {
        // Loading a set into the temporary array also ends its use as the active set until 4920=1.
        tempCcSet_ = CcSet(n - kLoadCcSetFirst);
        tempCcInUse_ = false;
    } else if (n >= kStoreCcSetFirst && n < kStoreCcSetFirst + kCcSetCount) {
        // The whole temporary array overwrites the flash block of set n.
        std::copy(tempCcSet_.begin(), tempCcSet_.end(), FlashAt(kFirstCcSetBlock + n - kStoreCcSetFirst));
    } else if (n == kActivateCcSet) {
        tempCcInUse_ = true;
    } else if (n == kAnnounceBlock) {
        // Only an edit page or a CC set image may be announced; the result has no reply text and
        // tells the transport to read v bytes next.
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
        // The read commands reply with no text, only the block the transport must send.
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
        // System inits through the edit page need WEN=1; numbers outside that range are stored
        // freely.
        if (!writeEnabled_)
            return Reply("ERR write protected");
        params_[size_t(n)] = v;
    } else {
        // Any other number is stored as given.
        params_[size_t(n)] = v;
    }
    return Reply(kOk);
}

CommandResult VirtualModule::Named(const QByteArray& name, const QByteArray& value)
{
    // Rebuilt from the uppercased name, so error replies quote it in upper case.
    const QByteArray line = name + '=' + value;
    int v = 0;
    const bool numeric = ToNumber(value, v);
    // A non-numeric value falls through to "unknown".
    if (name == "WEN" && numeric) {
        writeEnabled_ = v != 0;
        return Reply(kOk);
    }
    // The owner name needs no numeric value.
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
    // The value is ignored; one upload block of kUploadBlockSize bytes is expected next.
    if (name == "RCB" && numeric) {
        announcedBlock_ = kUploadBlockSize;
        CommandResult result;
        result.expectBlockBytes = kUploadBlockSize;
        return result;
    }
    // Writes the last uploaded block to flash block v; a block outside flash or an oversized block
    // gives "range".
    if (name == "WFB" && numeric) {
        if (!WriteFlashBlock(v, uploadBlock_))
            return Error(line, "range");
        return Reply(kOk);
    }
    if (name == "RCS" && numeric) {
        // v counts 4-byte words, so "RCS=10" expects 40 raw bytes.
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
    // "UPD9=1" gives updNumber 9; a bare "UPD" fails because an empty number does not parse, and
    // any other update number is simply acknowledged.
    if (name.startsWith("UPD") && ToNumber(name.mid(3), updNumber) && numeric) {
        // The SD card updates find no card on the virtual module and end at once; "UPD9" puts
        // the DSP into update mode and takes it out again.
        if (updNumber == kDspUpdate)
            dspUpdateMode_ = v != 0;
        return Reply(kOk);
    }
    if (name == "RLD" && numeric)  // reload of the init values: they are in place already
        return Reply(kOk);
    // Every name not matched above, or matched with a non-numeric value where one is needed, ends
    // here.
    return Error(line, "unknown");
}

}  // namespace kj65
