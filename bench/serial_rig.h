#pragma once
// The serial benchmarks' rig: the programs' link assembly with the in-process virtual module alone,
// reached by the serial transport over the given wire model, connected, with an upload engine beside
// it.

#include "apps/link_assembly.h"
#include "sim/module_pipe.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <memory>

namespace kj65::bench {

struct SerialRig {
    explicit SerialRig(const WireSettings& wire) : assembly(Parts(wire))
    {
        link.Choice().useFtdi = true;
        link.Connect(true);
    }

private:
    t_assembly_parts Parts(const WireSettings& wire)
    {
        t_assembly_parts parts;
        parts.systemDevices = false;
        parts.virtualModule = true;
        parts.midi = false;
        parts.moduleSerialSource = [this, wire](SerialModule& serial) -> SerialDeviceSource& {
            source = std::make_unique<ModuleSerialSource>(serial, wire);
            return *source;
        };
        return parts;
    }
    // The wire model outlives the assembly that reads through it.
    std::unique_ptr<ModuleSerialSource> source;

public:
    LinkAssembly assembly;
    Link& link = assembly.GetLink();
    VirtualModule& module = *assembly.Module();
    UpdateServices services{assembly.Context().log};
    UploadEngine engine{link, services};
};

}  // namespace kj65::bench
