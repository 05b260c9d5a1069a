/*
 * Gives the host one MIDI input and one MIDI output port, both at index 0, that lead to a peer
 * object in the same process. Send and ToHost pass through Enqueue, which works out an arrival
 * time from the peer's wire timing and puts the message in a queue kept in time order. The wire
 * thread runs Run, which takes each message when it is due and hands it to the host's receive
 * callback or to the peer's MidiFromHost, with the mutex released during the call. SetPresent and
 * GoAway drop every handle, and Here decides whether the ports are listed, can be opened and carry
 * anything.
 */
#include "link/inprocess_midi_backend.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace kj65 {

namespace {
// The pair has exactly one port in each direction, so any other index is refused.
constexpr int kOnlyPort = 0;
}

namespace {
QString Tagged(const char* name, const QString& tag)
{
    // With tag "B" the input is named "KJ6.5 Virtual Module MIDI Out B"; with no tag the bare name
    // is used.
    return tag.isEmpty() ? QString::fromLatin1(name) : QString::fromLatin1(name) + QLatin1Char(' ') + tag;
}
}  // namespace

// wire_ is the last member declared, so it is built last and the thread starts only after the
// mutex, the queue and the flags exist.
InProcessMidiBackend::InProcessMidiBackend(MidiPeer& peer, const QString& tag)
    : peer_(peer), inputName_(Tagged(kInputName, tag)), outputName_(Tagged(kOutputName, tag)), wire_([this] { Run(); })
{
}

InProcessMidiBackend::~InProcessMidiBackend()
{
    {
        QMutexLocker lock(&mutex_);
        // Run waits on changed_, either while idle or until a due time, so it must be woken to see
        // stop_; join then waits for any delivery still in progress.
        stop_ = true;
        changed_.wakeAll();
    }
    wire_.join();
}

void InProcessMidiBackend::SetPresent(bool present)
{
    QMutexLocker lock(&mutex_);
    present_ = present;
    if (!present)
        DropHandles();
}

void InProcessMidiBackend::GoAway(int ms)
{
    QMutexLocker lock(&mutex_);
    // A negative ms counts as 0. No further call brings the ports back: Here turns true again once
    // the clock passes awayUntil_.
    awayUntil_ = Clock::now() + std::chrono::milliseconds(std::max(0, ms));
    DropHandles();
}

void InProcessMidiBackend::DropHandles()
{
    // A vanished device's handles are gone: it must be opened again once it is back.
    receive_ = nullptr;
    outputOpen_ = false;
    // Messages still queued in both directions are discarded. Every caller already holds mutex_.
    queue_.clear();
}

QStringList InProcessMidiBackend::InputNames()
{
    QMutexLocker lock(&mutex_);
    return Here() ? QStringList{inputName_} : QStringList{};
}

QStringList InProcessMidiBackend::OutputNames()
{
    QMutexLocker lock(&mutex_);
    return Here() ? QStringList{outputName_} : QStringList{};
}

bool InProcessMidiBackend::OpenInput(int index, Receive receive)
{
    QMutexLocker lock(&mutex_);
    if (index != kOnlyPort || !Here())
        return false;
    receive_ = std::move(receive);
    return true;
}

void InProcessMidiBackend::CloseInput(int index)
{
    if (index != kOnlyPort)
        return;
    QMutexLocker lock(&mutex_);
    receive_ = nullptr;
    // Blocks until the wire thread has left any receive call, so once CloseInput returns, the old
    // callback no longer runs and whatever it captured may be destroyed.
    while (delivering_)
        changed_.wait(&mutex_);
}

bool InProcessMidiBackend::OpenOutput(int index)
{
    QMutexLocker lock(&mutex_);
    if (index != kOnlyPort || !Here())
        return false;
    outputOpen_ = true;
    return true;
}

void InProcessMidiBackend::CloseOutput(int index)
{
    if (index != kOnlyPort)
        return;
    QMutexLocker lock(&mutex_);
    outputOpen_ = false;
}

bool InProcessMidiBackend::Send(int index, const QByteArray& message)
{
    {
        QMutexLocker lock(&mutex_);
        // DropHandles clears outputOpen_, so Send also fails while the pair is away or absent.
        if (index != kOnlyPort || !outputOpen_)
            return false;
    }
    // The lock is released first because Enqueue asks the peer for its timing without the lock and
    // then takes the non-recursive mutex itself.
    Enqueue(false, message);
    return true;
}

void InProcessMidiBackend::ToHost(const QByteArray& message) { Enqueue(true, message); }

void InProcessMidiBackend::Enqueue(bool toHost, const QByteArray& bytes)
{
    const MidiWireTiming timing = peer_.WireTiming();
    // Transfer time is bytes × 10⁶ / bytesPerSecond in µs; for example 10 bytes at 3125 bytes/s
    // give 3200 µs.
    const auto transfer = timing.bytesPerSecond > 0
                              ? std::chrono::microseconds(qint64(bytes.size()) * 1000000 / timing.bytesPerSecond)
                              : std::chrono::microseconds(0);
    QMutexLocker lock(&mutex_);
    if (!Here())
        return;  // nothing travels while the device is away
    // One cable per direction: a message starts when it is sent and the one before has arrived.
    Clock::time_point& last = toHost ? lastToHost_ : lastToPeer_;
    // For example, with latency 1 ms, the previous message arriving 5 ms from now and a 3.2 ms
    // transfer, due is now + 8.2 ms. Messages in one direction never overtake each other.
    const Clock::time_point due = std::max(Clock::now() + std::chrono::microseconds(timing.latencyUs), last) + transfer;
    last = due;
    queue_.emplace(due, Message{toHost, bytes});
    changed_.wakeAll();
}

void InProcessMidiBackend::Run()
{
    QMutexLocker lock(&mutex_);
    while (!stop_) {
        if (queue_.empty()) {
            changed_.wait(&mutex_);
            continue;
        }
        const auto first = queue_.begin();
        const auto now = Clock::now();
        if (first->first > now) {
            // The 1 ms added makes up for truncation to whole milliseconds: 2.4 ms becomes 2 + 1 =
            // 3, so the thread does not wake before the message is due and loop without waiting.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first->first - now).count() + 1;
            changed_.wait(&mutex_, QDeadlineTimer(wait, Qt::PreciseTimer));
            continue;
        }
        // The message is copied before erase, which invalidates the iterator.
        const Message message = first->second;
        queue_.erase(first);
        if (message.toHost) {
            if (!receive_)
                continue;  // nobody listens: the bytes are lost as on a cable
            // The callback is copied because CloseInput may clear receive_ while the lock is
            // released. delivering_ tells CloseInput to wait until the call returns.
            const Receive receive = receive_;
            delivering_ = true;
            lock.unlock();
            receive(reinterpret_cast<const unsigned char*>(message.bytes.constData()), std::size_t(message.bytes.size()));
            lock.relock();
            delivering_ = false;
            changed_.wakeAll();
        } else {
            lock.unlock();
            // The peer is called without the lock, so its replies through ToHost can enqueue
            // without deadlocking.
            peer_.MidiFromHost(message.bytes);
            lock.relock();
        }
    }
}

}  // namespace kj65
