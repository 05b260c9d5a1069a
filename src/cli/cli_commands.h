#pragma once
// The commands of kj65, one table row each. The rows drive the command-line parser (one
// subcommand per row, with the options the row names), the help and the argument counts.

#include "cli/cli_session.h"

#include <QStringList>

#include <span>

namespace kj65::cli {

struct Command {
    const char* name = nullptr;
    const char* arguments = nullptr;  // usage after the name
    const char* summary = nullptr;    // one line for the command list
    int minArgs = 0;
    int maxArgs = 0;                  // -1: no limit
    unsigned options = 0;             // CommandOption bits: the command's own options
    bool needsOutput = false;         // -o FILE is required
    bool offline = false;             // works on files only: no link is opened
    int (*run)(Session& session, const QStringList& args) = nullptr;
    const char* details = "";  // more help text, after the summary
};

std::span<const Command> Commands();
const Command* FindCommand(const QString& name);

// "usage: kj65 [options] NAME ARGS"
QString UsageLine(const Command& command);
QString CommandHelp(const Command& command);
QString ToolHelp();

}  // namespace kj65::cli
