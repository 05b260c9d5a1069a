// kj65 across a restart of the module, run as a user runs it against kj65-sim: a refused
// activation fails the run over both links, and after a restart over MIDI kj65 talks to the
// module it was told to use, even when a second module's ports also hold "KJ6".
#include "kj65_process_fixture.h"
#include "sim/virtual_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A state file of a module with its own owner name.
QString StateFile(const QTemporaryDir& dir, const QString& owner)
{
    VirtualModule module;
    module.Execute("WEN=1");
    module.Execute("USR=" + owner.toLatin1());
    const QString path = dir.filePath(owner + QStringLiteral(".state"));
    return module.Save(path) ? path : QString();
}

class Kj65RestartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { jack_ = new JackServer; }
    static void TearDownTestSuite()
    {
        delete jack_;
        jack_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // kj65-sim with args over the pseudo-terminal (midi false) or on JACK; the link options
    // that reach it, or empty with the test skipped or failed.
    QStringList StartSim(SimProcess& sim, bool midi, QStringList args, const QString& tag = {})
    {
        if (!midi) {
            if (!sim.Start(args))
                ADD_FAILURE() << sim.Problem().toStdString();
            return {QStringLiteral("--serial"), sim.DevicePath()};
        }
        QString problem;
        if (!jack_->Ensure(problem)) {
            skipped_ = problem;
            return {};
        }
        const QString own = tag.isEmpty() ? QStringLiteral("restart%1").arg(QCoreApplication::applicationPid()) : tag;
        if (!sim.Start(args, own)) {
            ADD_FAILURE() << sim.Problem().toStdString();
            return {};
        }
        env_ = JackEnvironment();
        return {QStringLiteral("--midi"), own};
    }
    void RefusedActivationFails(bool midi);
    Kj65Run Run(const QStringList& args)
    {
        Kj65Run run = RunKj65(args, env_);
        EXPECT_TRUE(run.finished) << Describe(args, run);
        return run;
    }

    static JackServer* jack_;
    QTemporaryDir dir_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    QString skipped_;
};

JackServer* Kj65RestartTest::jack_ = nullptr;

// Over the pseudo-terminal, or over JACK (tests that cross JACK carry "Jack" in their names).
void Kj65RestartTest::RefusedActivationFails(bool midi)
{
    const QString eeprom = dir_.filePath(QStringLiteral("eeprom.bin"));
    ASSERT_TRUE(WriteFile(eeprom, QByteArray(4096, 'e')));
    const QString script = dir_.filePath(QStringLiteral("activate.ini"));
    ASSERT_TRUE(WriteFile(script, ".UPDATE EEPROM IF > 9.99\n.ACTIVATE\n"));
    SimProcess sim;
    const QStringList link = StartSim(sim, midi, {"--boot-ms", "0", "--fault", "refuse-activation"});
    if (!skipped_.isEmpty())
        GTEST_SKIP() << skipped_.toStdString();
    ASSERT_FALSE(link.isEmpty());

    const QStringList upload = link + QStringList{"upload", "eeprom", eeprom, "--activate"};
    Kj65Run run = Run(upload);
    EXPECT_EQ(run.exitCode, 1) << Describe(upload, run);
    EXPECT_TRUE(run.out.isEmpty()) << Describe(upload, run);  // no checksum: nothing to build on
    EXPECT_TRUE(run.err.contains(QStringLiteral("ERROR: KJ6 responded 8501="))) << Describe(upload, run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("ERROR: Update failed!"))) << Describe(upload, run);

    const QStringList scripted = link + QStringList{"run-script", script, "--updates", dir_.path()};
    run = Run(scripted);
    EXPECT_EQ(run.exitCode, 1) << Describe(scripted, run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("ERROR: KJ6 responded 8501="))) << Describe(scripted, run);
    EXPECT_FALSE(run.err.contains(QStringLiteral("Update done!"))) << Describe(scripted, run);
}

TEST_F(Kj65RestartTest, ARefusedActivationFailsUploadAndScriptOverSerial) { RefusedActivationFails(false); }

TEST_F(Kj65RestartTest, ARefusedActivationFailsUploadAndScriptOverJack) { RefusedActivationFails(true); }

// Two modules on JACK, both with "KJ6" in their port names: the restart of the one named on the
// command line ends with its own board summary, whether or not its ports re-enumerate.
TEST_F(Kj65RestartTest, RebootOverJackComesBackToTheModuleItWasToldToUse)
{
    const QString first = StateFile(dir_, QStringLiteral("First Organist"));
    const QString second = StateFile(dir_, QStringLiteral("Second Organist"));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty());
    const qint64 pid = QCoreApplication::applicationPid();
    for (bool reenumerate : {false, true}) {
        SCOPED_TRACE(reenumerate ? "ports re-enumerate" : "ports stay");
        QStringList args{"--boot-ms", "500", "--state", first};
        if (reenumerate)
            args << QStringLiteral("--reenumerate");
        SimProcess simFirst;
        SimProcess simSecond;
        const QStringList link = StartSim(simFirst, true, args, QStringLiteral("first%1").arg(pid));
        if (!skipped_.isEmpty())
            GTEST_SKIP() << skipped_.toStdString();
        ASSERT_FALSE(link.isEmpty());
        ASSERT_FALSE(StartSim(simSecond, true, {"--boot-ms", "500", "--state", second}, QStringLiteral("second%1").arg(pid))
                         .isEmpty());

        const QStringList reboot = link + QStringList{"reboot"};
        const Kj65Run run = Run(reboot);
        EXPECT_EQ(run.exitCode, 0) << Describe(reboot, run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Sync OK. Re-opened MIDI port(s)"))) << Describe(reboot, run);
        const qsizetype summary = run.err.lastIndexOf(QStringLiteral("Customer Name: "));
        ASSERT_GE(summary, 0) << Describe(reboot, run);
        EXPECT_TRUE(run.err.mid(summary).startsWith(QStringLiteral("Customer Name: First Organist")))
            << Describe(reboot, run);
        EXPECT_FALSE(run.err.contains(QStringLiteral("Second Organist"))) << Describe(reboot, run);
    }
}

}  // namespace
}  // namespace kj65::test
