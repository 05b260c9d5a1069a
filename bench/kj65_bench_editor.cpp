// kj65-bench-editor: how long KJ65_Editor takes from its start to a full table, every value
// read from the in-process virtual module: the windows created from the description files,
// the main window shown, the connect, the board information and "Get All Values". Runs the
// program's own start-up (offscreen unless a platform is named) several times over each link
// and prints the times.
#include "apps/programs/editor_shell.h"
#include "editor/ui/editor_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace kj65;

constexpr int kRuns = 5;
constexpr int kGiveUpMs = 20000;

// One start: milliseconds until the table holds the module's values, -1 when it never did.
double StartToFullTable(bool serial)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat);
    ProgramOptions options;
    options.virtualModule = true;  // the program connects to it silently once its window shows
    QElapsedTimer clock;
    clock.start();
    EditorShell shell(settings, options);
    EditorWindow* editor = shell.Editor();
    if (!editor)
        return -1;
    if (qEnvironmentVariableIsSet("KJ65_BENCH_TRACE"))
        QObject::connect(&shell.Context().log, &LinkLog::linesAppended, [&clock](const QStringList& lines) {
            for (const QString& l : lines)
                std::fprintf(stderr, "%8.1f %s\n", clock.nsecsElapsed() / 1e6, qPrintable(l));
        });
    // The program starts over the virtual module's serial side; its MIDI side for comparison.
    shell.GetLink().Choice().useFtdi = serial;
    if (qEnvironmentVariableIsSet("KJ65_BENCH_TRACE"))
        std::fprintf(stderr, "%8.1f windows created\n", clock.nsecsElapsed() / 1e6);
    shell.Show();
    while (!editor->Transfers().ValuesKnown() && clock.elapsed() < kGiveUpMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return editor->Transfers().ValuesKnown() ? clock.nsecsElapsed() / 1e6 : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("KJ65_Editor start to a full table (virtual module, %d runs each)\n", kRuns);
    int status = 0;
    for (const bool serial : {true, false}) {
        std::vector<double> ms;
        for (int i = 0; i < kRuns; ++i)
            ms.push_back(StartToFullTable(serial));
        std::sort(ms.begin(), ms.end());
        if (ms.front() < 0) {
            std::printf("  %-24s: the table was not read\n", serial ? "serial (the program's)" : "MIDI");
            status = 1;
            continue;
        }
        std::printf("  %-24s: best %7.1f ms   median %7.1f ms   worst %7.1f ms\n",
                    serial ? "serial (the program's)" : "MIDI",
                    ms.front(), ms[ms.size() / 2], ms.back());
    }
    return status;
}
