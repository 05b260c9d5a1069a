#pragma once
// The commands of kj65, one table row each. The rows drive the command-line parser (one
// subcommand per row, with the options the row names), the help and the argument counts.

#include "cli/cli_session.h"

#include <QStringList>

#include <span>

namespace kj65::cli {

struct Command {
    const char* name;
    const char* arguments;  // usage after the name
    const char* summary;    // one line for the command list
    int minArgs;
    int maxArgs;            // -1: no limit
    unsigned options;       // CommandOption bits: the command's own options
    bool needsOutput;       // -o FILE is required
    bool offline;           // works on files only: no link is opened
    int (*run)(Session& session, const QStringList& args);
    const char* details = "";  // more help text, after the summary
};

std::span<const Command> Commands();
const Command* FindCommand(const QString& name);

// "usage: kj65 [options] NAME ARGS"
QString UsageLine(const Command& command);
QString CommandHelp(const Command& command);
QString ToolHelp();

}  // namespace kj65::cli
