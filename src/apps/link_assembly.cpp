/*
 * Assembles the link's transports from t_assembly_parts. The serial transport is always built over
 * the chosen serial sources: system devices, the virtual module's serial side, or a source the
 * caller builds for that side. The MIDI transport is built only when MIDI is asked for, over a
 * chain of backends. Parts owns every piece. The destructor closes and detaches the link first,
 * and the module accessors return null when no virtual module was built.
 */
#include "apps/link_assembly.h"

#include "link/ftdi_transport.h"
#include "link/midi_backend_chain.h"
#include "link/midi_sysex_transport.h"
#include "link/qserial_pipe.h"
#include "link/rtmidi_backend.h"
#include "sim/module_pipe.h"
#include "sim/serial_module.h"
#include "sim/sysex_inprocess.h"
#include "sim/virtual_module.h"

namespace kj65 {

// The in-process virtual module with its two sides.
struct InProcessModule {
    VirtualModule module;
    SerialModule serial{module};
    ModuleSerialSource serialSource{serial};
    InProcessMidiModule midi{module};
};

// Members in the order they are built; the transports go first when the parts are destroyed.
struct LinkAssembly::Parts {
    std::unique_ptr<InProcessModule> virtualModule;
    SystemSerialSource systemSerial;
    std::unique_ptr<RtMidiBackend> systemMidi;
    std::unique_ptr<MidiBackendChain> midiChain;
    std::unique_ptr<FtdiTransport> ftdi;
    std::unique_ptr<MidiSysExTransport> midi;
};

LinkAssembly::LinkAssembly(const t_assembly_parts& parts)
    : virtualModule_(parts.virtualModule), link_(context_), parts_(std::make_unique<Parts>())
{
    QList<SerialDeviceSource*> serialSources;
    if (parts.systemDevices)
        serialSources << &parts_->systemSerial;
    if (parts.virtualModule) {
        parts_->virtualModule = std::make_unique<InProcessModule>();
        InProcessModule& module = *parts_->virtualModule;
        // The callback gets the module's serial side and returns the source to read through,
        // replacing the module's own serialSource; the caller keeps ownership of what it returns.
        serialSources << (parts.moduleSerialSource ? &parts.moduleSerialSource(module.serial) : &module.serialSource);
    }
    parts_->ftdi = std::make_unique<FtdiTransport>(context_, serialSources);
    if (parts.midi) {
        QList<MidiBackend*> midiBackends;
        if (parts.systemDevices) {
            parts_->systemMidi = std::make_unique<RtMidiBackend>();
            midiBackends << parts_->systemMidi.get();
        } else if (parts.midiStandIn) {
            midiBackends << parts.midiStandIn;
        }
        if (parts.virtualModule)
            midiBackends << &parts_->virtualModule->midi.Backend();
        parts_->midiChain = std::make_unique<MidiBackendChain>(midiBackends);
        parts_->midi = std::make_unique<MidiSysExTransport>(context_, *parts_->midiChain);
    }
    // With parts.serial false the serial transport still exists, because SerialTransport
    // dereferences it, but the link is not given it; midi is null unless MIDI was asked for.
    link_.SetTransports(parts.serial ? parts_->ftdi.get() : nullptr, parts_->midi.get());
}

LinkAssembly::~LinkAssembly()
{
    // The destructor body runs before any member is destroyed, so the transports in parts_ still
    // exist while the link closes them and lets go of them.
    link_.CloseAll();
    link_.SetTransports(nullptr, nullptr);
}

FtdiTransport& LinkAssembly::SerialTransport() { return *parts_->ftdi; }

MidiSysExTransport* LinkAssembly::MidiTransport() { return parts_->midi.get(); }

SerialModule* LinkAssembly::ModuleSerial()
{
    return parts_->virtualModule ? &parts_->virtualModule->serial : nullptr;
}

InProcessMidiModule* LinkAssembly::ModuleMidi()
{
    return parts_->virtualModule ? &parts_->virtualModule->midi : nullptr;
}

SysExModule* LinkAssembly::ModuleSysEx()
{
    return parts_->virtualModule ? &parts_->virtualModule->midi.SysEx() : nullptr;
}

VirtualModule* LinkAssembly::Module() { return parts_->virtualModule ? &parts_->virtualModule->module : nullptr; }

}  // namespace kj65
