// kj65's command line as a user meets it: help, version, usage errors, and how it finds a module
// when no link is named.
#include "cli/cli_commands.h"
#include "kj65_process_fixture.h"
#include "sim/virtual_module.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

using cli::Commands;

TEST(Kj65Usage, BadArgumentsExitTwoWithAUsageLine)
{
    const QList<QStringList> bad{
        {"frobnicate"},                        // unknown command
        {"--virtual-module", "--bogus", "info"},  // unknown option
        {"--virtual-module", "read-eeprom"},   // no -o
        {"--virtual-module", "read-block", "800"},
        {"--virtual-module", "get"},           // no parameter
        {"--virtual-module", "get", "abc"},
        {"--virtual-module", "get", "254", "-1x"},
        {"--virtual-module", "set", "5"},
        {"--virtual-module", "set", "5=x"},
        {"--virtual-module", "get", "254", "20000"},  // beyond what a SysEx pair carries
        {"--virtual-module", "--midi", "KJ6", "set", "20000=5"},
        {"--virtual-module", "send", "254?\x07"},  // a control character
        {"--virtual-module", "send", "1\t2"},
        {"--virtual-module", "read-block", "1024", "-o", "x.bin"},
        {"--virtual-module", "read-cc-set", "11", "-o", "x.bin"},
        {"--virtual-module", "info", "extra"},
        {"--serial"},                          // an option without its value
        {"--virtual-module", "info", "--yes"},  // another command's option
        {"--debug=yes", "info"},               // a flag takes no value
        {"checksum"},
        {"checksum", "a.bin", "b.bin"},
        {"--virtual-module", "upload", "fir"},
        {"--virtual-module", "upload", "frobs", "x.bin"},
        {"--virtual-module", "upload", "waveset", "x.bin"},  // no K
        {"--virtual-module", "upload", "waveset", "8", "x.bin"},
        {"--virtual-module", "upload", "taper", "0", "x.bin"},
        {"--virtual-module", "upload", "ccset", "11", "x.bin"},
        {"--virtual-module", "upload", "fir", "1", "x.bin"},
        {"--virtual-module", "upload", "fir", "x.bin", "--activate"},
        {"--virtual-module", "upload", "fpga", "x.bin", "--activate"},
        {"--virtual-module", "upload", "eeprom", "x.bin", "--shadow"},
        {"--virtual-module", "run-script"},
        {"--virtual-module", "run-script", "s.ini", "--yes", "--no"},
        {"--virtual-module", "run-script", "s.ini", "--updates"},
        {"--virtual-module", "save-ini"},       // no -o
        {"--virtual-module", "save-ini", "-o", "x.ini", "--group", "abc"},
        {"--virtual-module", "save-ini", "-o", "x.ini", "--group", "9998"},  // no row holds it
        {"table-check"},
        {"--virtual-module", "finalize", "now"},
        {"--virtual-module", "reboot", "--shadow"},
        {"--virtual-module", "dsp-update", "--tool"},
    };
    for (const QStringList& args : bad) {
        const Kj65Run run = RunKj65(args);
        EXPECT_EQ(run.exitCode, 2) << Describe(args, run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage: kj65 "))) << Describe(args, run);
        EXPECT_TRUE(run.out.isEmpty()) << Describe(args, run);
    }
}

// Help is reached three ways: "--help", "help" and "-h". Each must exit 0 and print on standard
// output a text that lists every command from Commands() as "  NAME ", with two blanks before and
// one after. The blank after the name keeps "  get " from matching inside a longer name such as "
// get-x".
TEST(Kj65Usage, HelpForTheToolAndEveryCommand)
{
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"help"}, QStringList{"-h"}}) {
        const Kj65Run run = RunKj65(args);
        // ASSERT_EQ returns from the whole test, not just this loop pass, so the output checks
        // never run against a failed run.
        ASSERT_EQ(run.exitCode, 0) << Describe(args, run);
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kj65 [options] COMMAND"))) << Describe(args, run);
        for (const cli::Command& c : Commands())
            EXPECT_TRUE(run.out.contains(QStringLiteral("  %1 ").arg(QLatin1String(c.name)))) << c.name;
        EXPECT_TRUE(run.out.contains(QStringLiteral("--virtual-module"))) << Describe(args, run);
    }
    // Per-command help must work both as "NAME --help" and as "help NAME". It must open with the
    // usage line that names the command and must hold the command's summary text.
    for (const cli::Command& c : Commands()) {
        const QString name = QLatin1String(c.name);
        for (const QStringList& args : {QStringList{name, "--help"}, QStringList{"help", name}}) {
            const Kj65Run run = RunKj65(args);
            EXPECT_EQ(run.exitCode, 0) << Describe(args, run);
            EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: kj65 [options] %1").arg(name))) << Describe(args, run);
            EXPECT_TRUE(run.out.contains(QLatin1String(c.summary))) << Describe(args, run);
        }
    }
    // "help" followed by a name no command has is a usage error, so it exits 2 like the cases in
    // BadArgumentsExitTwoWithAUsageLine.
    const QStringList unknown{"help", "frobnicate"};
    EXPECT_EQ(RunKj65(unknown).exitCode, 2);
}

TEST(Kj65Usage, VersionAndNoCommand)
{
    const Kj65Run version = RunKj65({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Standard output must be exactly one line: "kj65 ", digits, a dot, digits, then an optional
    // run of non-blank text and one newline. For example, "kj65 1.4\n" and "kj65 1.4.2-rc\n"
    // match, but "kj65 1.4 beta\n" and "kj65 1.4" without the newline do not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^kj65 \\d+\\.\\d+\\S*\\n$")).match(version.out).hasMatch())
        << Describe({"--version"}, version);

    // With no arguments at all the usage line must be the very start of standard error, which is
    // stricter than the contains() check used for bad arguments.
    const Kj65Run none = RunKj65({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.startsWith(QStringLiteral("usage: kj65 "))) << Describe({}, none);
}

// ---- finding the module ---------------------------------------------------------------------------

TEST(Kj65FindsTheModule, FirstSerialDeviceWithoutALinkOption)
{
    // Start stops the test with SimProcess's Problem text if the simulator cannot be started.
    SimProcess sim;
    ASSERT_TRUE(sim.Start({})) << sim.Problem().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The simulator's device path goes only into KJ65_SERIAL_PORTS, and the run names no link
    // option. The "254=" reply therefore shows that kj65 found the module through that variable.
    env.insert(QStringLiteral("KJ65_SERIAL_PORTS"), sim.DevicePath());
    const Kj65Run run = RunKj65({"get", "254"}, env);
    EXPECT_EQ(run.exitCode, 0) << Describe({"get", "254"}, run);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("254="))) << Describe({"get", "254"}, run);
}

TEST(Kj65FindsTheModule, NothingFoundNamesWhatWasSearched)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Serial discovery is stripped of its variable and MIDI is pointed at an API name for which no
    // ports exist. None of the three runs can then reach a module: no link option, a named MIDI
    // port, or a named serial path.
    env.remove(QStringLiteral("KJ65_SERIAL_PORTS"));
    env.insert(QStringLiteral("KJ65_MIDI_API"), QStringLiteral("none-such"));  // no MIDI ports at all
    const QList<QStringList> runs{{"info"}, {"--midi", "KJ6", "info"}, {"--serial", "/dev/no-such-tty", "info"}};
    for (const QStringList& args : runs) {
        const Kj65Run run = RunKj65(args, env);
        // A module that cannot be found exits 1, which keeps it apart from the usage errors that
        // exit 2.
        EXPECT_EQ(run.exitCode, 1) << Describe(args, run);
        EXPECT_TRUE(run.out.isEmpty()) << Describe(args, run);
    }
    // The bare run is repeated to check its message. It names no MIDI port, yet its standard error
    // must still mention serial and the quoted name "KJ6", so the search without a link option
    // covers both transports.
    const Kj65Run bare = RunKj65({"info"}, env);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("serial")) && bare.err.contains(QStringLiteral("\"KJ6\"")))
        << Describe({"info"}, bare);
}

// ---- the log ----------------------------------------------------------------------------------------

TEST(Kj65Log, DebugCopiesTheLogToStandardErrorAndLogWritesAFile)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("kj65.log"));
    // The expected log line is "<-- " followed by the value a freshly made VirtualModule gives for
    // parameter 1600. The check therefore depends on kj65's virtual module starting from that same
    // value.
    const QString reply = QStringLiteral("<-- %1").arg(VirtualModule().Value(1600));
    const QStringList args{"--virtual-module", "--debug", "--log", log, "get", "1600"};
    const Kj65Run run = RunKj65(args);
    ASSERT_EQ(run.exitCode, 0) << Describe(args, run);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << Describe(args, run);
    // Qt::SkipEmptyParts drops the empty piece after the final newline, so no empty string reaches
    // the loop below. An empty string would be contained in any text.
    const QStringList written = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(written.contains(reply)) << written.join('\n').toStdString();
    // Each line written to the file must also appear on standard error, which is what --debug
    // adds.
    for (const QString& line : written)
        EXPECT_TRUE(run.err.contains(line)) << line.toStdString() << "\n" << Describe(args, run);

    // The same query without --debug or --log must leave the reply line off standard error.
    const QStringList quiet{"--virtual-module", "get", "1600"};
    const Kj65Run plain = RunKj65(quiet);
    EXPECT_EQ(plain.exitCode, 0) << Describe(quiet, plain);
    EXPECT_FALSE(plain.err.contains(reply)) << Describe(quiet, plain);
}

}  // namespace
}  // namespace kj65::test
