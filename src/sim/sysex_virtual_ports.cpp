/*
 * Puts a SysExModule on the system's MIDI through RtMidi. Open chooses the API, and OpenPorts
 * creates a virtual input whose callback queues each message to this object's thread and a virtual
 * output that becomes the module's host sink. ClosePorts detaches the sink before destroying the
 * ports. With re-enumeration on, a restart closes both ports and a timer opens them again after
 * the boot time.
 */
#include "sim/sysex_virtual_ports.h"

#include "link/rtmidi_backend.h"

#include <QTimer>

#include <cstdio>

namespace kj65 {

namespace {
void Silence(RtMidiError::Type, const std::string&, void*) {}

std::string PortName(const char* name)
{
    // With the tag "t1" set, the input port is named "KJ6.5 MIDI In t1".
    const QByteArray tag = qgetenv(SysExVirtualPorts::kTagVariable);
    return tag.isEmpty() ? std::string(name) : std::string(name) + ' ' + tag.toStdString();
}

// The client carries the tag too: JACK numbers clients of the same name in the order they come,
// so a module whose ports re-enumerate would otherwise come back under another module's number.
std::string ClientName() { return PortName(SysExVirtualPorts::kClientName); }
}  // namespace

SysExVirtualPorts::SysExVirtualPorts(SysExModule& module, QObject* parent) : QObject(parent), module_(module) {}

SysExVirtualPorts::~SysExVirtualPorts()
{
    module_.SetOnRestart({});
    ClosePorts();
}

bool SysExVirtualPorts::Open()
{
    const RtMidiApiChoice choice = ChooseRtMidiApi(kClientName);
    if (choice.api == RtMidi::UNSPECIFIED) {
        error_ = QStringLiteral("no MIDI system could start (") + choice.report + QLatin1Char(')');
        return false;
    }
    api_ = choice.api;
    system_ = QString::fromStdString(RtMidi::getApiDisplayName(choice.api));
    return OpenPorts();
}

bool SysExVirtualPorts::OpenPorts()
{
    try {
        in_ = std::make_unique<RtMidiIn>(api_, ClientName());
        in_->setErrorCallback(&Silence);
        // SysEx is passed in, while timing and active sensing messages are ignored.
        in_->ignoreTypes(false, true, true);
        // The callback is set before the port opens, so no message arrives without it.
        in_->setCallback(&SysExVirtualPorts::Received, this);
        in_->openVirtualPort(PortName(kInputName));
        out_ = std::make_unique<RtMidiOut>(api_, ClientName());
        out_->setErrorCallback(&Silence);
        out_->openVirtualPort(PortName(kOutputName));
    } catch (const RtMidiError& e) {
        error_ = QString::fromStdString(e.getMessage());
        in_.reset();
        out_.reset();
        return false;
    }
    RtMidiOut* out = out_.get();
    // The sink keeps a raw pointer to the output; ClosePorts clears the sink before resetting
    // out_, so the lambda never runs on a freed port.
    module_.SetHostSink([out](const QByteArray& frame) {
        out->sendMessage(reinterpret_cast<const unsigned char*>(frame.constData()), size_t(frame.size()));
    });
    return true;
}

void SysExVirtualPorts::ClosePorts()
{
    module_.SetHostSink({});
    in_.reset();  // waits for the MIDI system's thread
    out_.reset();
}

void SysExVirtualPorts::SetReenumerateOnRestart(bool on)
{
    if (!on) {
        module_.SetOnRestart({});
        return;
    }
    // The module calls this on the thread that handles the host's frames, this object's own.
    module_.SetOnRestart([this](int bootMs) {
        // The hook runs outside the module's lock, so ClosePorts can take it to clear the sink;
        // the timer is tied to this object and is dropped if the object goes first.
        ClosePorts();
        QTimer::singleShot(bootMs, this, [this] {
            if (!OpenPorts())
                (void)std::fprintf(stderr, "kj65-sim: MIDI ports not opened again after the restart: %s\n", qPrintable(error_));
        });
    });
}

void SysExVirtualPorts::Received(double, std::vector<unsigned char>* message, void* self)
{
    auto* ports = static_cast<SysExVirtualPorts*>(self);
    const QByteArray bytes(reinterpret_cast<const char*>(message->data()), qsizetype(message->size()));
    // The bytes are copied before queuing, and the module is reached only on this object's thread.
    QMetaObject::invokeMethod(ports, [ports, bytes] { ports->module_.MidiFromHost(bytes); }, Qt::QueuedConnection);
}

}  // namespace kj65
