#pragma once
// What Connect asks of the user. The windows supply the port dialog and message boxes; without
// them (command line, tests) the defaults decline the dialog and show nothing.

#include "link/port_choice.h"

#include <QString>

namespace kj65 {

class LinkPrompter {
public:
    virtual ~LinkPrompter() = default;
    // Shows the port selection; true when the user pressed OK.
    virtual bool ChoosePorts(PortChoice& /*choice*/) { return false; }
    virtual void ShowError(const QString& /*text*/) {}
};

}  // namespace kj65
