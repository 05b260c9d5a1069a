#pragma once
// What a row's value may be, and which parameter numbers make the module do something when
// they are written (recall a preset, store a voice, start a block read) rather than keep a value.

#include "editor/editor_lists.h"

#include <QString>

#include <optional>

namespace kj65 {

// The values a row takes: 0..its maximum (255 on a switch row), and -1 as well on a code-list
// row whose list has the code -1. A row outside the table (-1: a number without a row) takes
// 0..255, the byte the module keeps.
struct t_value_range {
    qint32 low = 0;
    qint32 high = 255;
};
t_value_range RowValueRange(const EditorModel& model, int row);
// Empty when the value is one the row takes, else why not: "300 is outside 0..255". A typed
// value and a value of an INI file are both refused by this rule.
QString ValueProblem(const EditorModel& model, int row, qint64 value);

// Numbers whose writing makes the module act.
struct t_module_action {
    ParamNumber first;
    ParamNumber last;
    const char* what;  // what writing one of them does
};
// The action of a number, or nothing for a parameter that only keeps its value.
std::optional<t_module_action> ModuleAction(ParamNumber n);

}  // namespace kj65
