#pragma once
// The virtual module's SysEx side: frames from the host in, the module's frames out. Command
// lines and parameter requests get text replies, value sets a status, group requests value
// blocks, block requests data frames; data chunks are collected and written to flash by the
// write-block frame. Values the module changes on its own follow as value events and blocks.

#include "link/inprocess_midi_backend.h"
#include "sim/module_fault.h"
#include "sim/virtual_module.h"
#include "sim/wire_model.h"

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <functional>

namespace kj65 {

class SysExModule : public MidiPeer {
public:
    using HostSink = std::function<void(const QByteArray& frame)>;

    // A MIDI cable: 31250 baud, ten bit times per byte.
    static constexpr int kMidiBaud = 31250;

    explicit SysExModule(VirtualModule& module) : module_(module) {}

    // Where the module's frames go (a port or an in-process pair).
    void SetHostSink(HostSink sink);
    void SetFault(ModuleFault fault) { fault_ = fault; }
    ModuleFault Fault() const { return fault_; }
    // True once the disconnect fault has struck: the module is gone for good.
    bool Disconnected() const { return disconnected_; }
    void SetWire(const WireSettings& wire);

    // One complete message from the host; any thread, one at a time.
    void MidiFromHost(const QByteArray& message) override;
    MidiWireTiming WireTiming() const override;

    // Sends what the module changed on its own since the last report.
    void ReportChanges();

    // The 4096 bytes the data chunks have filled so far (tests look at them).
    QByteArray ChunkBuffer() const;

private:
    void OnStatusRequest(const QByteArray& body);
    void OnCommandString(const QByteArray& body);
    void OnRequestParamText(const QByteArray& body);
    void OnSetValues(const QByteArray& body);
    void OnRequestGroup(const QByteArray& body);
    void OnRequestBlock(ModuleBlock kind, const QByteArray& body);
    void OnDataChunk(const QByteArray& body);
    void OnWriteBlock(const QByteArray& body);

    void RunLine(const QByteArray& line);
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
    std::atomic<int> wireLatencyUs_{0};  // read by the port pair while a frame is handled
    std::atomic<int> wireBytesPerSecond_{0};
    quint8 status_ = 0;  // the last status, for the status request
    QByteArray chunks_ = QByteArray(VirtualModule::kFlashBlockSize, char(0xFF));
    int faultCount_ = 0;  // bytes sent, for the drop and garbage faults
};

}  // namespace kj65
