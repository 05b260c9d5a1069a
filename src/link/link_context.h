#pragma once
// What the command layer and both transports share. main() makes one per program; a test makes
// a fresh one beside a fresh virtual module.

#include "link/data_buffer.h"
#include "link/link_log.h"
#include "link/link_state.h"
#include "link/param_mirror.h"

namespace kj65 {

struct LinkContext {
    LinkLog log;
    LinkState state;
    ParamMirror mirror;
    DataBuffer data;

    bool Debug() const { return state.DebugMessages.load(); }
    void LogLine(const QString& text) { log.LogLine(text); }
};

}  // namespace kj65
