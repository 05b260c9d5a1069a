#pragma once
// The common body of the three programs' main(): options, the application, the shell, the loop.

#include "apps/program_identity.h"
#include "apps/program_options.h"

#include <functional>
#include <memory>

class QSettings;

namespace kj65 {

class AppShell;

// Builds the program's shell with its windows, once the application exists.
using ShellMaker = std::function<std::unique_ptr<AppShell>(QSettings& settings, const ProgramOptions& options)>;

int RunProgram(ProgramKind kind, int argc, char** argv, const ShellMaker& makeShell);

// The maker of a shell class of apps/programs.
template <class Shell>
ShellMaker MakerOf()
{
    return [](QSettings& settings, const ProgramOptions& options) -> std::unique_ptr<AppShell> {
        return std::make_unique<Shell>(settings, options);
    };
}

}  // namespace kj65
