// Entry point of KJ65_Editor.
#include "apps/programs/editor_shell.h"
#include "apps/ui/program_main.h"

int main(int argc, char** argv)
{
    // RunProgram handles --help and --version before any window framework starts, then builds the
    // editor shell.
    return kj65::RunProgram(kj65::ProgramKind::Editor, argc, argv, kj65::MakerOf<kj65::EditorShell>());
}
