/*
 * Keeps each check list as long as its name list and picks ports from the end, so among several
 * matches or checks the last one wins.
 */
#include "link/port_choice.h"

namespace kj65 {

namespace {

int LastChecked(const QList<bool>& checked)
{
    for (qsizetype i = checked.size() - 1; i >= 0; --i)
        if (checked[i])
            return int(i);
    return -1;
}

// Checks one port and unchecks none; checked must be at least as long as names, which SetInputs
// and SetOutputs ensure.
bool CheckLastMatching(const QStringList& names, QList<bool>& checked, const QString& marker)
{
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (names[i].contains(marker)) {
            checked[i] = true;
            return true;
        }
    }
    return false;
}

}  // namespace

void PortChoice::SetInputs(const QStringList& names)
{
    inputs = names;
    inputChecked = QList<bool>(names.size(), false);
}

void PortChoice::SetOutputs(const QStringList& names)
{
    outputs = names;
    outputChecked = QList<bool>(names.size(), false);
}

bool PortChoice::PreselectPorts(const QString& marker)
{
    // Both lists are searched before the results are combined, so an input match does not skip the
    // output search.
    const bool input = CheckLastMatching(inputs, inputChecked, marker);
    const bool output = CheckLastMatching(outputs, outputChecked, marker);
    return input || output;
}

void PortChoice::UncheckAll()
{
    inputChecked.fill(false);
    outputChecked.fill(false);
}

int PortChoice::LastCheckedInput() const { return LastChecked(inputChecked); }

int PortChoice::LastCheckedOutput() const { return LastChecked(outputChecked); }

}  // namespace kj65
