/*
 * Builds the panel program's windows, with the panel first so it becomes the main window. It wires
 * the panel, preset mover and update window together, and Finish runs last.
 */
#include "apps/programs/panel_shell.h"

#include "apps/programs/panel_windows.h"
#include "link/ui/log_window.h"
#include "panel/ui/panel_window.h"
#include "presets/ui/preset_mover_window.h"
#include "update/ui/update_window.h"

namespace kj65 {

PanelShell::PanelShell(QSettings& settings, const ProgramOptions& options)
    : AppShell(ProgramKind::Panel, settings, options)
{
    // false: here the panel is the plain main window, not a tool window beside the editor.
    panel_ = Adopt(NewPanelWindow(*this, false));
    AddLogWindow();
    AddUpdateWindow();
    AddReadmeViewer();
    mover_ = Adopt(NewPresetMover(*this, panel_));
    AddAboutBox();
    AddPortDialog();

    panel_->SetPeers({mover_, Update(), Log()});
    t_update_window_peers peers;
    peers.panel = panel_;
    peers.mover = mover_;
    Finish(peers);
}

}  // namespace kj65
