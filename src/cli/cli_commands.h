#pragma once
// The commands of kj65, one table row each. Later commands (uploads, scripts, backups, CC sets)
// are rows of the same table.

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
    bool needsOutput;       // -o FILE is required
    int (*run)(Session& session, const QStringList& args);
};

std::span<const Command> Commands();
const Command* FindCommand(const QString& name);

// "usage: kj65 [options] NAME ARGS"
QString UsageLine(const Command& command);
QString CommandHelp(const Command& command);
QString ToolHelp();

}  // namespace kj65::cli
