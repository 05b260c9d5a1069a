// Entry point of KJ65_Updater.
#include "apps/programs/updater_shell.h"
#include "apps/ui/program_main.h"

int main(int argc, char** argv)
{
    // Options are parsed before the application starts; otherwise the updater shell is built and
    // run.
    return kj65::RunProgram(kj65::ProgramKind::Updater, argc, argv, kj65::MakerOf<kj65::UpdaterShell>());
}
