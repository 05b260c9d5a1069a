/*
 * Runs any of the three programs. It parses the command line, and then either prints and exits or
 * sets up the Qt application with the program's identity and icon. After that it builds the
 * program's shell from the given maker, shows its main window and runs the event loop until
 * mainWindowClosed quits it.
 */
#include "apps/ui/program_main.h"

#include "apps/ui/app_shell.h"
#include "apps/ui/drawbar_picture.h"
#include "common/termination_signals.h"

#include <QApplication>
#include <QIcon>
#include <QSettings>

#include <cstdio>

namespace kj65 {

int RunProgram(ProgramKind kind, int argc, char** argv, const ShellMaker& makeShell)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const OptionsResult parsed = ParseProgramOptions(kind, args);
    // Help, version and usage errors print and return here, before QApplication exists, so they
    // need no display.
    if (parsed.exitCode) {
        (void)std::fputs(parsed.output.toLocal8Bit().constData(), stdout);  // nothing else to tell
        (void)std::fputs(parsed.error.toLocal8Bit().constData(), stderr);
        return *parsed.exitCode;
    }

    const ProgramIdentity& id = Identity(kind);
    QApplication app(argc, argv);
    QApplication::setApplicationName(id.name);
    QApplication::setApplicationVersion(id.version);
    QApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
    QGuiApplication::setDesktopFileName(id.desktopId);
    QApplication::setWindowIcon(QIcon(DrawbarPicture(64)));
    // The program ends when its main window closes, not when the last window does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Every program opens the same settings store, named by the fixed constants, not by its own
    // program name.
    QSettings settings(QString::fromLatin1(kSettingsOrganization), QString::fromLatin1(kSettingsApplication));
    // settings is declared before shell and so outlives it; the shell's destructor lets each
    // window write its settings into it.
    const std::unique_ptr<AppShell> shell = makeShell(settings, parsed.options);
    QObject::connect(shell.get(), &AppShell::mainWindowClosed, &app, &QCoreApplication::quit);
    shell->Show();
    QuitOnTerminationSignals(app);
    return app.exec();
}

}  // namespace kj65
