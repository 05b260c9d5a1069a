// Entry point of KJ65_Panel.
#include "apps/programs/panel_shell.h"
#include "apps/ui/program_main.h"

int main(int argc, char** argv)
{
    // The command line is parsed first; only a run without an exit code builds the panel shell.
    return kj65::RunProgram(kj65::ProgramKind::Panel, argc, argv, kj65::MakerOf<kj65::PanelShell>());
}
