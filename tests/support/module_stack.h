#pragma once
// The host link and a fresh in-process virtual module, put together by LinkAssembly as the
// programs put theirs together, without the system's devices: the module is the one device.
// Every test rig with a virtual module is one of these plus what its tests need on top.

#include "apps/link_assembly.h"
#include "link/link.h"
#include "sim/module_fault.h"
#include "sim/serial_module.h"
#include "sim/sysex_inprocess.h"
#include "sim/virtual_module.h"

#include <string>
#include <utility>

namespace kj65::test {

// both: the link holds both transports and the port dialog picks one, as in the programs.
enum class t_rig_link { serial, midi, both };

inline std::string RigLinkName(t_rig_link link)
{
    return link == t_rig_link::midi ? "Midi" : link == t_rig_link::serial ? "Serial" : "Both";
}

// Built, not connected: the link holds the transport of kind. A test's stand-ins and taps
// come in parts (midiStandIn, moduleSerialSource); the other fields are set here.
struct ModuleStack {
    explicit ModuleStack(t_rig_link kind, t_assembly_parts parts = {})
        : overMidi(kind == t_rig_link::midi), assembly(StackParts(kind, std::move(parts)))
    {
        if (kind != t_rig_link::both)
            link.Choice().useFtdi = !overMidi;
    }
    // What a silent connect with the pre-selected port does.
    void Connect() { link.Connect(true); }
    // The fault on both sides of the module; only the side of the link's kind is in use.
    void SetFault(ModuleFault fault)
    {
        serial.SetFault(fault);
        pair.SysEx().SetFault(fault);
    }

private:
    static t_assembly_parts StackParts(t_rig_link kind, t_assembly_parts parts)
    {
        parts.systemDevices = false;
        parts.virtualModule = true;
        parts.serial = kind != t_rig_link::midi;
        parts.midi = kind != t_rig_link::serial;
        return parts;
    }

public:
    bool overMidi;
    LinkAssembly assembly;
    VirtualModule& module = *assembly.Module();
    SerialModule& serial = *assembly.ModuleSerial();
    InProcessMidiModule& pair = *assembly.ModuleMidi();
    LinkContext& ctx = assembly.Context();
    Link& link = assembly.GetLink();
};

}  // namespace kj65::test
