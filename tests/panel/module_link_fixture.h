#pragma once
// A host link over MIDI to a fresh in-process virtual module, and the trace of what the host
// sent, as the panel's core and window tests both use them.

#include "module_stack.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace kj65::test {

// Chooses the ports the pre-selection found.
class AcceptingPrompter : public LinkPrompter {
public:
    bool ChoosePorts(PortChoice&) override { return true; }
};

// The link is set up but not connected; every log line is kept in lines.
struct ModuleLink : ModuleStack {
    ModuleLink() : ModuleStack(t_rig_link::midi)
    {
        link.SetPrompter(&prompter);
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { lines << l; });
    }
    // What went out since the last call, from the debug trace: command lines, and
    // "SetVal <n> to <v>" for value sets.
    QStringList TakeSent()
    {
        QCoreApplication::processEvents();
        static const QRegularExpression command(QStringLiteral("^(WEN=\\d|\\d+[=?].*)$"));
        static const QRegularExpression set(QStringLiteral("^\\* SysEx (SetVal \\d+ to -?\\d+)$"));
        QStringList sent;
        for (const QString& line : lines.mid(taken)) {
            if (command.match(line).hasMatch())
                sent << line;
            else if (const auto m = set.match(line); m.hasMatch())
                sent << m.captured(1);
        }
        taken = int(lines.size());
        return sent;
    }
    // Traces what goes out from now on.
    void StartTrace()
    {
        ctx.state.DebugMessages = true;
        QCoreApplication::processEvents();
        lines.clear();
        taken = 0;
    }

    AcceptingPrompter prompter;
    QStringList lines;
    int taken = 0;
};

}  // namespace kj65::test
