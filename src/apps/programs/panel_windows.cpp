/*
 * Builds the panel and the preset mover the same way for the two programs that show them. Their
 * help and about actions point back at the shell, and both get the shell's link, services,
 * settings and folders.
 */
#include "apps/programs/panel_windows.h"

#include "apps/ui/app_shell.h"
#include "panel/panel_backup_tools.h"
#include "panel/ui/panel_window.h"
#include "presets/ui/preset_mover_window.h"

namespace kj65 {

PanelWindow* NewPanelWindow(AppShell& shell, bool toolWindow)
{
    t_panel_host host;
    // These lambdas hold the shell by reference, so the shell must outlive the panel; AppShell
    // destroys its windows in its own destructor.
    host.showHelp = [&shell] {
        shell.ShowReadme(shell.Folders().editor_files + QStringLiteral("help_ui.txt"), QStringLiteral("User Interface Help"));
    };
    host.showAbout = [&shell] { shell.ShowAbout(); };
    auto* panel = new PanelWindow(shell.GetLink(), shell.Settings(), host);
    if (toolWindow)
        panel->SetToolWindowStyle(true);
    // The panel owns its backup tools, which are given the link, the update services, the updates
    // folder and the user folder.
    panel->SetBackups(std::make_unique<PanelBackupTools>(shell.GetLink(), shell.Services(), shell.Folders().updates,
                                                         shell.Folders().user));
    return panel;
}

PresetMoverWindow* NewPresetMover(AppShell& shell, PanelWindow* panel)
{
    auto help = [&shell](const QString& path, const QString& caption) { shell.ShowReadme(path, caption); };
    auto* mover = new PresetMoverWindow(shell.GetLink(), shell.Services(), shell.Settings(), shell.Folders().user,
                                        shell.Folders().editor_files, help);
    // Done after construction, so the panel pointer given here is the one the mover's name box and
    // Edit reach.
    mover->Mover().SetPanel(panel);
    return mover;
}

}  // namespace kj65
