#pragma once
// The command line of the three programs: --help, --version and --virtual-module, nothing else.
// Parsed before the window framework starts, so --help and --version work without a display.

#include "apps/program_identity.h"

#include <QStringList>

#include <optional>

namespace kj65 {

struct ProgramOptions {
    bool virtualModule = false;  // add the in-process virtual module to the port lists
};

struct OptionsResult {
    ProgramOptions options;
    std::optional<int> exitCode;  // set when the program ends here (help, version, bad usage)
    QString output;               // for standard output
    QString error;                // for standard error
};

// args as the program got them, the program name first.
OptionsResult ParseProgramOptions(ProgramKind kind, const QStringList& args);

}  // namespace kj65
