#pragma once
// The voice script a voice backup writes, and the check a restore runs before sending any of it:
// per voice a comment, the voice's select line ("1269=i"), one "n=v" line per drawbar of its
// manual, and its store line ("901=i"). A script with any other command (an update, a different
// parameter, a store of a voice it did not select) is not a voice backup and is never run as one.

#include "link/link_types.h"

#include <QList>
#include <QString>

namespace kj65 {

struct t_param_range {
    ParamNumber first;
    int count;
};

// The manuals in the order of the file: their select and store commands and drawbars.
struct t_voice_manual {
    const char* name = nullptr;
    ParamNumber select = 0;
    ParamNumber store = 0;
    QList<t_param_range> drawbars;
};
const QList<t_voice_manual>& VoiceManuals();

struct t_voice_script_check {
    bool ok = false;
    int voices = 0;     // store lines of a script that passed
    int line = 0;       // 1-based number of the first offending line; 0 when the file as a whole fails
    QString problem;    // why, naming the line
};

t_voice_script_check CheckVoiceScript(const QString& path);

}  // namespace kj65
