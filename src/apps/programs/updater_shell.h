#pragma once
// KJ65_Updater's windows: the update/finalize window as the main window, the log window, the
// readme viewer, the about box and the port dialog.

#include "apps/ui/app_shell.h"

namespace kj65 {

class UpdaterShell : public AppShell {
public:
    explicit UpdaterShell(QSettings& settings, const ProgramOptions& options = {});
};

}  // namespace kj65
