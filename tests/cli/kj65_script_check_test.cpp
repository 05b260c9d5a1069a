// kj65 run-script refuses a script that fails the check before it connects, naming the line, and
// leaves the module as it was; the scripts kj65 and the sample set write pass.
#include "kj65_process_fixture.h"
#include "script_cases.h"
#include "update/script_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

class Kj65ScriptCheckTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString File(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    }
    Kj65Run Expect(const QStringList& args, int exitCode)
    {
        const Kj65Run run = RunKj65(args);
        EXPECT_TRUE(run.finished) << Describe(args, run);
        EXPECT_EQ(run.exitCode, exitCode) << Describe(args, run);
        return run;
    }
    QStringList RunScript(const QString& script) const
    {
        return {"run-script", script, "--updates", dir_.path()};
    }

    QTemporaryDir dir_;
};

TEST_F(Kj65ScriptCheckTest, EachBadFileIsRefusedNamingItsLine)
{
    for (const ScriptCase& c : ScriptCases()) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NE(c.line, -2) << "add the expectation of " << c.name.toStdString() << " to script_cases.h";
        const QStringList args = QStringList{"--virtual-module"} + RunScript(c.path);
        if (c.line == -1) {
            Expect(args, 0);
            continue;
        }
        const Kj65Run run = Expect(args, 1);
        EXPECT_TRUE(run.out.isEmpty()) << Describe(args, run);
        EXPECT_EQ(run.err, ScriptRefusal(c.path) + QLatin1Char('\n')) << Describe(args, run);
        if (c.line > 0) {
            EXPECT_TRUE(run.err.contains(QStringLiteral(": line %1: ").arg(c.line))) << Describe(args, run);
        }
    }
}

// kj65-sim keeps its values between runs: a refused script has set nothing, the same lines
// without the escape sequence set the value.
TEST_F(Kj65ScriptCheckTest, ARefusedScriptLeavesTheModuleUnchanged)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot-ms", "0"})) << sim.Problem().toStdString();
    const QStringList link{"--serial", sim.DevicePath()};
    const QString before = Expect(link + QStringList{"get", "1000"}, 0).out;
    ASSERT_NE(before, QStringLiteral("1000=77\n"));

    const QString bad = File("bad.ini", "WEN=1\r\n1000=77\r\n\x1b[2J\x1b[31mred\r\nWEN=0\r\n");
    const Kj65Run refused = Expect(link + RunScript(bad), 1);
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("ERROR: Script \"bad.ini\" refused, nothing sent: line 3: a control character: \"\\x1b[2J\\x1b[31mred\"")))
        << refused.err.toStdString();
    EXPECT_EQ(Expect(link + QStringList{"get", "1000"}, 0).out, before);

    Expect(link + RunScript(File("good.ini", "WEN=1\r\n1000=77\r\nWEN=0\r\n")), 0);
    EXPECT_EQ(Expect(link + QStringList{"get", "1000"}, 0).out, QStringLiteral("1000=77\n"));
}

// The files the programs write pass: a voice backup and INI value files of the whole table and of
// a group (the panel's and the editor's own code writes them for kj65 too), and the sample
// update and configuration scripts. (Other tests run the voice backup and the group file.)
TEST_F(Kj65ScriptCheckTest, TheScriptsTheProgramsWritePass)
{
    const QStringList link{"--virtual-module"};
    Expect(link + QStringList{"backup-voices", "-o", Path("voices.ini")}, 0);
    Expect(link + QStringList{"save-ini", "-o", Path("table.ini")}, 0);
    Expect(link + QStringList{"save-ini", "-o", Path("group.ini"), "--group", "1002"}, 0);
    for (const char* name : {"voices.ini", "table.ini", "group.ini"}) {
        ASSERT_TRUE(QFile::exists(Path(name))) << name;
        EXPECT_EQ(ScriptRefusal(Path(name)), QString()) << name;
    }
    const QDir demo(QStringLiteral(KJ65_BIN_DIR "/demo_updates"));
    const QStringList samples = demo.entryList({QStringLiteral("*.ini")}, QDir::Files);
    EXPECT_EQ(samples.size(), 3);
    for (const QString& name : samples)
        EXPECT_EQ(ScriptRefusal(demo.filePath(name)), QString()) << name.toStdString();
}

}  // namespace
}  // namespace kj65::test
