#pragma once
// A MidiBackend whose one input and one output port lead to a peer in the same process (the
// virtual module). Messages travel on the pair's own wire thread, so the host receives them on a
// thread of their own as from a real MIDI system; the peer may model the wire's timing.

#include "link/midi_backend.h"

#include <QMutex>
#include <QWaitCondition>

#include <chrono>
#include <map>
#include <thread>

namespace kj65 {

// Timing of one direction of a MIDI cable: latency plus bytes / bytesPerSecond per message.
struct MidiWireTiming {
    int latencyUs = 0;
    int bytesPerSecond = 0;  // 0: no transfer time
};

// The far end of the pair.
class MidiPeer {
public:
    virtual ~MidiPeer() = default;
    // A message from the host, on the wire thread. Replies go through the backend's ToHost.
    virtual void MidiFromHost(const QByteArray& message) = 0;
    virtual MidiWireTiming WireTiming() const { return {}; }
};

class InProcessMidiBackend : public MidiBackend {
public:
    // Port names of the pair; both contain "KJ6" so that Connect pre-selects them.
    static constexpr char kInputName[] = "KJ6.5 Virtual Module MIDI Out";
    static constexpr char kOutputName[] = "KJ6.5 Virtual Module MIDI In";

    // A tag, when given, is appended to both names (" <tag>"), so that several pairs differ.
    explicit InProcessMidiBackend(MidiPeer& peer, const QString& tag = {});
    ~InProcessMidiBackend() override;
    Q_DISABLE_COPY(InProcessMidiBackend)

    // Any thread: a message from the peer to the host's input, after its wire time. Dropped
    // while the host's input port is closed.
    void ToHost(const QByteArray& message);

    // Any thread: false makes the pair vanish as an unplugged device does: its ports are not
    // listed, cannot be opened, Send fails and nothing travels in either direction; true brings
    // the ports back, to be opened again.
    void SetPresent(bool present);
    // Any thread: the pair vanishes as SetPresent(false) makes it and is listed again after ms,
    // as a module's USB ports go and come back while it restarts.
    void GoAway(int ms);

    QString Name() const override { return QStringLiteral("in-process"); }
    QStringList InputNames() override;
    QStringList OutputNames() override;
    bool OpenInput(int index, Receive receive) override;
    void CloseInput(int index) override;
    bool OpenOutput(int index) override;
    void CloseOutput(int index) override;
    bool Send(int index, const QByteArray& message) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Message {
        bool toHost;
        QByteArray bytes;
    };

    void Enqueue(bool toHost, const QByteArray& bytes);
    void Run();
    // Under mutex_: listed and usable now.
    bool Here() const { return present_ && Clock::now() >= awayUntil_; }
    void DropHandles();

    MidiPeer& peer_;
    const QString inputName_;
    const QString outputName_;
    QMutex mutex_;
    QWaitCondition changed_;
    std::multimap<Clock::time_point, Message> queue_;  // in order of arrival time
    Clock::time_point lastToHost_{};
    Clock::time_point lastToPeer_{};
    Receive receive_;
    bool present_ = true;
    Clock::time_point awayUntil_{};  // GoAway: not listed before this
    bool outputOpen_ = false;
    bool delivering_ = false;  // a call of receive_ runs
    bool stop_ = false;
    std::thread wire_;
};

}  // namespace kj65
