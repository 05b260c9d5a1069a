#pragma once
// The virtual KJ6.5 module, free of any transport: parameters, data flash, EEPROM, edit page,
// presets, voices and CC sets, a command interpreter that answers one command line with its reply
// text, the data blocks the module hands out or takes in, and the values it changes on its own.
// The serial side (serial_module.h) and the SysEx side put bytes around this core.

#include "link/link_types.h"
#include "sim/module_trace.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <functional>
#include <vector>

namespace kj65 {

// The data blocks a command line asks the module to send.
enum class ModuleBlock { none, flash_block, eeprom, edit_page, cc_pages };

// What one command line made the module do.
struct CommandResult {
    // The reply line without line end; empty when the module answers with the prompt alone.
    QByteArray reply;
    // A block the host asked for: the transport sends BlockBytes(sendBlock, sendBlockNumber).
    ModuleBlock sendBlock = ModuleBlock::none;
    int sendBlockNumber = 0;
    // The host announced a block of this many bytes ("8600=<n>", "RCB=1"): the transport
    // acknowledges the announcement, receives the bytes and hands them to ReceiveBlock.
    int expectBlockBytes = 0;
    // The host follows the line with this many bare bytes ("RCS=<n>": n 32-bit words, no frame,
    // no acknowledgement): the serial side collects them and hands them to ReceiveScanCore.
    int expectRawBytes = 0;
};

// Values the module changed on its own (a recall), to be reported to the host.
struct ValueRun {
    ParamNumber start = 0;
    QList<quint8> values;
};

class VirtualModule {
public:
    static constexpr int kParamCount = 10000;
    static constexpr int kFlashBlocks = 1024;
    static constexpr int kFlashBlockSize = 4096;
    static constexpr int kEepromSize = 4096;
    static constexpr int kEditPageSize = 512;    // values of 1000..1511 in order
    static constexpr int kFlashReadSize = 512;   // what a flash block read hands out
    static constexpr int kCcSetSize = 3072;
    static constexpr int kCcSetCount = 11;
    static constexpr ParamNumber kLastMidiMessage = 9000;  // "9000?": the last MIDI message received
    static constexpr int kPresetCount = 100;
    static constexpr int kVoicesPerManual = 16;
    static constexpr int kFirstPresetBlock = 800;
    static constexpr int kFirstCcSetBlock = 928;  // CC set n in block 928 + n, as the update files place them
    static constexpr int kVoiceBlock = 790;
    static constexpr int kUploadBlockSize = 4096;  // "RCB=1" announces one flash block

    // Where the update images live in the data flash. Writing the first block of an image area
    // erases the whole area, as the module does before it takes a new image.
    static constexpr int kFpgaBlock = 0;
    static constexpr int kFpgaShadowBlock = 256;
    static constexpr int kFpgaAreaBlocks = 256;
    static constexpr int kScanShadowBlock = 688;
    static constexpr int kScanBlock = 944;
    static constexpr int kScanBlocks = 2;
    static constexpr int kEepromBlock = 953;
    static constexpr int kFirmwareBlock = 992;
    static constexpr int kFirmwareBlocks = 32;
    static constexpr int kScanCoreMaxWords = 4096;  // "RCS=<n>": the temporary scan core

    // How long a restart keeps the module silent.
    static constexpr int kDefaultBootMs = 3000;

    VirtualModule();

    // Back to the factory state: default values, empty flash with named presets.
    void Reset();

    // ---- Parameters -------------------------------------------------------------------------
    int Value(ParamNumber n) const;
    // A value the host set; not reported back. Numbers outside 0..9999 are ignored.
    void SetValue(ParamNumber n, int value);

    // ---- Command lines (module_commands.cpp) ------------------------------------------------
    // Interprets one command line (without its CR) and returns the reply and any block work.
    CommandResult Execute(const QByteArray& line);

    // ---- Blocks -----------------------------------------------------------------------------
    // The bytes of a block the host asked for (number is the flash block for flash_block).
    QByteArray BlockBytes(ModuleBlock kind, int number) const;
    // Length the host expects for kind.
    static int BlockLength(ModuleBlock kind);
    // Takes a block the host sent after announcing it; returns the reply line.
    QByteArray ReceiveBlock(const QByteArray& bytes);
    // A temporary preset the host sent ("8605=1" activates it, "8606=<n>" stores it).
    void SetTemporaryPreset(const QByteArray& record) { tempPreset_ = record.left(kEditPageSize); }
    const QByteArray& TemporaryPreset() const { return tempPreset_; }

    // ---- Flash images and activation (module_flash.cpp) ------------------------------------
    // Writes bytes (at most one block) to the start of flash block n; false when n or the length
    // is out of range. Both transports write uploaded blocks through here.
    bool WriteFlashBlock(int block, const QByteArray& bytes);
    // The 16-bit sum of count flash blocks from first, as the host sums an uploaded file.
    quint16 FlashSum(int first, int count) const;
    // The bare bytes that followed "RCS=<n>": a scan core that runs until the next restart.
    QByteArray ReceiveScanCore(const QByteArray& bytes);

    // ---- Restart ----------------------------------------------------------------------------
    // A steady clock in milliseconds; tests put their own in.
    using Clock = std::function<qint64()>;
    void SetClock(Clock clock);
    void SetBootMs(int ms) { bootMs_ = ms > 0 ? ms : 0; }
    int BootMs() const { return bootMs_; }
    // Restarts now: the activated images' versions take effect, writing is disabled again, and
    // the transports answer nothing until the boot time has passed.
    void Restart();
    bool Booting() const;
    int Restarts() const { return restarts_; }

    // ---- Board ------------------------------------------------------------------------------
    // The firmware version "254?" reports, in thousandths (5625 for 5.625).
    int FirmwareVersion() const { return params_[size_t(param::FirmwareVersion)]; }
    void SetFirmwareVersion(int thousandths) { params_[size_t(param::FirmwareVersion)] = thousandths; }
    // Without shadow memory "8529?", "8520?", "8521?" and their copies answer with ERR.
    bool HasShadowMemory() const { return params_[size_t(param::ShadowMemory)] != 0; }
    void SetShadowMemory(bool on) { params_[size_t(param::ShadowMemory)] = on ? 1 : 0; }
    // True between "UPD9=1" and "UPD9=0" or a restart: the DSP waits for its update tool.
    bool DspUpdateMode() const { return dspUpdateMode_; }

    // Raw memories (the state file and tests reach them directly).
    QByteArray& Flash() { return flash_; }
    const QByteArray& Flash() const { return flash_; }
    QByteArray& Eeprom() { return eeprom_; }
    QByteArray EditPage() const;
    QByteArray CcSet(int set) const;
    QByteArray PresetName(int preset) const;

    // ---- CC sets (module_cc_sets.cpp) --------------------------------------------------------
    // The temporary CC array: "4800+n=1" loads set n into it, "8704=1" reads it, "4900+n=1"
    // stores it as set n and "4920=1" puts it in use; "8600=3072", the MIDI data chunks 0..95
    // and the single-row lines "4000".."4699" fill it.
    QByteArray TempCcSet() const { return tempCcSet_; }
    bool TempCcSetInUse() const { return tempCcInUse_; }
    // A MIDI data chunk (32 bytes): chunks 0..95 lie in the temporary CC array.
    void TakeCcChunk(int chunk, const QByteArray& bytes);
    // A short MIDI message the module received; "9000?" reports the last channel message as
    // status << 16 | data 1 << 8 | data 2.
    void NoteMidiMessage(const QByteArray& message);

    // ---- Values changed on its own ----------------------------------------------------------
    // A player moved a control on the organ: the value changes and is reported to the host.
    void ChangeOnOrgan(ParamNumber n, int value);
    // Takes the runs of values the module changed since the last call (oldest first).
    QList<ValueRun> TakeChangedValues();

    // ---- What the host sent -----------------------------------------------------------------
    ModuleTrace& Trace() { return trace_; }

    // ---- State file -------------------------------------------------------------------------
    bool Save(const QString& path) const;
    bool Load(const QString& path);

private:
    CommandResult Query(ParamNumber n) const;
    CommandResult Assign(ParamNumber n, const QByteArray& value);
    CommandResult Named(const QByteArray& name, const QByteArray& value);
    CommandResult Activate(ParamNumber n, int sum);
    CommandResult ShadowSum(ParamNumber n) const;
    CommandResult SetCcRow(int entry, int packed);
    int FpgaImageBlocks(int area) const;  // blocks up to the last one not erased
    void LoadImageVersions();
    void InitPresets();
    qint64 Now() const;

    void LoadEditPage(const QByteArray& record);  // a recall: values change and are reported
    void StorePreset(int preset, const QByteArray& record);
    void RecallVoice(int manual, int voice);
    void StoreVoice(int manual, int voice);
    void ReportRange(ParamNumber first, int count);
    void SetEditName(const QByteArray& name);
    QByteArray OwnerName() const;
    void SetOwnerName(const QByteArray& name);
    char* FlashAt(int block) { return flash_.data() + qsizetype(block) * kFlashBlockSize; }
    const char* FlashAt(int block) const { return flash_.constData() + qsizetype(block) * kFlashBlockSize; }

    std::vector<int> params_;
    QByteArray flash_;
    QByteArray eeprom_;
    QByteArray tempPreset_;   // "8600=512" puts it here, "8605=1" and "8606=<n>" use it
    QByteArray tempCcSet_;    // "4800+n=1" loads it, "8704=1" reads it, "4900+n=1" stores it
    bool tempCcInUse_ = false;  // "4920=1" until another set is loaded
    QByteArray uploadBlock_;  // "RCB=1" puts it here, "WFB=<n>" writes it to flash
    int announcedBlock_ = 0;  // length of the block the host announced, 0 when none
    bool writeEnabled_ = false;
    bool dspUpdateMode_ = false;
    int pendingFirmware_ = 0;  // version of firmware activated by "8500=<sum>", 0 when none
    QByteArray scanCore_;      // "RCS=<n>" until the next restart
    Clock clock_;
    int bootMs_ = kDefaultBootMs;
    qint64 bootUntilMs_ = 0;
    int restarts_ = 0;
    QList<ValueRun> changed_;
    ModuleTrace trace_;
};

}  // namespace kj65
