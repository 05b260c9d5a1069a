// The built programs as a user starts them: command-line options, and a start from another
// working folder that a termination signal ends cleanly, with the settings written.
#include "test_waits.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Resolves a program name against the folder in KJ65_BIN_DIR, so each test starts the built binary
// by its full path.
QString Program(const QString& name)
{
    return QDir(qEnvironmentVariable("KJ65_BIN_DIR")).absoluteFilePath(name);
}

// Whether the process catches SIGTERM yet: the program installs its handler once its windows exist.
bool CatchesSigterm(qint64 pid)
{
    // Reads the child's /proc status on Linux, where the SigCgt line is a hex mask with bit n-1
    // set when signal n has a handler. With SIGTERM 15, a mask of 0000000000004000 gives 0x4000 >>
    // 14 = 1. A file that cannot be opened, as after the process has gone, counts as not caught.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

// Data rows shared by both start-and-terminate tests: one row per program, under the column
// StartAndTerminate fetches.
void AddPrograms()
{
    QTest::addColumn<QString>("program");
    for (const char* p : {"KJ65_Editor", "KJ65_Panel", "KJ65_Updater"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

}  // namespace

class TestPrograms : public QObject {
    Q_OBJECT

private slots:
    // Each row runs one program with one argument list and checks its exit code and both outputs.
    // The rows expecting exit code 2 are the bad command lines.
    void options_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdOut");  // a line the output starts with
        QTest::addColumn<QString>("stdErr");  // text the error output contains
        QTest::newRow("editor version") << "KJ65_Editor" << QStringList{"--version"} << 0 << "KJ65_Editor 5.625\n" << "";
        QTest::newRow("panel version") << "KJ65_Panel" << QStringList{"--version"} << 0 << "KJ65_Panel 5.622\n" << "";
        QTest::newRow("updater version") << "KJ65_Updater" << QStringList{"-v"} << 0 << "KJ65_Updater 5.622\n" << "";
        QTest::newRow("help") << "KJ65_Panel" << QStringList{"--help"} << 0 << "Usage: KJ65_Panel [options]" << "";
        QTest::newRow("unknown option") << "KJ65_Editor" << QStringList{"--port=1"} << 2 << "" << "Unknown option 'port'";
        QTest::newRow("argument") << "KJ65_Updater" << QStringList{"update.txt"} << 2 << "" << "Usage: KJ65_Updater";
        QTest::newRow("virtual module with bad one")
            << "KJ65_Editor" << QStringList{"--virtual-module", "-x"} << 2 << "" << "Unknown option 'x'";
    }
    void options()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdOut);
        QFETCH(QString, stdErr);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));  // answered before any window system is needed
        // With the platform variable gone as well, the child is named no platform, so a row passes
        // only if its option is handled before a window system is needed.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(Program(program), args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // An empty expected output means nothing may be printed. Otherwise only the start of the
        // output is fixed. The actual output is shown on failure.
        QVERIFY2(stdOut.isEmpty() ? out.isEmpty() : out.startsWith(stdOut), qPrintable(out));
        QVERIFY2(err.contains(stdErr), qPrintable(err));
    }

    void startsAnywhereAndEndsCleanlyOffscreen_data() { AddPrograms(); }
    void startsAnywhereAndEndsCleanlyOffscreen() { StartAndTerminate(QStringLiteral("offscreen")); }

    void startsAnywhereAndEndsCleanlyOnX11_data() { AddPrograms(); }
    // The same check on a real X server, skipped when DISPLAY is unset because the xcb platform
    // would have nothing to connect to.
    void startsAnywhereAndEndsCleanlyOnX11()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("no X server: DISPLAY is not set");
        StartAndTerminate(QStringLiteral("xcb"));
    }

private:
    // Runs one program with a chosen platform plugin, a fresh XDG_CONFIG_HOME and an empty working
    // folder, so the settings it writes and any stray files can be checked afterwards.
    void StartAndTerminate(const QString& platform)
    {
        QFETCH(QString, program);
        QTemporaryDir config;
        QTemporaryDir workDir;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(workDir.path());
        p.start(Program(program), {});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        // Waits until the child has a SIGTERM handler or has stopped. A signal sent before the
        // handler exists would end it by the default action, which QProcess reports as a crash
        // exit.
        QTRY_VERIFY_WITH_TIMEOUT(CatchesSigterm(p.processId()) || p.state() != QProcess::Running, kj65::test::kGenerousWaitMs);
        QCOMPARE(p.state(), QProcess::Running);  // still up: it did not fail on its own
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        // With the handler in place the program must close on its own with NormalExit and code 0.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);

        // All three programs share one settings file; the log window wrote its geometry.
        QSettings written(config.filePath(QStringLiteral("Veltrano/KJ65_Editor.conf")), QSettings::IniFormat);
        // All four geometry keys must be in the file under the temporary config folder, which
        // shows the settings went to XDG_CONFIG_HOME.
        for (const char* key : {"LogFormTop", "LogFormLeft", "LogFormHeight", "LogFormWidth"})
            QVERIFY2(written.contains(QString::fromLatin1(key)), key);
        QVERIFY(QDir(workDir.path()).isEmpty());  // nothing was put in the working folder
    }
};

QTEST_GUILESS_MAIN(TestPrograms)
#include "tst_programs.moc"
