#pragma once
// A MIDI system as the port layer sees it: port names in system order, ports opened by index,
// whole messages out, whole messages in on the system's own thread.

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>

namespace kj65 {

class MidiBackend {
public:
    // Called on the backend's input thread with one complete message (short or SysEx). That
    // thread may be a real-time one (JACK's): the receiver copies the bytes and returns.
    using Receive = std::function<void(const unsigned char* bytes, std::size_t size)>;

    virtual ~MidiBackend() = default;

    // A name for the log ("ALSA", "JACK", "in-process").
    virtual QString Name() const = 0;
    // Enumerates again; names in system order.
    virtual QStringList InputNames() = 0;
    virtual QStringList OutputNames() = 0;

    // False when index is not a port or the system refused; the reason is not shown to the user.
    virtual bool OpenInput(int index, Receive receive) = 0;
    // Returns when no call of receive for this port runs any more.
    virtual void CloseInput(int index) = 0;
    virtual bool OpenOutput(int index) = 0;
    virtual void CloseOutput(int index) = 0;
    // False when the port is not open or the system did not take the message.
    virtual bool Send(int index, const QByteArray& message) = 0;
};

}  // namespace kj65
