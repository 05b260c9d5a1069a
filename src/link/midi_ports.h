#pragma once
// The port layer over a MidiBackend: TMidiDevices lists and opens ports, TMidiInput hands short
// messages and SysEx to its handlers, TMidiOutput sends them, TSysExData is one receive buffer.

#include "link/midi_backend.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <semaphore>
#include <thread>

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

// One receive buffer: a message longer than it reaches the handler in pieces.
struct TSysExData {
    static constexpr int kBufferSize = 8192;
    std::array<char, kBufferSize> SysExData{};
    int SysExHeader = 0;        // bytes recorded in SysExData
    bool ShortMessage = false;  // a channel or system message, not (a piece of) SysEx
};

// The receive buffers of one input port, filled on the MIDI system's thread and emptied on the
// input's own thread. One writer and one reader, no lock: the MIDI system's thread (JACK's is a
// real-time one) only copies bytes and never waits.
class TSysExQueue {
public:
    static constexpr int kBuffers = 64;

    // MIDI system's thread. False when the message does not fit the free buffers: it is dropped.
    bool Put(const unsigned char* bytes, std::size_t size);
    // Input thread: the oldest filled buffer, or nullptr; Release hands it back.
    const TSysExData* Peek() const;
    void Release();
    // Input thread: messages dropped since the last call.
    int TakeDropped() { return dropped_.exchange(0); }

private:
    std::array<TSysExData, kBuffers> buffers_{};
    std::atomic<unsigned> written_{0};  // buffers ever filled
    std::atomic<unsigned> read_{0};     // buffers ever released
    std::atomic<int> dropped_{0};
};

class TMidiInput : public TMidiDevices {
public:
    using MidiDataHandler = std::function<void(int aDeviceIndex, quint8 aStatus, quint8 aData1, quint8 aData2)>;
    using SysExHandler = std::function<void(int aDeviceIndex, const QByteArray& aStream)>;
    // Messages of a port dropped because its receive buffers were all full.
    using DropHandler = std::function<void(int aDeviceIndex, int dropped)>;

    explicit TMidiInput(MidiBackend& backend);
    ~TMidiInput() override;
    Q_DISABLE_COPY(TMidiInput)

    void Enumerate() override { Devices = backend_.InputNames(); }
    bool Open(int aDeviceIndex) override;
    void Close(int aDeviceIndex) override;

    // Handlers run on the input's own thread, in arrival order; setting them waits for a running
    // call to end.
    void SetHandlers(MidiDataHandler onMidiData, SysExHandler onSysExData, DropHandler onDropped = {});

private:
    void Run();
    void Drain(int port, TSysExQueue& queue);

    QMutex handlerLock_;  // the handlers and the queue map; held while handlers run
    MidiDataHandler OnMidiData;
    SysExHandler OnSysExData;
    DropHandler OnDropped;
    std::map<int, std::unique_ptr<TSysExQueue>> queues_;
    QByteArray SysExStream;  // the piece being handed over
    std::counting_semaphore<> wake_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class TMidiOutput : public TMidiDevices {
public:
    using TMidiDevices::TMidiDevices;
    ~TMidiOutput() override { CloseAll(); }
    Q_DISABLE_COPY(TMidiOutput)

    void Enumerate() override { Devices = backend_.OutputNames(); }
    bool Open(int aDeviceIndex) override;
    void Close(int aDeviceIndex) override;

    // False when the port is not open or the MIDI system did not take the message.
    bool Send(int aDeviceIndex, quint8 aStatus, quint8 aData1, quint8 aData2);
    bool SendSysEx(int aDeviceIndex, const QByteArray& frame);
};

}  // namespace kj65
