#pragma once
// The check of a description table before the editor takes it: what the transfers and editors
// rely on, and the authoring mistakes a hand-edited file makes (a misspelt keyword or tag, a
// text that shifts the columns, a quote without its end, a number the module acts on inside a
// section that "Store all Values" sends). One line per finding, each naming the file's line.

#include "editor/editor_lists.h"

#include <QStringList>

namespace kj65 {

// A description file is far smaller; anything larger is no description table.
inline constexpr qint64 kMaxDescriptionBytes = qint64(1024) * 1024;

// A description file read and checked.
struct t_checked_table {
    bool read = false;       // the file could be read
    QString error;           // why not
    DescriptionTable table;  // the file's table, records and map built
    QStringList problems;    // "Line N: ...", in line order
    bool Passed() const { return read && problems.isEmpty(); }
};

// Reads the file (refusing one above kMaxDescriptionBytes) and checks it against the lists of
// the model (drop-down items, code lists).
t_checked_table CheckDescriptionFile(const QString& path, const EditorModel& lists);
// The same for the lines of a file.
t_checked_table CheckDescriptionLines(const QStringList& lines, const EditorModel& lists);

// The findings of the model's table that its cells show (everything but the line syntax):
// - no title row, a title row that holds a parameter or "#", no parameter rows;
// - column 0 that is neither "#" nor a number 1..9999, "#" with more text, a number used twice;
// - an editor keyword, destination tag or header jump key that is not one the editor knows;
//   a jump key used twice or on a parameter row inside a section;
// - a maximum that is no number of 1..255 (empty and 0 mean 255), a value that is no number
//   or outside the row's range, a Button row whose maximum is not 255, a header row with a
//   value, maximum or editor;
// - a drop-down row whose items do not cover 0..maximum, a code-list row with an empty list,
//   a system init (1496..1511) not tagged "init_";
// - control characters in a cell;
// - sections: numbers that do not rise by one, more than 256 rows, no rows, a number the module
//   acts on (ModuleAction) inside a section, neighbouring titles alike in their first 10
//   characters (only one gets a "Go to Entry..." entry).
QStringList TableProblems(const EditorModel& model);

// A cell's text for a message: control characters written as \xNN, at most 40 characters.
QString PrintableCell(const QString& text);

}  // namespace kj65
