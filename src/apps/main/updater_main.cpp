// Entry point of KJ65_Updater.
#include "apps/ui/program_main.h"

int main(int argc, char** argv)
{
    return kj65::RunProgram(kj65::ProgramKind::Updater, argc, argv);
}
