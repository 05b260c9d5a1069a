/*
 * Port handling over a MidiBackend. On the input side, the MIDI system's thread copies each
 * message into a per-port ring of fixed buffers and wakes a dedicated thread. That thread drains
 * every port's ring under handlerLock_ and passes short messages and SysEx pieces to the
 * registered handlers. The output side opens ports through the backend and sends three-byte
 * messages or whole SysEx frames. Both sides track open indexes in open_. Open returns false for
 * an index not in the list and true for one already open.
 */
#include "link/midi_ports.h"

#include <algorithm>
#include <cstring>

namespace kj65 {

namespace {
constexpr quint8 kSysExStart = 0xF0;
constexpr int kShortMessageSize = 3;
}  // namespace

void TMidiDevices::CloseAll()
{
    const QList<int> ports = open_.values();
    for (int port : ports)
        Close(port);
}

// ---- Receive buffers --------------------------------------------------------------------------

bool TSysExQueue::Put(const unsigned char* bytes, std::size_t size)
{
    // Ceiling division: a message one byte longer than two buffers takes three.
    const std::size_t pieces = (size + TSysExData::kBufferSize - 1) / TSysExData::kBufferSize;
    const unsigned written = written_.load(std::memory_order_relaxed);
    // `written_` and `read_` are free-running unsigned counters. Their difference is the number of
    // buffers in use, which stays correct across wraparound. A message that does not fit whole is
    // dropped whole and counted.
    const unsigned free = kBuffers - (written - read_.load(std::memory_order_acquire));
    if (pieces > free) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // The first byte decides for all pieces. Only 0xF0 marks a SysEx message.
    const bool shortMessage = bytes[0] != kSysExStart;
    for (std::size_t i = 0; i < pieces; ++i) {
        TSysExData& buffer = buffers_[(written + i) % kBuffers];
        const std::size_t at = i * TSysExData::kBufferSize;
        // SysExHeader holds the byte count of this piece, so the last piece gets the remainder.
        buffer.SysExHeader = int(std::min<std::size_t>(TSysExData::kBufferSize, size - at));
        buffer.ShortMessage = shortMessage;
        std::memcpy(buffer.SysExData.data(), bytes + at, std::size_t(buffer.SysExHeader));
    }
    // The release store publishes the copied bytes before the reader sees the new count. It pairs
    // with the acquire load in Peek.
    written_.store(written + unsigned(pieces), std::memory_order_release);
    return true;
}

const TSysExData* TSysExQueue::Peek() const
{
    const unsigned read = read_.load(std::memory_order_relaxed);
    if (read == written_.load(std::memory_order_acquire))
        return nullptr;
    // Returns the oldest buffer not yet released. The reader must call Release once it is done
    // with it.
    return &buffers_[read % kBuffers];
}

// The release pairs with the acquire in Put, so a buffer is reused only after the reader has
// finished with it.
void TSysExQueue::Release() { read_.fetch_add(1, std::memory_order_release); }

// ---- Input ------------------------------------------------------------------------------------

TMidiInput::TMidiInput(MidiBackend& backend) : TMidiDevices(backend), thread_([this] { Run(); }) {}

// Ports are closed first so that no receiver runs any more. Only then is the thread woken to see
// `stop_` and joined.
TMidiInput::~TMidiInput()
{
    CloseAll();
    stop_ = true;
    wake_.release();
    thread_.join();
}

bool TMidiInput::Open(int aDeviceIndex)
{
    if (!InList(aDeviceIndex) || IsOpen(aDeviceIndex))
        return IsOpen(aDeviceIndex);
    TSysExQueue* queue = nullptr;
    {
        // The queue exists before the backend opens the port, so the first message already has
        // somewhere to go. It is created under the lock that Run holds while draining.
        QMutexLocker lock(&handlerLock_);
        auto& slot = queues_[aDeviceIndex];
        slot = std::make_unique<TSysExQueue>();
        queue = slot.get();
    }
    // The MIDI system's thread only copies the message and wakes the input thread.
    const bool opened = backend_.OpenInput(aDeviceIndex, [this, queue](const unsigned char* bytes, std::size_t size) {
        // Put reads the first byte, so an empty message must not reach it.
        if (size == 0)
            return;
        queue->Put(bytes, size);  // a drop is counted and reported from the input thread
        wake_.release();
    });
    if (!opened) {
        QMutexLocker lock(&handlerLock_);
        queues_.erase(aDeviceIndex);
        return false;
    }
    open_.insert(aDeviceIndex);
    return true;
}

void TMidiInput::Close(int aDeviceIndex)
{
    if (!open_.remove(aDeviceIndex))
        return;
    // The backend is closed before the queue is erased, so no callback can still write into a
    // freed queue.
    backend_.CloseInput(aDeviceIndex);  // no more calls of the port's receiver after this
    QMutexLocker lock(&handlerLock_);
    queues_.erase(aDeviceIndex);
}

void TMidiInput::SetHandlers(MidiDataHandler onMidiData, SysExHandler onSysExData, DropHandler onDropped)
{
    QMutexLocker lock(&handlerLock_);
    OnMidiData = std::move(onMidiData);
    OnSysExData = std::move(onSysExData);
    OnDropped = std::move(onDropped);
}

void TMidiInput::Run()
{
    while (true) {
        // Each wake lets one pass run, and a pass drains every port. Wakes that were counted
        // during a pass therefore lead to passes that find nothing.
        wake_.acquire();
        if (stop_)
            return;
        QMutexLocker lock(&handlerLock_);
        for (auto& [port, queue] : queues_)
            Drain(port, *queue);
    }
}

void TMidiInput::Drain(int port, TSysExQueue& queue)
{
    if (const int dropped = queue.TakeDropped(); dropped > 0 && OnDropped)
        OnDropped(port, dropped);
    while (const TSysExData* data = queue.Peek()) {
        if (data->ShortMessage) {
            if (OnMidiData) {
                // Padded to three bytes with zeros. A two-byte message arrives as status, data1
                // and 0.
                const QByteArray m = QByteArray(data->SysExData.data(), data->SysExHeader).leftJustified(kShortMessageSize, '\0');
                OnMidiData(port, static_cast<quint8>(m[0]), static_cast<quint8>(m[1]), static_cast<quint8>(m[2]));
            }
        } else if (OnSysExData) {
            // Each buffer is handed over on its own, so a long message arrives in pieces.
            SysExStream.append(data->SysExData.data(), data->SysExHeader);
            OnSysExData(port, SysExStream);
            // Cleared after each call, so pieces do not pile up into one message.
            SysExStream.clear();
        }
        // Released only after the handler has returned, so Put cannot overwrite a buffer that is
        // still being read.
        queue.Release();
    }
}

// ---- Output -----------------------------------------------------------------------------------

bool TMidiOutput::Open(int aDeviceIndex)
{
    if (!InList(aDeviceIndex) || IsOpen(aDeviceIndex))
        return IsOpen(aDeviceIndex);
    if (!backend_.OpenOutput(aDeviceIndex))
        return false;
    open_.insert(aDeviceIndex);
    return true;
}

void TMidiOutput::Close(int aDeviceIndex)
{
    if (open_.remove(aDeviceIndex))
        backend_.CloseOutput(aDeviceIndex);
}

bool TMidiOutput::Send(int aDeviceIndex, quint8 aStatus, quint8 aData1, quint8 aData2)
{
    if (!IsOpen(aDeviceIndex))
        return false;
    const char message[kShortMessageSize] = {char(aStatus), char(aData1), char(aData2)};
    return backend_.Send(aDeviceIndex, QByteArray(message, kShortMessageSize));
}

bool TMidiOutput::SendSysEx(int aDeviceIndex, const QByteArray& frame)
{
    return IsOpen(aDeviceIndex) && backend_.Send(aDeviceIndex, frame);
}

}  // namespace kj65
