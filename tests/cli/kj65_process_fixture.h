#pragma once
// kj65 run as a user runs it, as a separate program, and the module it talks to: kj65-sim on a
// pseudo-terminal or on JACK ports, or the in-process module.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kj65::test {

// What one run of kj65 left behind.
struct Kj65Run {
    bool finished = false;  // false: it was still running after the wait and was killed
    int exitCode = -1;
    QString out;
    QString err;
};

// A wait far beyond every time-out of the link and beyond a whole update of the demo files over
// the serial pseudo-terminal on a loaded machine (over a minute at times); a run that needs it
// has hung. It ends as soon as kj65 does.
constexpr int kKj65WaitMs = 300000;

// Runs kj65 with env, its data folder (where update transcripts go) a temporary one of the test
// program unless env names another.
Kj65Run RunKj65(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
QProcessEnvironment WithTestDataFolder(QProcessEnvironment env);

// For a failed expectation: the arguments and both outputs.
std::string Describe(const QStringList& args, const Kj65Run& run);

// kj65-sim for one test, stopped when this goes.
class SimProcess {
public:
    ~SimProcess();
    // Starts it with args and reads its device path; with tag non-empty it also opens its MIDI
    // ports on JACK, their names ending in tag. False with Problem() when it did not come up.
    bool Start(const QStringList& args, const QString& tag = {});
    QString DevicePath() const { return path_; }
    QString Problem() const { return problem_; }

private:
    QProcess process_;
    QString path_;
    QString problem_;
};

// A JACK server for the MIDI runs: the one that runs, else jackd with the dummy driver.
class JackServer {
public:
    ~JackServer();
    // True when a server runs; otherwise why none could start.
    bool Ensure(QString& problem);

private:
    QProcess jackd_;
};

// The environment kj65 and kj65-sim get for JACK: the MIDI system named.
QProcessEnvironment JackEnvironment();

}  // namespace kj65::test
