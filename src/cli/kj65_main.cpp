// kj65: the command-line tool for scripts and headless machines.

#include "apps/program_identity.h"
#include "cli/cli_commands.h"
#include "cli/cli_options.h"
#include "cli/cli_session.h"
#include "cli/cli_library_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace kj65;
using namespace kj65::cli;

namespace {

// A device path that is not a listed FTDI device joins the list the serial transport builds.
void AddSerialPath(const QString& device)
{
    // An empty or relative path, such as a bare device name, adds nothing.
    if (!QFileInfo(device).isAbsolute())
        return;
    QByteArray extra = qgetenv("KJ65_SERIAL_PORTS");
    // The path is appended after the platform's list separator to whatever the variable holds,
    // e.g. "/dev/ttyA" followed by ":/dev/ttyB" on Unix.
    if (!extra.isEmpty())
        extra += QDir::listSeparator().toLatin1();
    qputenv("KJ65_SERIAL_PORTS", extra + QFile::encodeName(device));
}

int Run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const ParsedCommandLine line = ParseCommandLine(args);
    const Command* command = FindCommand(line.command);
    // A parse error is reported before anything else, with the command's own usage line when its
    // name was recognised.
    if (!line.error.isEmpty()) {
        err << "kj65: " << line.error << '\n'
            << (command ? UsageLine(*command) : QStringLiteral("usage: kj65 [options] COMMAND [ARGUMENTS]")) << '\n';
        return kUsage;
    }
    // --version is answered before any command runs or any session is opened.
    if (line.options.version) {
        out << "kj65 " << Identity(ProgramKind::Editor).version << '\n';
        return kOk;
    }
    // With no command, --help prints the tool help on standard output and succeeds; otherwise the
    // same help goes to standard error as a usage error.
    if (line.command.isEmpty()) {
        (line.options.help ? out : err) << ToolHelp();
        return line.options.help ? kOk : kUsage;
    }
    if (line.command == QLatin1String("help")) {
        // "help CMD" shows that command's help and "help" alone shows the tool's; an unknown CMD
        // is a usage error.
        const Command* about = line.arguments.isEmpty() ? nullptr : FindCommand(line.arguments.first());
        if (!line.arguments.isEmpty() && !about) {
            err << "kj65: unknown command " << line.arguments.first() << '\n';
            return kUsage;
        }
        out << (about ? CommandHelp(*about) : ToolHelp());
        return kOk;
    }
    if (!command) {
        err << "kj65: unknown command " << line.command << "\nusage: kj65 [options] COMMAND [ARGUMENTS]\n";
        return kUsage;
    }
    if (line.options.help) {
        out << CommandHelp(*command);
        return kOk;
    }
    const int count = int(line.arguments.size());
    // A negative maxArgs means there is no upper limit, and a command with needsOutput refuses to
    // run without an output file.
    if (count < command->minArgs || (command->maxArgs >= 0 && count > command->maxArgs) ||
        (command->needsOutput && line.options.outputFile.isEmpty())) {
        err << UsageLine(*command) << '\n';
        return kUsage;
    }
    AddSerialPath(line.options.serialDevice);
#ifdef Q_OS_UNIX
    const bool terminal = isatty(STDERR_FILENO);
#else
    // Off Unix, standard error is treated as no terminal, so ProgressLine prints separate lines
    // instead of redrawing.
    const bool terminal = false;
#endif
    const LibraryOutputFilter quiet(err, line.options.debug);
    Session session(line.options, out, err, command->offline);
    session.SetErrIsTerminal(terminal);
    const int code = command->run(session, line.arguments);
    if (code == kUsage)  // an argument the command could not take: its message, then the usage
        err << UsageLine(*command) << '\n';
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    // The QCoreApplication must exist before arguments() is read.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kj65"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = Run(QCoreApplication::arguments(), out, err);
    // QTextStream buffers its output, so both streams are flushed before main returns the exit
    // code.
    out.flush();
    err.flush();
    return code;
}
