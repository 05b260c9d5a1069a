// Every command of kj65 against the module three ways: kj65-sim on a pseudo-terminal, kj65-sim
// on JACK ports, and the in-process module. kj65-sim starts from a state file that differs from
// the factory state, so what kj65 prints and saves is shown to come from that module.
#include "kj65_target_fixture.h"
#include "sim/virtual_module.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The in-process module is reached as kj65 finds it (its serial device) and by its MIDI pair.
class Kj65CommandTest : public Kj65TargetTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        if (!OwnState()) {  // the factory state is what it holds
            StartModule({}, QStringLiteral("cli"));
            return;
        }
        // A module a user has worked with: another owner, value and stored preset 0.
        ASSERT_EQ(module_.Execute("WEN=1").reply, "OK");
        ASSERT_EQ(module_.Execute("USR=Script Organist").reply, "OK");
        module_.SetValue(1010, 77);
        ASSERT_EQ(module_.Execute("900=0").reply, "OK");
        const QString state = dir_.filePath(QStringLiteral("module.state"));
        ASSERT_TRUE(module_.Save(state));
        StartModule({QStringLiteral("--state"), state}, QStringLiteral("cli"));
    }

    // Runs kj65 on this test's module; a run that hangs fails the test.
    Kj65Run Run(const QStringList& args)
    {
        lastArgs_ = link_ + args;
        return RunOnTarget(args);
    }
    std::string Last(const Kj65Run& run) const { return Describe(lastArgs_, run); }
    QString Output(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    QTemporaryDir dir_;
    VirtualModule module_;  // what the module holds when the test starts
    QStringList lastArgs_;
};

TEST_P(Kj65CommandTest, InfoPrintsEveryFieldThenTheBoardSummary)
{
    const Kj65Run run = Run({QStringLiteral("info")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype summary = lines.indexOf(QStringLiteral("####### BOARD SUMMARY #######"));
    ASSERT_GT(summary, 10) << Last(run);
    const QRegularExpression field(QStringLiteral("^[A-Za-z]+: "));
    for (qsizetype i = 0; i < summary; ++i)
        EXPECT_TRUE(field.match(lines[i]).hasMatch()) << lines[i].toStdString();
    const QString owner = QString::fromLatin1(OwnState() ? "Script Organist" : "Virtual Organist");
    EXPECT_TRUE(lines.contains(QStringLiteral("UserName: ") + owner)) << Last(run);
    EXPECT_TRUE(lines.contains(QStringLiteral("ScanVersionStr: 53.07"))) << Last(run);
    EXPECT_TRUE(lines.contains(QStringLiteral("Customer Name: ") + owner)) << Last(run);
    EXPECT_TRUE(lines.mid(summary).contains(QStringLiteral("FW: 5.625 KJ6.5 firmware"))) << Last(run);
    EXPECT_EQ(lines.last(), QString(26, QLatin1Char('#')));
}

TEST_P(Kj65CommandTest, GetPrintsOneLinePerParameter)
{
    const Kj65Run run = Run({QStringLiteral("get"), QStringLiteral("254"), QStringLiteral("1010")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << Last(run);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("254=")) && lines[0].contains(QStringLiteral("KJ6"))) << Last(run);
    EXPECT_EQ(lines[1], QStringLiteral("1010=%1").arg(module_.Value(1010)));
}

TEST_P(Kj65CommandTest, SetChangesValuesAndFailsOnARefusal)
{
    // 1010 is an edit-page value (a binary set on the serial link), 1600 a plain one.
    const Kj65Run set = Run({QStringLiteral("set"), QStringLiteral("1010=64"), QStringLiteral("1600=5")});
    EXPECT_EQ(set.exitCode, 0) << Last(set);
    EXPECT_TRUE(set.out.isEmpty()) << Last(set);
    if (OwnState()) {  // the in-process module starts afresh with every run
        const Kj65Run get = Run({QStringLiteral("get"), QStringLiteral("1010"), QStringLiteral("1600")});
        EXPECT_EQ(get.out, QStringLiteral("1010=64\n1600=5\n")) << Last(get);
    }
    const Kj65Run refused = Run({QStringLiteral("set"), QStringLiteral("900=9999")});  // no such preset
    EXPECT_EQ(refused.exitCode, 1) << Last(refused);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("900=9999"))) << Last(refused);
}

TEST_P(Kj65CommandTest, AnErrorReplyFailsGetAndSaysWhy)
{
    const Kj65Run run = Run({QStringLiteral("get"), QStringLiteral("254"), QStringLiteral("10000")});  // no such parameter
    EXPECT_EQ(run.exitCode, 1) << Last(run);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("254="))) << Last(run);  // the good one is still printed
    EXPECT_TRUE(run.err.contains(QStringLiteral("10000? failed: module error"))) << Last(run);
}

// A module that misbehaves on the serial cable: kj65 ends, with the exit status the module earned
// and the reason on standard error.
TEST(Kj65Faults, ExitStatusFollowsWhatTheModuleDid)
{
    struct Case {
        const char* fault;
        QStringList command;
        int exitCode;      // -1: 0 or 1, as the chatter happens to fall
        const char* says;  // on standard error
    };
    const Case cases[] = {
        {"silent-after-connect", {"send", "1600?"}, 1, "1600? failed: no reply"},
        {"err", {"get", "1600"}, 1, "1600? failed: module error"},
        {"nak", {"set", "1010=5"}, 1, "1010=5 failed: module error: NAK"},
        // A device that never stops sending still ends each exchange; the module answers between.
        {"chatty", {"info"}, -1, "### WARNING: The serial device keeps sending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        SimProcess sim;
        ASSERT_TRUE(sim.Start({QStringLiteral("--fault"), QLatin1String(c.fault)})) << sim.Problem().toStdString();
        const QStringList args = QStringList{QStringLiteral("--serial"), sim.DevicePath()} + c.command;
        const Kj65Run run = RunKj65(args);
        EXPECT_TRUE(run.finished) << Describe(args, run);
        if (c.exitCode >= 0) {
            EXPECT_EQ(run.exitCode, c.exitCode) << Describe(args, run);
        } else {
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << Describe(args, run);
        }
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << Describe(args, run);
    }
}

TEST_P(Kj65CommandTest, SaveIniWritesWhatTheModuleHolds)
{
    const QString ini = Output("values.ini");
    const Kj65Run run = Run({QStringLiteral("save-ini"), QStringLiteral("-o"), ini});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    const QStringList lines = QString::fromLatin1(ReadFile(ini)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("1010=%1").arg(module_.Value(1010)))) << Last(run);
    EXPECT_EQ(lines.value(1), QStringLiteral("WEN=1"));
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("WEN=0"));
}

TEST_P(Kj65CommandTest, SendPrintsTheReply)
{
    const Kj65Run run = Run({QStringLiteral("send"), QStringLiteral("254?")});
    EXPECT_EQ(run.exitCode, 0) << Last(run);
    EXPECT_TRUE(run.out.contains(QStringLiteral("KJ6"))) << Last(run);

    const Kj65Run refused = Run({QStringLiteral("send"), QStringLiteral("900=9999")});
    EXPECT_EQ(refused.exitCode, 1) << Last(refused);
    EXPECT_TRUE(refused.out.contains(QStringLiteral("ERR"))) << Last(refused);
}

TEST_P(Kj65CommandTest, ReadsSaveWhatTheModuleHolds)
{
    struct Read {
        QStringList args;
        QByteArray expected;
        bool largeFrames;  // frames above what RtMidi's JACK path carries reliably
    };
    const Read reads[] = {
        {{"read-block", "800"}, module_.BlockBytes(ModuleBlock::flash_block, VirtualModule::kFirstPresetBlock), false},
        {{"read-edit-page"}, module_.EditPage(), false},
        {{"read-eeprom"}, module_.Eeprom(), true},
        {{"read-cc-set", "3"}, module_.CcSet(3), true},
    };
    for (const Read& r : reads) {
        if (r.largeFrames && GetParam() == Kj65Target::Jack)
            continue;
        const QString file = Output("read.bin");
        QFile::remove(file);
        const Kj65Run run = Run(r.args + QStringList{QStringLiteral("-o"), file});
        ASSERT_EQ(run.exitCode, 0) << Last(run);
        const QByteArray saved = ReadFile(file);
        EXPECT_EQ(saved.size(), r.expected.size()) << Last(run);
        EXPECT_TRUE(saved == r.expected) << Last(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("%1 bytes written").arg(r.expected.size()))) << Last(run);
    }
}

TEST_P(Kj65CommandTest, PortsListTheModule)
{
    const Kj65Run run = Run({QStringLiteral("ports")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    const qsizetype inputs = run.out.indexOf(QStringLiteral("MIDI inputs:\n"));
    const qsizetype outputs = run.out.indexOf(QStringLiteral("MIDI outputs:\n"));
    const qsizetype serial = run.out.indexOf(QStringLiteral("Serial (FTDI) devices:\n"));
    ASSERT_TRUE(inputs == 0 && outputs > inputs && serial > outputs) << Last(run);
    switch (GetParam()) {
    case Kj65Target::Pty:
        EXPECT_TRUE(run.out.mid(serial).contains(sim_->DevicePath())) << Last(run);
        break;
    case Kj65Target::Jack: {
        // The module's output is the host's input and the other way round.
        const QString tag = link_.last();
        EXPECT_TRUE(run.out.mid(inputs, outputs - inputs).contains(QStringLiteral("KJ6.5 MIDI Out"))) << Last(run);
        EXPECT_TRUE(run.out.mid(outputs, serial - outputs).contains(QStringLiteral("KJ6.5 MIDI In"))) << Last(run);
        EXPECT_EQ(run.out.count(QLatin1Char(' ') + tag + QLatin1Char('\n')), 2) << Last(run);  // one port each way
        break;
    }
    case Kj65Target::InProcess:
    case Kj65Target::InProcessMidi:
        EXPECT_TRUE(run.out.mid(serial).contains(QStringLiteral("KJ6.5 Virtual Module"))) << Last(run);
        EXPECT_TRUE(run.out.left(serial).contains(QStringLiteral("KJ6"))) << Last(run);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, Kj65CommandTest, ::testing::Values(Kj65Target::Pty, Kj65Target::Jack, Kj65Target::InProcess,
                                                                            Kj65Target::InProcessMidi),
                         Kj65TargetName);

// ---- a module that never answers ----------------------------------------------------------------

class Kj65SilentModuleTest : public Kj65TargetTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        StartModule({QStringLiteral("--fault"), QStringLiteral("silence")}, QStringLiteral("clisilent"));
    }

    QTemporaryDir dir_;
};

TEST_P(Kj65SilentModuleTest, EveryCommandFailsWithoutAFile)
{
    struct Case {
        QStringList args;
        bool writesFile;
        bool largeFrames;
    };
    const QList<Case> cases{
        {{"info"}, false, false},
        {{"get", "254"}, false, false},
        {{"set", "1600=5"}, false, false},
        {{"send", "254?"}, false, false},
        {{"read-block", "800"}, true, false},
        {{"read-edit-page"}, true, false},
        {{"read-eeprom"}, true, true},
        {{"read-cc-set", "0"}, true, true},
    };
    for (const Case& c : cases) {
        if (GetParam() == Kj65Target::Jack && c.largeFrames)
            continue;
        const QString file = dir_.filePath(QStringLiteral("never.bin"));
        const QStringList args = link_ + c.args + (c.writesFile ? QStringList{"-o", file} : QStringList{});
        const Kj65Run run = RunKj65(args, env_);
        EXPECT_TRUE(run.finished) << Describe(args, run);
        EXPECT_EQ(run.exitCode, 1) << Describe(args, run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("kj65: "))) << Describe(args, run);
        EXPECT_FALSE(QFile::exists(file)) << Describe(args, run);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, Kj65SilentModuleTest, ::testing::Values(Kj65Target::Pty, Kj65Target::Jack),
                         Kj65TargetName);

}  // namespace
}  // namespace kj65::test
