// The check a script passes before anything of it is sent: each hostile or malformed file is
// refused naming its first offending line, through the check itself and through the update
// window's script runs against the in-process virtual module, which then has received nothing.
// The scripts the programs write pass.
#include "common/text_file.h"
#include "module_rig_fixture.h"
#include "script_cases.h"
#include "sim/sample_files.h"
#include "update/script_check.h"
#include "update/update_window_flows.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace kj65::test {
namespace {

// True when no character of the text counts as a control character for IsControlCharacter. A
// refusal that carried a raw line end, escape or bell byte from the script would fail, so passing
// this proves the offending line is shown escaped on a single line.
bool OneCleanLine(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return IsControlCharacter(c); });
}

// Every entry of ScriptCases is checked against its own expectation. A line of -1 means the file
// must pass with an empty refusal. A line above zero must be named as ": line N: ". Any other
// value means the refusal names no line at all. A refusal always starts with the fixed "refused,
// nothing sent" prefix, contains the case's reason, stays on one clean line and is shorter than
// 300 characters.
TEST(ScriptCheck, EachBadFileIsRefusedAtItsFirstOffendingLine)
{
    for (const ScriptCase& c : ScriptCases()) {
        SCOPED_TRACE(c.name.toStdString());
        // -2 marks a case whose expectation was never filled in. The assertion stops there, so
        // such a case cannot quietly count as a pass or a refusal.
        ASSERT_NE(c.line, -2) << "add the expectation of " << c.name.toStdString() << " to script_cases.h";
        const QString refusal = ScriptRefusal(c.path);
        // A passing file must produce an empty refusal, and the refusal text is printed if it does
        // not.
        if (c.line == -1) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("ERROR: Script \"%1\" refused, nothing sent: ").arg(c.name)))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(c.why)) << refusal.toStdString();
        // A positive line number must appear in the refusal. For 0 or another non-positive value
        // the problem belongs to the file as a whole, so the text must not contain ": line "
        // anywhere.
        if (c.line > 0) {
            EXPECT_TRUE(refusal.contains(QStringLiteral(": line %1: ").arg(c.line))) << refusal.toStdString();
        } else {
            EXPECT_FALSE(refusal.contains(QStringLiteral(": line "))) << refusal.toStdString();
        }
        EXPECT_TRUE(OneCleanLine(refusal)) << refusal.toStdString();
        // The limit holds whatever the length of the offending line, so a long line quoted in the
        // refusal has to be cut short.
        EXPECT_LT(refusal.size(), 300);
    }
}

TEST(ScriptCheck, TheOffendingLineIsShownWithItsControlCharactersEscaped)
{
    // The file lives in the update data's scripts folder, reached by going up two levels from
    // KJ65_HOSTILE_DIR.
    const QString refusal = ScriptRefusal(QStringLiteral(KJ65_HOSTILE_DIR "/../../update/data/scripts/escape-sequence.ini"));
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("line 3: a control character: \"1001=6\\x1b[2J\""))) << refusal.toStdString();
}

// Single lines: what the runner knows passes, anything else is refused.
TEST(ScriptCheck, StatementsOfTheRunnerPassAndNothingElse)
{
    // Each single line is tried between a WEN=1 and a WEN=0 line. Plain commands are
    // case-sensitive ("wen=1" fails), while dot statements are not (".update eeprom" passes).
    // Numbers must lie in 0..9999 and values must fit a signed 32-bit int, so 2147483647 passes
    // and 2147483648 fails. A line of a single character passes as too short to send, but a
    // comment after a leading blank fails.
    const struct {
        const char* line;
        bool passes;
    } cases[] = {
        {"/ any comment, even \"quoted\" or with \xe4 umlauts", true},
        {"x", true},            // too short to be sent
        {"  \t ", true},        // blanks only
        {"WEN=1", true},
        {"8500?", true},
        {" 8501?\t", true},     // blanks around a command line
        {"1503=2", true},
        {"0=0", true},
        {"9999=2147483647", true},
        {"1000=-1", true},
        {"UPD9=1", true},
        {"WFB=953", true},
        {"9800=My Preset 1", true},
        {"USR=Script Organist", true},
        {".BOARDINFO", true},
        {".connect", true},
        {".ReInit", true},
        {".UPDATE FIRMWARE IF > 5.64", true},
        {".update eeprom if >= 5.640", true},
        {".UPDATE FPGA IF <> 20251201", true},
        {".UPDATE FPGA IF <> 0A1B2C3D", true},
        {".UPDATE SCAN IF > 53.12", true},
        {".UPDATE WAVESETS", true},
        {".UPDATE DSP IF > 1.02", true},
        {".ACTIVATE", true},
        {".FINALIZE", true},
        {"10000=5", false},
        {"-1?", false},
        {"1000=2147483648", false},
        {"1000 =5", false},
        {"1000=5x", false},
        {"1000=", false},
        {"1000", false},
        {"RST?", false},
        {"FOO=1", false},
        {"wen=1", false},
        {"9800=quote\"d", false},
        {" /comment after a blank", false},  // sent by the runner, so it must be a command
        {".UPDATE FIRMWARE IF > NAN", false},
        {".UPDATE FIRMWARE IF > INF", false},
        {".UPDATE FIRMWARE IF > 5,64", false},
        {".UPDATE FIRMWARE IF >", false},
        {".UPDATE FPGA IF <> XYZ", false},
        {".UPDATE FPGA", false},
        {".UPDATE NOTHING", false},
        {".REFORMAT", false},
        {".", true},  // too short to be sent
        {"1000=5\x7f", false},
        {"/ comment with a bell \x07", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray script = QByteArray("WEN=1\r\n") + c.line + "\r\nWEN=0\r\n";
        const std::optional<t_script_problem> problem = CheckScript(script);
        // !problem equals passes, so a refused line that should pass prints its reason, and an
        // accepted line that should fail prints "passed".
        EXPECT_EQ(!problem, c.passes) << (problem ? problem->why.toStdString() : "passed");
        if (problem) {
            // The valid WEN=1 line before it must not be blamed, so the reported line is always 2.
            EXPECT_EQ(problem->line, 2);
        }
    }
}

TEST(ScriptCheck, AByteOrderMarkIsHonouredAndLineEndsMayBeCrLfLfOrCr)
{
    // The four scripts are: a UTF-8 byte order mark with CRLF ends, bare LF ends with no final
    // line end, bare CR ends, and UTF-16LE with its FF FE mark. The last one is built with an
    // explicit length of 14 because its zero bytes would otherwise end the char literal early.
    for (const QByteArray& script :
         {QByteArray("\xef\xbb\xbfWEN=1\r\n1000=5\r\nWEN=0\r\n"), QByteArray("WEN=1\n1000=5\nWEN=0"),
          QByteArray("WEN=1\r1000=5\rWEN=0\r"), QByteArray("\xff\xfeW\0E\0N\0=\0\x31\0\r\0\n\0", 14)}) {
        SCOPED_TRACE(script.toHex().toStdString());
        EXPECT_FALSE(CheckScript(script).has_value());
    }
}

// The update and configuration scripts of the sample set pass.
TEST(ScriptCheck, TheSampleScriptsPass)
{
    // Counting the .ini samples and requiring exactly 3 keeps the test from passing by finding no
    // scripts at all.
    int scripts = 0;
    for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles()) {
        if (!f.name.endsWith(QLatin1String(".ini")))
            continue;
        ++scripts;
        const std::optional<t_script_problem> problem = CheckScript(f.bytes);
        // GoogleTest builds the streamed message only when the expectation fails, so problem is
        // dereferenced only when it holds a value.
        EXPECT_FALSE(problem.has_value()) << f.name.toStdString() << ": line " << problem->line << ": "
                                          << problem->why.toStdString();
    }
    EXPECT_EQ(scripts, 3);
}

// ---- The update window's script runs ------------------------------------------------------------

struct AnsweringPrompter : UpdateWindowPrompter {
    // This is the path that ChooseOpenFile hands back, which is how each test picks the script
    // that ExecuteIni opens.
    QString openFile;
    // Every yes/no question is answered yes and every OK/cancel is confirmed. A run therefore
    // never stops on a question, and only the script check can stop it.
    t_answer AskYesNo(const QString&) override { return t_answer::yes; }
    bool AskOkCancel(const QString&) override { return true; }
    QString ChooseOpenFile(const t_file_dialog&) override { return openFile; }
};

struct WindowRig : ModuleRig {
    // The rig uses the serial link, with the update window's flows built on the rig's link and
    // services.
    WindowRig() : ModuleRig(false)
    {
        flows.SetPrompter(&prompter);
        // The activation's timing fields are replaced with fixed small values, so the runs in
        // these tests do not wait for the default times.
        flows.GetActivation().times = {300, 300, 50, 0, 50};
    }
    // The prompter is declared after flows, so it is destroyed first. Clearing the pointer here
    // keeps flows from holding a dangling prompter while it is itself destroyed.
    ~WindowRig() { flows.SetPrompter(nullptr); }
    QString Text() const { return messages.join(QLatin1Char('\n')); }

    // The first three folders all point at the rig's temporary directory, where File and
    // WriteSampleFiles put their files. The fourth member is left empty.
    t_update_folders folders{dir.path(), dir.path(), dir.path(), {}};
    QString dream;
    // Members are built in declaration order, so folders and dream already exist when flows takes
    // them.
    UpdateWindowFlows flows{link, services, folders, dream};
    AnsweringPrompter prompter;
};

TEST(ScriptCheckInTheUpdateWindow, ExecuteIniRefusesEachBadFileAndSendsNothing)
{
    // A fresh rig for each case keeps one file's sends from reaching the next case's module. The
    // trace is cleared after connecting, so only ExecuteIni's traffic is counted.
    for (const ScriptCase& c : ScriptCases()) {
        SCOPED_TRACE(c.name.toStdString());
        WindowRig rig;
        ASSERT_TRUE(rig.link.IsConnected());
        const int before = rig.module.Value(1000);
        rig.module.Trace().Clear();
        rig.prompter.openFile = c.path;
        rig.flows.ExecuteIni(false);
        if (c.line == -1) {
            EXPECT_EQ(rig.module.Value(1000), 5) << rig.Text().toStdString();  // both passing files set it
            continue;
        }
        // An empty trace means not even a query reached the module, not just that no value was
        // set.
        EXPECT_TRUE(rig.module.Trace().Lines().isEmpty()) << rig.module.Trace().Lines().join(' ').toStdString();
        EXPECT_EQ(rig.module.Value(1000), before);
        // The window shows exactly the text ScriptRefusal produces for the same file, and it does
        // so before any "Running script" line could appear.
        EXPECT_TRUE(rig.Text().contains(ScriptRefusal(c.path))) << rig.Text().toStdString();
        EXPECT_FALSE(rig.Text().contains(QLatin1String("Running script"))) << rig.Text().toStdString();
    }
}

// A full update checks both of its scripts before it sends anything: a bad configuration script
// stops it before the update script's uploads too.
TEST(ScriptCheckInTheUpdateWindow, ABadScriptStopsTheFullUpdateBeforeAnyUpload)
{
    // Each of the two scripts a full update uses is replaced in turn by a bad one, while every
    // other sample file stays valid.
    for (const char* bad : {"update_script.ini", "config_plexi_expander.ini"}) {
        SCOPED_TRACE(bad);
        WindowRig rig;
        ASSERT_TRUE(rig.link.IsConnected());
        QString error;
        ASSERT_TRUE(sample_files::WriteSampleFiles(rig.dir.path(), &error)) << error.toStdString();
        QFile script(QDir(rig.dir.path()).filePath(QLatin1String(bad)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(".BOARDINFO\r\n.UPDATE FIRMWARE IF > 9.99\r\n\x1b]0;owned\x07\r\n.ACTIVATE\r\n");
        script.close();
        rig.module.Trace().Clear();
        EXPECT_FALSE(rig.flows.FullUpdate(t_device_type::plexi_expander, false));
        EXPECT_TRUE(rig.Text().contains(
            QStringLiteral("ERROR: Script \"%1\" refused, nothing sent: line 3: a control character: \"\\x1b]0;owned\\x07\"")
                .arg(QLatin1String(bad))))
            << rig.Text().toStdString();
        EXPECT_TRUE(rig.Text().contains(QLatin1String("ERROR: Update failed!"))) << rig.Text().toStdString();
        EXPECT_FALSE(rig.Text().contains(QLatin1String("Running script"))) << rig.Text().toStdString();
        // The board was read before the scripts; nothing was set, announced or stored.
        EXPECT_TRUE(rig.module.Trace().Sets().isEmpty()) << rig.module.Trace().Sets().join(' ').toStdString();
        // Nothing starting with RCB, WFB or WEN reached the module. The board-info read that
        // precedes the scripts is allowed to be in the trace.
        for (const QByteArray& line : rig.module.Trace().Lines())
            EXPECT_FALSE(line.startsWith("RCB") || line.startsWith("WFB") || line.startsWith("WEN")) << line.toStdString();
    }
}

}  // namespace
}  // namespace kj65::test
