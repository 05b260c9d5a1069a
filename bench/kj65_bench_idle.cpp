// kj65-bench-idle: the CPU KJ65_Editor uses while it sits connected to the in-process virtual
// module and nobody touches it, over each link. Runs the program's own start-up (offscreen unless
// a platform is named), waits for the full table, then lets the event loop run for the given
// seconds (default 60) and prints the process's CPU time as a share of one core. Exits 1 when a
// link did not connect or a share misses its goal.
#include "apps/programs/editor_shell.h"
#include "editor/ui/editor_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

using namespace kj65;

constexpr int kStartGiveUpMs = 20000;
constexpr double kIdleGoalPercent = 0.3;

double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The share of one core, in percent, the connected editor used over idleSeconds; -1 when the
// table was never read.
double IdleShare(bool serial, int idleSeconds)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat);
    ProgramOptions options;
    options.virtualModule = true;
    EditorShell shell(settings, options);
    EditorWindow* editor = shell.Editor();
    if (!editor)
        return -1;
    shell.GetLink().Choice().useFtdi = serial;
    shell.Show();
    QElapsedTimer clock;
    clock.start();
    while (!editor->Transfers().ValuesKnown() && clock.elapsed() < kStartGiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!editor->Transfers().ValuesKnown() || !shell.GetLink().IsConnected())
        return -1;
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    clock.restart();
    const double cpu0 = CpuSeconds();
    idle.exec();
    const double cpu = CpuSeconds() - cpu0;
    return 100.0 * cpu / (double(clock.nsecsElapsed()) / 1e9);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int seconds = args.size() > 1 ? qMax(1, args[1].toInt()) : 60;
    std::printf("KJ65_Editor connected to the virtual module, idle for %d s\n", seconds);
    int status = 0;
    for (const bool serial : {true, false}) {
        const double share = IdleShare(serial, seconds);
        const char* name = serial ? "serial" : "MIDI";
        if (share < 0) {
            std::printf("  %-6s: did not connect\n", name);
            status = 1;
            continue;
        }
        const bool met = share <= kIdleGoalPercent;
        std::printf("  %-6s: %6.3f %% of one core  (goal: at most %.1f %%)  %s\n", name, share, kIdleGoalPercent,
                    met ? "ok" : "GOAL MISSED");
        status |= met ? 0 : 1;
    }
    return status;
}
