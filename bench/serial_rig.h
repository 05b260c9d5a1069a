#pragma once
// The serial benchmarks' rig: a link joined to the in-process virtual module by the serial
// transport over the given wire model, connected, with an upload engine beside it.

#include "link/ftdi_transport.h"
#include "link/link.h"
#include "sim/module_pipe.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

namespace kj65::bench {

struct SerialRig {
    explicit SerialRig(const WireSettings& wire) : source(serial, wire), ftdi(ctx, {&source}), link(ctx)
    {
        link.SetTransports(&ftdi, nullptr);
        link.Choice().useFtdi = true;
        link.Connect(true);
    }
    LinkContext ctx;
    VirtualModule module;
    SerialModule serial{module};
    ModuleSerialSource source;
    FtdiTransport ftdi;
    Link link;
    UpdateServices services{ctx.log};
    UploadEngine engine{link, services};
};

}  // namespace kj65::bench
