// kj65's update commands where a wrong step would cost the user data or the module: the shadow
// choice made from the board information, a file larger than its flash region, questions answered
// one by one, a DSP tool that did not run, and the update script run twice on the same module,
// over the serial cable and over MIDI.
#include "kj65_target_fixture.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace kj65::test {
namespace {

QByteArray Pattern(int n, int seed)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 13 + seed + i / 256) & 0xFF);
    return bytes;
}

const QString kDemo = QStringLiteral(KJ65_BIN_DIR "/demo_updates");

class Kj65UpdateSafety : public Kj65TargetTest {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // The module of this test; simArgs go to kj65-sim.
    void StartModule(const QStringList& simArgs = {})
    {
        Kj65TargetTest::StartModule(OwnState() ? QStringList{"--boot-ms", "0"} + simArgs : QStringList{},
                                    QStringLiteral("safety"));
    }
    Kj65Run Run(const QStringList& args, int exitCode) { return Expect(args, exitCode); }
    QString File(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    }

    QTemporaryDir dir_;
};

using Persistent = Kj65UpdateSafety;
// A whole update of the demo files over JACK moves about 3 kB/s, some ten minutes, far beyond a
// kj65 run's limit here; this runs over the serial pseudo-terminal, and the update core's
// FullUpdate test runs the same second run over MIDI.
using PersistentSerial = Kj65UpdateSafety;
using AnyModule = Kj65UpdateSafety;

// The second run of the update script on the module the first one updated sends no file and asks
// nothing: it is given no answer, and an unanswered question would fail it.
TEST_P(PersistentSerial, RunningTheUpdateScriptTwiceSendsNothingTheSecondTime)
{
    StartModule();
    if (IsSkipped() || HasFatalFailure())
        return;
    const QStringList script{"run-script", kDemo + "/update_script.ini", "--updates", kDemo};
    const Kj65Run first = Run(script + QStringList{"--yes"}, 0);
    EXPECT_TRUE(first.err.contains("Firmware upload OK.")) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains("Pre-flight check OK: 29 files")) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains("kj65: answers used: load-presets=yes (--yes)")) << first.err.toStdString();

    const Kj65Run second = Run(script, 0);
    EXPECT_TRUE(second.err.contains("kj65: no question was asked")) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("No updates done, device is up to date.")) << second.err.toStdString();
    for (const char* sent : {"Sending", "Bytes read from file", "upload OK", "Activate new", "DFI=1"})
        EXPECT_FALSE(second.err.contains(sent)) << sent << "\n" << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("Pre-flight check OK")) << second.err.toStdString();  // no file to send
}

// --shadow asks for the shadow data flash and is refused where there is none; without it kj65
// does what the update window's default does.
TEST_P(Persistent, TheShadowChoiceFollowsTheModule)
{
    const QString scan = File("scan.dat", Pattern(8192, 4));
    for (bool hasShadow : {true, false}) {
        SCOPED_TRACE(hasShadow ? "shadow memory" : "no shadow memory");
        StopModule();
        StartModule(hasShadow ? QStringList{} : QStringList{"--no-shadow"});
        if (IsSkipped() || HasFatalFailure())
            return;
        const Kj65Run insist = Run({"upload", "scan", scan, "--shadow"}, hasShadow ? 0 : 1);
        EXPECT_EQ(insist.err.contains("Shadow Flash Checksum match OK"), hasShadow) << insist.err.toStdString();
        if (!hasShadow) {
            EXPECT_TRUE(insist.err.contains("kj65: --shadow: this module has no shadow memory")) << insist.err.toStdString();
            EXPECT_FALSE(insist.err.contains("Sending ScanDriver")) << insist.err.toStdString();
        }
        const Kj65Run automatic = Run({"upload", "scan", scan}, 0);
        EXPECT_EQ(automatic.err.contains("Shadow Flash Checksum match OK"), hasShadow) << automatic.err.toStdString();
        EXPECT_EQ(automatic.err.contains("kj65: written directly into place"), !hasShadow) << automatic.err.toStdString();
        const Kj65Run direct = Run({"upload", "scan", scan, "--no-shadow"}, 0);
        EXPECT_FALSE(direct.err.contains("Shadow Flash")) << direct.err.toStdString();
        Run({"read-block", "944", "-o", dir_.filePath("back.bin")}, 0);
        QFile back(dir_.filePath("back.bin"));
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_TRUE(back.readAll() == Pattern(8192, 4).left(512));
    }
}

TEST_P(AnyModule, AFileLargerThanItsRegionIsRefusedBeforeAnythingIsSent)
{
    StartModule();
    const Kj65Run run = Run({"upload", "ccset", "10", File("ccset10.dat", Pattern(300000, 1))}, 1);
    EXPECT_TRUE(run.err.contains("ERROR: File not found or size does not match!")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Bytes read from file")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(" bytes, ")) << run.err.toStdString();  // no progress line
}

TEST_P(AnyModule, EachQuestionHasItsOwnAnswerAndTheAnswersUsedAreListed)
{
    StartModule();
    QDir(dir_.path()).mkpath("updates");
    File("updates/preset.dat", Pattern(8192, 6));
    const QString script = File("presets.ini", "/ load the presets\n.UPDATE PRESET\n");
    const QStringList args{"run-script", script, "--updates", dir_.filePath("updates")};

    const Kj65Run no = Run(args + QStringList{"--yes", "--answer", "load-presets=no"}, 0);
    EXPECT_TRUE(no.err.contains("kj65: question load-presets: A new Preset file is available. Do you want to load it?"))
        << no.err.toStdString();
    EXPECT_TRUE(no.err.contains("kj65: answers used: load-presets=no (--answer load-presets=no)")) << no.err.toStdString();
    EXPECT_FALSE(no.err.contains("Preset file upload OK.")) << no.err.toStdString();

    const Kj65Run yes = Run(args + QStringList{"--no", "--answer", "load-presets=yes"}, 0);
    EXPECT_TRUE(yes.err.contains("Preset file upload OK.")) << yes.err.toStdString();
    EXPECT_TRUE(yes.err.contains("####### UPDATE SUMMARY #######\nPresets\n")) << yes.err.toStdString();

    const Kj65Run unanswered = Run(args, 1);
    EXPECT_TRUE(unanswered.err.contains("give --answer load-presets=yes|no, --yes or --no")) << unanswered.err.toStdString();

    const Kj65Run bad = RunKj65(link_ + args + QStringList{"--answer", "format-disk=yes"}, env_);
    EXPECT_EQ(bad.exitCode, 2) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("load-presets, init-presets")) << bad.err.toStdString();
}

TEST_P(AnyModule, ADspStepWhoseToolDidNotRunFailsTheUpdate)
{
    StartModule();
    const QString script = File("dsp.ini", ".UPDATE DSP IF > 1.20\n");
    const QStringList args{"run-script", script, "--updates", dir_.path(), "--tool"};
    const Kj65Run ran = Run(args + QStringList{QStandardPaths::findExecutable("true")}, 0);
    EXPECT_TRUE(ran.err.contains("####### UPDATE SUMMARY #######\nDSP (GM Synth, Efx)\n")) << ran.err.toStdString();

    const Kj65Run failed = Run(args + QStringList{QStandardPaths::findExecutable("false")}, 1);
    EXPECT_TRUE(failed.err.contains("ERROR: false ended with exit code 1.")) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains("NOT updated: DSP (GM Synth, Efx) - the DSP update tool")) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains("ERROR: Update failed!")) << failed.err.toStdString();

    const QString missing = dir_.filePath("tools/DreamDFU.exe");
    const Kj65Run none = Run(args + QStringList{missing}, 1);
    EXPECT_TRUE(none.err.contains("ERROR: " + missing + " not found!")) << none.err.toStdString();
    EXPECT_TRUE(none.err.contains("ERROR: Update failed!")) << none.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLinks, Persistent, ::testing::Values(Kj65Target::Pty, Kj65Target::Jack), Kj65TargetName);
INSTANTIATE_TEST_SUITE_P(Serial, PersistentSerial, ::testing::Values(Kj65Target::Pty), Kj65TargetName);
INSTANTIATE_TEST_SUITE_P(BothLinks, AnyModule, ::testing::Values(Kj65Target::InProcess, Kj65Target::InProcessMidi), Kj65TargetName);

}  // namespace
}  // namespace kj65::test
