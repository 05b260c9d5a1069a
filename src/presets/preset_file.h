#pragma once
// Preset block files read into and written from a preset list.

#include "presets/preset_list.h"

#include <QString>

namespace kj65 {

struct t_file_result {
    bool ok = false;
    QString message;  // a log line saying what was read or written, or why not
    // The message of a failure without its log prefix ("### ERROR: "), for a box or a terminal.
    QString Problem() const { return message.mid(message.indexOf(QLatin1String(": ")) + 2); }
};

// Blocks 0..B - 1 of the file become records 0..B - 1, blocks 1.. the entries. A file that is not a
// preset block file (ReadPresetBlockFile), or holds fewer than two blocks, changes nothing.
t_file_result LoadListFile(PresetList& list, const QString& path);

// Removes the "(empty)" entries and writes record 0 (named with two blanks) and every entry as a
// block, through a temporary file: a failed write leaves what was there. A list holding an entry
// whose read failed is not written.
t_file_result SaveListFile(PresetList& list, const QString& path);

}  // namespace kj65
