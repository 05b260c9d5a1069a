#pragma once
// Checks of a loaded description table and its lists: what the transfers and editors rely on
// but a hand-edited file may get wrong. One line per finding, the row named.

#include "editor/editor_lists.h"

#include <QStringList>

namespace kj65 {

// Findings, empty for a table the editor handles as intended:
// - a section of more than 256 rows (block transfers and group searches stop there);
// - numbers that do not rise by one within a section (blocks carry first number and count);
// - a number used by two rows (only the later one gets values);
// - a number outside 1..9999 on a row that is no header;
// - a column 0 holding "#" with more text (drawn as a header, but no section boundary);
// - a maximum below 1, and a value above the maximum;
// - a "DropDown" row without items in the drop-down list.
QStringList TableProblems(const EditorModel& model);

}  // namespace kj65
