/*
 * Builds the updater program's windows, with the update window first as the main window. Finish
 * gets empty peers apart from the log window it adds itself.
 */
#include "apps/programs/updater_shell.h"

#include "update/ui/update_window.h"

namespace kj65 {

UpdaterShell::UpdaterShell(QSettings& settings, const ProgramOptions& options)
    : AppShell(ProgramKind::Updater, settings, options)
{
    AddUpdateWindow();
    AddLogWindow();
    AddReadmeViewer();
    AddAboutBox();
    AddPortDialog();
    Finish({});
}

}  // namespace kj65
