#pragma once
// A virtual module reachable as an in-process MIDI port pair whose names contain "KJ6": what
// the integration tests and --virtual-module connect to.

#include "link/inprocess_midi_backend.h"
#include "sim/sysex_module.h"

namespace kj65 {

class InProcessMidiModule {
public:
    explicit InProcessMidiModule(VirtualModule& module) : sysex_(module), backend_(sysex_)
    {
        sysex_.SetHostSink([this](const QByteArray& frame) { backend_.ToHost(frame); });
    }
    // The chatter may still run: it must not reach the pair once that is gone.
    ~InProcessMidiModule() { sysex_.SetHostSink({}); }

    SysExModule& SysEx() { return sysex_; }
    MidiBackend& Backend() { return backend_; }

private:
    SysExModule sysex_;
    InProcessMidiBackend backend_;  // after sysex_: its wire thread stops before the module goes
};

}  // namespace kj65
