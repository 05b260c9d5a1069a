// Update steps that fail, against the in-process virtual module over both links: the pre-flight
// that stops a script before anything is sent, a group that fails halfway and a DSP tool that did
// not run, each of which fails the run and says what was written and what was not, and a module
// that stopped answering before a sample file.
#include "module_rig_fixture.h"
#include "sim/sample_files.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// Runs every test twice. The instantiation at the end passes false (named Serial) and true (named
// Midi) to the ModuleRig, and the same flag picks which link the pre-flight message names.
class UpdateFailures : public ::testing::TestWithParam<bool> {
protected:
    // Each test starts connected, with fresh sample files in the demo folder and current board
    // information. BoardInfo is copied into SavedBoardInfo so the two agree, and the upload record
    // is cleared so no earlier run's results count.
    void SetUp() override
    {
        ASSERT_TRUE(rig.link.IsConnected());
        rig.activation.times = {50, 50, 0, 0, 0};
        QString error;
        ASSERT_TRUE(sample_files::WriteSampleFiles(demo, &error)) << error.toStdString();
        ASSERT_TRUE(rig.activation.RefreshBoardInfo());
        rig.link.SavedBoardInfo = rig.link.BoardInfo;
        rig.services.ClearUploadRecord();
    }
    // Joins the lines with CRLF and adds a final CRLF, written as Latin-1. Each call rewrites the
    // same steps.ini in the rig folder, so the messages name that file.
    QString Script(const QStringList& lines)
    {
        QFile f(rig.dir.filePath("steps.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(lines.join("\r\n").toLatin1() + "\r\n");
        return f.fileName();
    }
    // Gives every message in one string, for the failure output of the checks.
    std::string Said() const { return rig.messages.join('\n').toStdString(); }

    // Members are built in declaration order: demo needs rig.dir and the interpreter needs demo,
    // so moving these lines would build them on unset values.
    ModuleRig rig{GetParam()};
    QString demo{rig.dir.filePath(QString::fromLatin1(sample_files::kFolder))};
    ScriptInterpreter script{rig.link, rig.services, rig.engine, rig.activation, demo};
};

TEST_P(UpdateFailures, PreflightStopsAScriptWithAShortFileBeforeAnythingIsSent)
{
    // 10000 bytes against the 16384 that the pre-flight demands of a waveset file.
    QFile::resize(demo + "/waveset3.bin", 10000);
    const QByteArray before = rig.module.Flash();
    EXPECT_FALSE(script.RunScript(Script({".UPDATE FIRMWARE", ".UPDATE WAVESETS", ".UPDATE COE"})));
    EXPECT_TRUE(rig.messages.contains("ERROR: waveset3.bin holds 10000 bytes; a waveset file must hold exactly 16384 bytes."))
        << Said();
    EXPECT_TRUE(rig.messages.contains("ERROR: Pre-flight check failed, nothing sent.")) << Said();
    EXPECT_FALSE(rig.messages.join('\n').contains("Sending")) << Said();
    EXPECT_FALSE(rig.messages.join('\n').contains("INI Script Cmd")) << Said();
    // The module's flash is compared byte for byte, so no step may have written anything.
    EXPECT_TRUE(rig.module.Flash() == before);
}

TEST_P(UpdateFailures, PreflightNamesAMissingFileAndEstimatesTheTime)
{
    // With taper2.dat gone, the pre-flight fails and the error carries the full path it looked
    // for.
    QFile::remove(demo + "/taper2.dat");
    EXPECT_FALSE(script.Preflight({Script({".UPDATE TAPERINGS"})}));
    EXPECT_TRUE(rig.messages.contains(QStringLiteral("ERROR: taper2.dat not found (looked for %1/taper2.dat).").arg(demo)))
        << Said();

    rig.messages.clear();
    QString error;
    // Restores the removed file before the sample update_script.ini is planned.
    ASSERT_TRUE(sample_files::WriteSampleFiles(demo, &error)) << error.toStdString();
    const QString update = demo + "/update_script.ini";
    const t_update_plan plan = script.Plan({update});
    EXPECT_TRUE(plan.problems.isEmpty()) << plan.problems.join('\n').toStdString();
    // 1+1+1+1+8+4+1+1+9+2 = 29, the same count that the OK message below must state.
    EXPECT_EQ(plan.files.size(), 1 + 1 + 1 + 1 + 8 + 4 + 1 + 1 + 9 + 2);  // a factory module takes every file
    ASSERT_TRUE(script.Preflight({update}));
    // A true parameter means the MIDI link, false the serial cable.
    const QString over = GetParam() ? "MIDI" : "the serial cable";
    // Only the start and the end are checked, because the minute estimate between them is not
    // pinned here.
    EXPECT_TRUE(rig.messages.last().startsWith(
        QStringLiteral("Pre-flight check OK: 29 files, %1 bytes to send over %2, about ").arg(plan.Bytes()).arg(over)))
        << Said();
    EXPECT_TRUE(rig.messages.last().endsWith(" minutes.")) << Said();
}

// waveset3.bin goes away after the pre-flight: the wavesets before it are written, the step
// fails, the script goes on with the FIR table, and the run ends as failed.
TEST_P(UpdateFailures, AGroupThatFailsHalfwayFailsTheRunAndSaysWhatWasWritten)
{
    // The hook fires while waveset2.bin is being sent, after the pre-flight has passed. So
    // waveset0 to waveset2 are written, waveset3 is missing when its turn comes, and waveset4 to
    // waveset7 are never reached.
    QObject::connect(&rig.services, &UpdateServices::messageAdded, [this](const QString& m) {
        if (m == "Sending Wave file \"waveset2.bin\"...")
            QFile::remove(demo + "/waveset3.bin");
    });
    // The FIR step still runs after the failed group, yet the whole run returns false.
    EXPECT_FALSE(script.RunScript(Script({".UPDATE WAVESETS", ".UPDATE COE"})));
    const t_UploadRecord& r = rig.services.UploadRecord;
    EXPECT_FALSE(r.WavesetsUploaded);
    EXPECT_TRUE(r.FirUploaded) << Said();
    EXPECT_EQ(r.NotUpdated,
              QStringList{"NOT updated: Wavesets - written: waveset0.bin, waveset1.bin, waveset2.bin; not written: "
                          "waveset3.bin, waveset4.bin, waveset5.bin, waveset6.bin, waveset7.bin"});
    EXPECT_TRUE(rig.messages.contains("ERROR: Not every update step of script \"steps.ini\" succeeded.")) << Said();
    // The summary with true lists the successful FIR update, then the NOT updated line, between
    // the header and the footer.
    EXPECT_EQ(UpdateSummaryLines(r, true),
              (QStringList{"####### UPDATE SUMMARY #######", "FIR coefficients", r.NotUpdated.first(),
                           "##########################"}));
}

// Each case sets the DSP tool path and expects the DSP to count as updated only for a tool that
// ran and returned 0.
TEST_P(UpdateFailures, TheDspCountsOnlyWhenItsToolRanAndEndedWithExitCodeZero)
{
    struct Case {
        QString tool;
        bool updated;
        const char* line;  // an error line the run writes
    };
    // A path in the rig folder where no file is created.
    const QString missing = rig.dir.filePath("tools/DreamDFU.exe");
    // The system's true and false programs give exit codes 0 and 1. A missing path and an empty
    // path must each fail with a message that names them.
    const Case cases[] = {
        {QStandardPaths::findExecutable("true"), true, nullptr},
        {QStandardPaths::findExecutable("false"), false, "ERROR: false ended with exit code 1."},
        {missing, false, nullptr},
        {QString(), false, "ERROR: DreamDFU.exe (no path set) not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        // The rig is shared by the loop, so the record and the messages are reset for each case.
        rig.services.ClearUploadRecord();
        rig.messages.clear();
        rig.dreamApp = c.tool;
        // Set to 1.10 on every pass, against the 1.20 that the step line compares with.
        rig.link.BoardInfo.DSPversion = 1.10;
        const bool ok = script.RunScript(Script({".UPDATE DSP IF > 1.20"}));
        EXPECT_EQ(ok, c.updated) << Said();
        EXPECT_EQ(rig.services.UploadRecord.DspUpdated, c.updated) << Said();
        EXPECT_EQ(rig.services.UploadRecord.NotUpdated.size(), c.updated ? 0 : 1);
        if (c.line) {
            EXPECT_TRUE(rig.messages.contains(c.line)) << Said();
        }
        if (c.tool == missing) {
            EXPECT_TRUE(rig.messages.contains(QStringLiteral("ERROR: %1 not found!").arg(missing))) << Said();
        }
        // An empty path must never turn into a blank name in the not-found error.
        EXPECT_FALSE(rig.messages.contains("ERROR:  not found!")) << Said();
        if (!c.updated) {
            EXPECT_TRUE(rig.services.UploadRecord.NotUpdated.first().startsWith("NOT updated: DSP (GM Synth, Efx) - "));
        }
        // A failed or missing tool must not leave the link disconnected.
        EXPECT_TRUE(rig.link.IsConnected()) << Said();
    }
}

// A module that stopped answering is not taken for a real one.
TEST_P(UpdateFailures, ASilentModuleIsReportedAsSilentNotAsRealBeforeASampleFile)
{
    // The module connects but then stops replying. The upload must fail at the question that comes
    // before a sample file, and must not go on to treat the module as a real one.
    rig.SetFault(ModuleFault::silent_after_connect);
    EXPECT_FALSE(rig.engine.UploadTaper(demo + "/taper1.dat", 0));
    EXPECT_TRUE(rig.messages.contains("ERROR: No reply from the module (asked whether it is the virtual module before "
                                      "sending the sample file taper1.dat), nothing sent."))
        << Said();
    EXPECT_FALSE(rig.messages.join('\n').contains("is a sample file for the virtual module only")) << Said();
}

INSTANTIATE_TEST_SUITE_P(UpdateBothLinks, UpdateFailures, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Midi" : "Serial"; });

}  // namespace
}  // namespace kj65::test
