#pragma once
// The device link of a program, put together: the command layer, the serial transport over the
// operating system's devices and the MIDI transport over its MIDI system, and, with
// --virtual-module, an in-process virtual module as one more serial device and one more MIDI
// port pair. The programs, kj65 and the tests build it the same way.

#include "apps/folder_record.h"
#include "link/link.h"
#include "link/link_context.h"

#include <memory>

namespace kj65 {

class SysExModule;
class VirtualModule;

class LinkAssembly {
public:
    // withMidi false leaves the MIDI side out: no MIDI system client is opened at all (kj65
    // --serial talks to a serial device only).
    explicit LinkAssembly(bool virtualModule, bool withMidi = true);
    ~LinkAssembly();

    LinkContext& Context() { return context_; }
    Link& GetLink() { return link_; }
    // The in-process module, or null without --virtual-module.
    VirtualModule* Module();
    // Its SysEx side (changes on the organ, notes received), or null without --virtual-module.
    SysExModule* ModuleSysEx();
    // The program's folder record for this link: with the virtual module the update files and
    // scripts are the demo folder's (t_FolderRecord::demo).
    t_FolderRecord Folders() const { return ProgramFolders(virtualModule_); }

private:
    struct Parts;
    bool virtualModule_;
    LinkContext context_;
    Link link_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kj65
