#pragma once
// The virtual module's SysEx side on the system's MIDI: one virtual input and one virtual output
// port on the ALSA sequencer or a JACK server (whichever starts, as for the host), both with
// "KJ6" in their names. Frames from the host are handled on the owner's thread, so the module is
// never touched from the MIDI system's thread.

#include "sim/sysex_module.h"

#include <QObject>

#include <rtmidi/RtMidi.h>

#include <memory>

namespace kj65 {

class SysExVirtualPorts : public QObject {
public:
    static constexpr char kClientName[] = "KJ6.5 Virtual Module";
    static constexpr char kInputName[] = "KJ6.5 MIDI In";    // the host sends here
    static constexpr char kOutputName[] = "KJ6.5 MIDI Out";  // the host listens here
    // Appended to both port names and the client's when set, so that a test finds its own module
    // among others, and its ports come back under the same full names when they re-enumerate.
    static constexpr char kTagVariable[] = "KJ65_SIM_MIDI_TAG";

    explicit SysExVirtualPorts(SysExModule& module, QObject* parent = nullptr);
    ~SysExVirtualPorts() override;
    Q_DISABLE_COPY(SysExVirtualPorts)

    // Opens both ports; false with ErrorText() when no MIDI system could start.
    bool Open();
    // On: when the module restarts both ports are closed, so that they vanish from the MIDI
    // system, and opened again under the same names once it has booted, as the ports of a
    // module on USB re-enumerate. Over JACK the full names stay the same when the tag is set;
    // the ALSA sequencer gives the client a new number.
    void SetReenumerateOnRestart(bool on);
    QString ErrorText() const { return error_; }
    // "JACK", "ALSA", ...
    QString SystemName() const { return system_; }

private:
    static void Received(double, std::vector<unsigned char>* message, void* self);
    bool OpenPorts();
    void ClosePorts();

    SysExModule& module_;
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    QString error_;
    QString system_;
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
};

}  // namespace kj65
