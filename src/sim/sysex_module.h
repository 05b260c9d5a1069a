#pragma once
// The virtual module's SysEx side: frames from the host in, the module's frames out. Command
// lines and parameter requests get text replies, value sets a status, group requests value
// blocks, block requests data frames; data chunks are collected and written to flash by the
// write-block frame. Values the module changes on its own follow as value events and blocks.

#include "link/inprocess_midi_backend.h"
#include "sim/module_fault.h"
#include "sim/note_record.h"
#include "sim/virtual_module.h"
#include "sim/wire_model.h"

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kj65 {

class SysExModule : public MidiPeer {
public:
    using HostSink = std::function<void(const QByteArray& frame)>;

    // A MIDI cable: 31250 baud, ten bit times per byte.
    static constexpr int kMidiBaud = 31250;

    // The chatty fault sends a value event of this parameter, with its value, every
    // kChatterEveryMs.
    static constexpr ParamNumber kChatterParam = 1000;
    // The late fault's delays, just beyond the host's wait for each request: a flash block
    // (2000 ms) and the EEPROM image, edit page and CC pages (5000 ms).
    static constexpr int kLateFlashBlockMs = 2500;
    static constexpr int kLatePageMs = 5500;

    explicit SysExModule(VirtualModule& module) : module_(module) {}
    ~SysExModule() override;  // stops the chatter
    Q_DISABLE_COPY(SysExModule)

    // Where the module's frames go (a port or an in-process pair). Clearing it stops every frame,
    // the chatter too, once the call returns.
    void SetHostSink(HostSink sink);
    // Sets the fault from now on; arms the late fault for the next block request and lets the
    // silent-after-connect fault answer a connect again.
    void SetFault(ModuleFault fault);
    ModuleFault Fault() const { return fault_; }
    // True once the disconnect fault has struck: the module is gone for good.
    bool Disconnected() const { return disconnected_; }
    // True once the unplug fault has struck, until Replug: the module answers nothing.
    bool Unplugged() const { return unplugged_; }
    // The device is back: it answers again. The fault stays set.
    void Replug();
    // Called once each time the unplug fault strikes, so that the owner can make the ports
    // vanish. It runs on the thread that delivered the request (the in-process pair's wire
    // thread), outside the module's lock; it must not wait for that thread.
    void SetOnUnplug(std::function<void()> onUnplug);
    // Called once each time a frame made the module restart, with its boot time, so that the
    // owner can make the ports go away meanwhile (a module's USB ports re-enumerate). Runs as
    // the unplug hook does.
    void SetOnRestart(std::function<void(int bootMs)> onRestart);
    // The late fault's delay for every kind of block (0: kLateFlashBlockMs and kLatePageMs).
    void SetLateMs(int ms);
    void SetWire(const WireSettings& wire);

    // One complete message from the host; any thread, one at a time.
    void MidiFromHost(const QByteArray& message) override;
    MidiWireTiming WireTiming() const override;

    // Sends what the module changed on its own since the last report.
    void ReportChanges();
    // A player moved a control on the organ: the module takes the value and reports it.
    void ChangeOnOrgan(ParamNumber n, int value);
    // Note on and off messages the host sent (its on-screen keyboard).
    NoteRecord& Notes() { return notes_; }

    // The 4096 bytes the data chunks have filled so far (tests look at them).
    QByteArray ChunkBuffer() const;

private:
    void Handle(const QByteArray& message);
    bool IsConnectFrame(quint8 command, const QByteArray& body) const;
    void Unplug();
    void Chatter();  // the chatter thread
    void OnStatusRequest(const QByteArray& body);
    void OnCommandString(const QByteArray& body);
    void OnRequestParamText(const QByteArray& body);
    void OnSetValues(const QByteArray& body);
    void OnRequestGroup(const QByteArray& body);
    void OnRequestBlock(ModuleBlock kind, const QByteArray& body);
    void OnDataChunk(const QByteArray& body);
    void OnWriteBlock(const QByteArray& body);

    void RunLine(const QByteArray& line);
    // Chunks 0..15 sent without a write-block frame are a temporary preset, as "8600=512" and
    // its block are on the serial cable; the next command line finds it in place.
    void AdoptTemporaryPreset();
    void SendBlock(ModuleBlock kind, int number);
    void SendStatus(quint8 status);
    void SendChangedValues();
    // Values from start on, as value blocks of at most 122 values.
    void SendValueBlocks(ParamNumber start, const QList<int>& values);
    // Every frame to the host passes here, where the drop and garbage faults act.
    void Send(const QByteArray& frame);

    struct Handler;
    static const Handler kHandlers[];

    VirtualModule& module_;
    mutable QMutex mutex_;  // one frame at a time; guards everything below
    HostSink sink_;
    std::atomic<ModuleFault> fault_{ModuleFault::none};
    std::atomic<bool> disconnected_{false};
    std::atomic<bool> unplugged_{false};
    bool unplugStruck_ = false;  // the hook is still to be called
    std::function<void()> onUnplug_;
    std::function<void(int bootMs)> onRestart_;
    bool lateArmed_ = false;
    int lateMs_ = 0;
    bool silenced_ = false;  // the silent-after-connect fault has struck
    std::atomic<int> wireLatencyUs_{0};  // read by the port pair while a frame is handled
    std::atomic<int> lateUs_{0};         // added to it while the late fault sends its block
    std::atomic<int> wireBytesPerSecond_{0};
    NoteRecord notes_;
    quint8 status_ = 0;  // the last status, for the status request
    QByteArray chunks_ = QByteArray(VirtualModule::kFlashBlockSize, char(0xFF));
    int faultCount_ = 0;  // bytes sent, for the drop and garbage faults
    quint32 presetChunks_ = 0;  // chunks 0..15 collected since the last write block; bit 31: a later chunk came

    std::mutex chatterMutex_;
    std::condition_variable chatterWake_;
    bool chatterStop_ = false;
    std::thread chatter_;  // runs from the first time the chatty fault is set
};

}  // namespace kj65
