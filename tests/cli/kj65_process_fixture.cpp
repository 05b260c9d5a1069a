/*
 * Runs kj65 and kj65-sim as child processes and provides a JACK server for the MIDI runs. RunKj65
 * gives each kj65 run a private data folder unless the caller's environment names one, waits for
 * the run to end and collects its exit code and both outputs. SimProcess reads the simulator's
 * device path from its first stdout line and, on JACK, waits for its stderr to confirm its MIDI
 * ports. JackServer::Ensure probes for a running server through the same MIDI API choice kj65
 * makes, and starts a dummy-driver jackd only when that probe fails.
 */
#include "kj65_process_fixture.h"

#include "link/rtmidi_backend.h"
#include "sim/sysex_virtual_ports.h"
#include "test_waits.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace kj65::test {

namespace {

constexpr char kMidiApiVariable[] = "KJ65_MIDI_API";

// Whether a JACK client can start now; the test's own environment is left as it was.
bool JackRuns()
{
    // A variable that was set but empty comes back unset after the probe.
    const QByteArray before = qgetenv(kMidiApiVariable);
    qputenv(kMidiApiVariable, "jack");
    const bool runs = ChooseRtMidiApi("kj65 cli test").api == RtMidi::UNIX_JACK;
    if (before.isEmpty())
        qunsetenv(kMidiApiVariable);
    else
        qputenv(kMidiApiVariable, before);
    return runs;
}

}  // namespace

QProcessEnvironment WithTestDataFolder(QProcessEnvironment env)
{
    // One folder for the whole test program, created on first use and removed when the program
    // exits.
    static QTemporaryDir data;
    const QString key = QStringLiteral("XDG_DATA_HOME");
    // Replaced only when env carries the test program's own value (both unset counts as equal), so
    // a caller that set another folder keeps it.
    if (env.value(key) == qEnvironmentVariable("XDG_DATA_HOME"))
        env.insert(key, data.path());
    return env;
}

Kj65Run RunKj65(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(WithTestDataFolder(env));
    process.start(QStringLiteral(KJ65_BIN_DIR "/kj65"), args);
    Kj65Run run;
    // When kj65 cannot start, err holds Qt's reason, finished stays false and exitCode stays -1.
    if (!process.waitForStarted(kGenerousWaitMs)) {
        run.err = process.errorString();
        return run;
    }
    run.finished = process.waitForFinished(kKj65WaitMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(3000);
    }
    // A killed or crashed run reports -1 rather than its exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

std::string Describe(const QStringList& args, const Kj65Run& run)
{
    // The three-string arg fills %3 to %5 in one pass, so a "%" sequence in kj65's output is not
    // taken as a placeholder.
    return QStringLiteral("kj65 %1\nexit %2%3\n--- stdout:\n%4--- stderr:\n%5")
        .arg(args.join(QLatin1Char(' ')))
        .arg(run.exitCode)
        .arg(run.finished ? QString() : QStringLiteral(" (killed: still running)"), run.out, run.err)
        .toStdString();
}

SimProcess::~SimProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
    }
}

bool SimProcess::Start(const QStringList& args, const QString& tag)
{
#ifndef KJ65_SIM_PROGRAM
    problem_ = QStringLiteral("kj65-sim is not built on this platform");
    return false;
#else
    QStringList all = args;
    // Without a tag the simulator opens no MIDI ports; with one it gets the JACK environment and
    // names its ports after the tag.
    if (tag.isEmpty()) {
        all << QStringLiteral("--no-midi");
    } else {
        QProcessEnvironment env = JackEnvironment();
        env.insert(QLatin1String(SysExVirtualPorts::kTagVariable), tag);
        process_.setProcessEnvironment(env);
    }
    process_.start(QStringLiteral(KJ65_SIM_PROGRAM), all);
    if (!process_.waitForStarted(kGenerousWaitMs) || !process_.waitForReadyRead(kGenerousWaitMs)) {
        problem_ = QStringLiteral("kj65-sim did not start: ") + process_.errorString();
        return false;
    }
    // The first stdout line is the simulator's device path.
    path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    if (tag.isEmpty())
        return true;
    QByteArray err;
    // Collects stderr until a whole line has arrived or the wait runs out; the check below runs
    // either way.
    WaitUntil([&] { return err.contains('\n'); }, kGenerousWaitMs, [&] {
        process_.waitForReadyRead(100);
        err += process_.readAllStandardError();
    });
    if (!err.contains("MIDI ports")) {
        problem_ = QStringLiteral("kj65-sim opened no MIDI ports: ") + QString::fromLocal8Bit(err);
        return false;
    }
    return true;
#endif
}

JackServer::~JackServer()
{
    if (jackd_.state() != QProcess::NotRunning) {
        jackd_.terminate();
        if (!jackd_.waitForFinished(3000))
            jackd_.kill();
    }
}

bool JackServer::Ensure(QString& problem)
{
    if (JackRuns())
        return true;
    if (jackd_.state() == QProcess::NotRunning) {
        const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
        if (jackd.isEmpty()) {
            problem = QStringLiteral("no JACK server runs and jackd is not installed");
            return false;
        }
        // No sound hardware and no realtime rights needed.
        jackd_.start(jackd, {"--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"});
    }
    // Keeps probing until a server answers, whether it is this jackd or one started elsewhere.
    if (WaitUntil([] { return JackRuns(); }, kGenerousWaitMs, [] { Pump(100); }))
        return true;
    problem = QStringLiteral("no JACK server runs and jackd could not start one: ") +
              QString::fromLocal8Bit(jackd_.readAllStandardError());
    return false;
}

QProcessEnvironment JackEnvironment()
{
    // The full system environment plus the MIDI API variable set to "jack".
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kMidiApiVariable), QStringLiteral("jack"));
    return env;
}

}  // namespace kj65::test
