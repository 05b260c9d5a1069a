#pragma once
// The port layer over a MidiBackend: TMidiDevices lists and opens ports, TMidiInput hands short
// messages and SysEx to its handlers, TMidiOutput sends them, TSysExData is the receive buffer
// of one input port.

#include "link/midi_backend.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>

namespace kj65 {

class TMidiDevices {
public:
    explicit TMidiDevices(MidiBackend& backend) : backend_(backend) {}
    virtual ~TMidiDevices() = default;

    // Port names in system order, as last enumerated.
    QStringList Devices;

    virtual void Enumerate() = 0;
    virtual bool Open(int aDeviceIndex) = 0;
    virtual void Close(int aDeviceIndex) = 0;
    void CloseAll();
    // An index outside the list counts as a port that is not open.
    bool IsOpen(int ADeviceIndex) const { return open_.contains(ADeviceIndex); }

protected:
    bool InList(int index) const { return index >= 0 && index < Devices.size(); }

    MidiBackend& backend_;
    QSet<int> open_;
};

// The receive buffer of one input port: a message longer than it reaches the handler in pieces.
struct TSysExData {
    static constexpr int kBufferSize = 8192;
    std::array<char, kBufferSize> SysExData{};
    int SysExHeader = 0;  // bytes recorded in SysExData
    QByteArray SysExStream;
};

class TMidiInput : public TMidiDevices {
public:
    using MidiDataHandler = std::function<void(int aDeviceIndex, quint8 aStatus, quint8 aData1, quint8 aData2)>;
    using SysExHandler = std::function<void(int aDeviceIndex, const QByteArray& aStream)>;

    using TMidiDevices::TMidiDevices;
    ~TMidiInput() override;

    void Enumerate() override { Devices = backend_.InputNames(); }
    bool Open(int aDeviceIndex) override;
    void Close(int aDeviceIndex) override;

    // Handlers run on the backend's input thread; setting them waits for a running call to end.
    void SetHandlers(MidiDataHandler onMidiData, SysExHandler onSysExData);

private:
    void Received(int port, const QByteArray& message);

    QMutex handlerLock_;
    MidiDataHandler OnMidiData;
    SysExHandler OnSysExData;
    std::map<int, std::unique_ptr<TSysExData>> buffers_;  // guarded by handlerLock_
};

class TMidiOutput : public TMidiDevices {
public:
    using TMidiDevices::TMidiDevices;
    ~TMidiOutput() override { CloseAll(); }

    void Enumerate() override { Devices = backend_.OutputNames(); }
    bool Open(int aDeviceIndex) override;
    void Close(int aDeviceIndex) override;

    void Send(int aDeviceIndex, quint8 aStatus, quint8 aData1, quint8 aData2);
    void SendSysEx(int aDeviceIndex, const QByteArray& frame);
};

}  // namespace kj65
