#pragma once
// The device link of a program, put together: the command layer, the serial transport over the
// operating system's devices and the MIDI transport over its MIDI system, and, with
// --virtual-module, an in-process virtual module as one more serial device and one more MIDI
// port pair. The programs, kj65 and the tests build it the same way; a test takes the in-process
// module alone.

#include "apps/folder_record.h"
#include "link/link.h"
#include "link/link_context.h"

#include <functional>
#include <memory>

namespace kj65 {

class FtdiTransport;
class InProcessMidiModule;
class MidiBackend;
class MidiSysExTransport;
class SerialDeviceSource;
class SerialModule;
class SysExModule;
class VirtualModule;

// What an assembly is made of.
struct t_assembly_parts {
    bool systemDevices = true;   // the operating system's serial devices and MIDI system
    bool virtualModule = false;  // the in-process module, as a serial device and a MIDI port pair
    bool serial = true;          // the link gets the serial transport
    bool midi = true;            // the MIDI transport exists and the link gets it
    // A test's stand-in for the operating system's MIDI system, used without systemDevices: its
    // ports are listed first, as the system's are (another module beside the in-process one).
    MidiBackend* midiStandIn = nullptr;
    // A test's way from the host to the in-process module's serial side in place of the direct
    // one (a wire model of the cable, a tap on what the host writes); what it returns must
    // outlive the assembly.
    std::function<SerialDeviceSource&(SerialModule&)> moduleSerialSource;
};

class LinkAssembly {
public:
    explicit LinkAssembly(const t_assembly_parts& parts);
    // withMidi false leaves the MIDI side out: no MIDI system client is opened at all (kj65
    // --serial talks to a serial device only).
    explicit LinkAssembly(bool virtualModule, bool withMidi = true)
        : LinkAssembly(ProgramParts(virtualModule, withMidi))
    {
    }
    ~LinkAssembly();
    Q_DISABLE_COPY(LinkAssembly)

    LinkContext& Context() { return context_; }
    Link& GetLink() { return link_; }
    // The in-process module, or null without --virtual-module.
    VirtualModule* Module();
    // Its SysEx side (changes on the organ, notes received), or null without --virtual-module.
    SysExModule* ModuleSysEx();
    // Its serial side and its MIDI port pair (faults, re-enumeration), or null without it.
    SerialModule* ModuleSerial();
    InProcessMidiModule* ModuleMidi();
    // The transports themselves; the MIDI one is null when built without the MIDI side.
    FtdiTransport& SerialTransport();
    MidiSysExTransport* MidiTransport();
    // The program's folder record for this link: with the virtual module the update files and
    // scripts are the demo folder's (t_FolderRecord::demo).
    t_FolderRecord Folders() const { return ProgramFolders(virtualModule_); }

private:
    static t_assembly_parts ProgramParts(bool virtualModule, bool withMidi)
    {
        t_assembly_parts parts;
        parts.virtualModule = virtualModule;
        parts.midi = withMidi;
        return parts;
    }
    struct Parts;
    bool virtualModule_;
    LinkContext context_;
    Link link_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kj65
