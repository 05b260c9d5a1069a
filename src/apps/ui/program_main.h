#pragma once
// The common body of the three programs' main(): options, the application, the shell, the loop.

#include "apps/program_identity.h"

namespace kj65 {

int RunProgram(ProgramKind kind, int argc, char** argv);

}  // namespace kj65
