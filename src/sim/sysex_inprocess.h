#pragma once
// A virtual module reachable as an in-process MIDI port pair whose names contain "KJ6": what
// the integration tests and --virtual-module connect to.

#include "link/inprocess_midi_backend.h"
#include "sim/sysex_module.h"

namespace kj65 {

class InProcessMidiModule {
public:
    // tag, when given, is appended to both port names (several modules side by side).
    explicit InProcessMidiModule(VirtualModule& module, const QString& tag = {}) : sysex_(module), backend_(sysex_, tag)
    {
        sysex_.SetHostSink([this](const QByteArray& frame) { backend_.ToHost(frame); });
    }
    // The chatter may still run: it must not reach the pair once that is gone.
    ~InProcessMidiModule()
    {
        sysex_.SetOnRestart({});
        sysex_.SetHostSink({});
    }
    Q_DISABLE_COPY(InProcessMidiModule)

    // On: while the module restarts its ports are not listed, and are listed again once it has
    // booted, as the ports of a module on USB re-enumerate.
    void SetReenumerateOnRestart(bool on)
    {
        if (on)
            sysex_.SetOnRestart([this](int bootMs) { backend_.GoAway(bootMs); });
        else
            sysex_.SetOnRestart({});
    }

    SysExModule& SysEx() { return sysex_; }
    MidiBackend& Backend() { return backend_; }

private:
    SysExModule sysex_;
    InProcessMidiBackend backend_;  // after sysex_: its wire thread stops before the module goes
};

}  // namespace kj65
