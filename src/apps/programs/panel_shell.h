#pragma once
// KJ65_Panel's windows: the tab/drawbar panel as the main window, the log window, the
// update/finalize window, the readme viewer, the preset mover, the about box and the port dialog.

#include "apps/ui/app_shell.h"

namespace kj65 {

class PanelWindow;
class PresetMoverWindow;

class PanelShell : public AppShell {
public:
    explicit PanelShell(QSettings& settings, const ProgramOptions& options = {});

    PanelWindow* Panel() const { return panel_; }
    PresetMoverWindow* Mover() const { return mover_; }

private:
    PanelWindow* panel_ = nullptr;
    PresetMoverWindow* mover_ = nullptr;
};

}  // namespace kj65
