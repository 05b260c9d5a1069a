// The window's cancel question against the virtual module over both links (the transfer waits at
// a block boundary while it is open and goes on only on No), what the module is said to hold when
// an update stops, the whole update's time left, the restart count-down and the transcript.
#include "module_rig_fixture.h"
#include "sim/sample_files.h"
#include "update/module_holdings.h"
#include "update/update_time.h"
#include "update/update_transcript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// 800000 bytes fill 196 flash blocks of 4096 bytes: 195 whole blocks take 798720 bytes and the
// last holds the remaining 1280, so the question names blocks 0..195.
constexpr int kFpgaSize = 800000;
constexpr int kFpgaBlocks = 196;

// Asks the cancel question once the given block has been stored and answers it; while the
// question is open it lets the event loop run, as a message box does, and notes what reached the
// module meanwhile.
struct CancelAnswerer : UpdatePrompter {
    ModuleRig& rig;
    t_answer answer;
    QString question;
    // Stays -1 if the question is never asked, which the block-count assertion then reports.
    int blocksWhenAsked = -1;
    // Set when the flash changed during the 300 ms the question was open, which would mean the
    // transfer kept sending behind it.
    bool flashMovedWhileOpen = false;

    CancelAnswerer(ModuleRig& r, t_answer a) : rig(r), answer(a) {}
    // Snapshots blocksSent and the whole flash, runs the event loop for 300 ms in 20 ms slices so
    // queued link traffic gets a chance to reach the module, then compares the flash and returns
    // the fixed answer.
    t_answer AskYesNo(const QString& text) override
    {
        question = text;
        blocksWhenAsked = rig.engine.LastTransfer().blocksSent;
        const QByteArray before = rig.module.Flash();
        // The user reads the question. Whatever this lets through would show in the flash; a slow
        // machine only lets less through.
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        flashMovedWhileOpen = rig.module.Flash() != before;
        return answer;
    }
};

// Presses Cancel after the second block.
struct PressCancel : TransferProgress {
    UpdateServices& services;
    QList<t_transfer_progress> reports;
    explicit PressCancel(UpdateServices& s) : services(s) {}
    // Every progress report is kept; on the second one a cancel question is requested, which the
    // transfer acts on only at its next block boundary.
    void Report(const t_transfer_progress& p) override
    {
        reports << p;
        if (reports.size() == 2)
            services.RequestCancelQuestion();
    }
};

class CancelQuestion : public ::testing::TestWithParam<bool> {};

TEST_P(CancelQuestion, TheTransferWaitsAtABlockBoundaryAndGoesOnOnlyOnNo)
{
    // Each answer gets a fresh rig, so the No run's completed image cannot mask what the Yes run
    // leaves behind.
    for (t_answer answer : {t_answer::no, t_answer::yes}) {
        SCOPED_TRACE(answer == t_answer::yes ? "Yes" : "No");
        ModuleRig rig(GetParam());
        ASSERT_TRUE(rig.link.IsConnected());
        // With shadow memory off, the image goes straight to blocks 0..195, so the old content of
        // those blocks is read first to show which ones the Yes run leaves untouched.
        rig.module.SetShadowMemory(false);
        const QByteArray old = rig.Flash(0, kFpgaBlocks * 4096);
        ASSERT_EQ(old.size(), kFpgaBlocks * 4096);
        CancelAnswerer prompter(rig, answer);
        PressCancel press(rig.services);
        rig.services.SetPrompter(&prompter);
        rig.services.SetProgress(&press);
        const QString path = rig.File("kj6_main.bin", kFpgaSize);
        // What the flash must hold from block 0 once the whole file has been written.
        const QByteArray image = Pattern(kFpgaSize, 3);

        const bool ok = rig.engine.UploadFpga(path, true);

        // Asked at the first block boundary after the request, with nothing sent while it was open.
        ASSERT_EQ(prompter.blocksWhenAsked, 2) << rig.messages.join('\n').toStdString();
        EXPECT_FALSE(prompter.flashMovedWhileOpen);
        EXPECT_TRUE(prompter.question.contains("The FPGA sound engine image is half written (flash blocks 0..1 of 0..195 "
                                               "are new). Do not power off the module"))
            << prompter.question.toStdString();
        if (answer == t_answer::no) {
            EXPECT_TRUE(ok) << rig.messages.join('\n').toStdString();
            EXPECT_EQ(rig.Flash(0, kFpgaSize), image);
            EXPECT_TRUE(rig.messages.contains("Not cancelled, the update goes on."));
            EXPECT_TRUE(rig.services.StoppedHolding().isEmpty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(rig.engine.LastTransfer().cancelled);
            // After Yes, only blocks 0 and 1 hold the new image; the other 194 blocks, 794624
            // bytes from block 2, keep the old content.
            EXPECT_EQ(rig.Flash(0, 2 * 4096), image.left(2 * 4096));
            EXPECT_EQ(rig.Flash(2, (kFpgaBlocks - 2) * 4096), old.mid(2 * 4096));
            ASSERT_FALSE(rig.services.StoppedHolding().isEmpty());
            EXPECT_TRUE(rig.services.StoppedHolding().first().startsWith("The FPGA sound engine image is half written"));
        }
        // prompter and press are declared after rig and so are destroyed before it; clearing the
        // pointers keeps the services from pointing at them in between.
        rig.services.SetPrompter(nullptr);
        rig.services.SetProgress(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothLinks, CancelQuestion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Midi" : "Serial"; });

TEST(ModuleHoldings, SayWhatTheModuleHoldsWhereTheUpdateStops)
{
    // Only start block, planned and sent are set, so these alone choose each line's wording; the
    // new blocks run from start to start + sent - 1, out of start to start + planned - 1.
    auto running = [](int startBlock, int planned, int sent) {
        t_transfer_report r;
        r.startBlock = startBlock;
        r.blocksPlanned = planned;
        r.blocksSent = sent;
        return r;
    };
    t_UploadRecord firmwareSent;
    firmwareSent.FirmwareUploaded = firmwareSent.ActivationPending = true;
    t_UploadRecord eepromSent;
    eepromSent.EepromUploaded = eepromSent.ActivationPending = true;
    const t_UploadRecord nothing;
    const t_transfer_report fpga = running(0, 196, 40);
    // Worked: start 256 with 196 planned and 40 sent reads as 256..295 of 256..451.
    const t_transfer_report fpgaShadow = running(256, 196, 40);
    const t_transfer_report scan = running(944, 2, 1);
    // 992 + 3 - 1 = 994 and 992 + 32 - 1 = 1023; a firmware part ends with the not-finalized line
    // even though the record has no upload set.
    const t_transfer_report firmware = running(992, 32, 3);
    const t_transfer_report presets = running(800, 4, 1);
    // A transfer whose sent count equals its plan is not half written, so only the closing line
    // remains.
    const t_transfer_report finished = running(960, 4, 4);
    struct Case {
        const char* name;
        const t_UploadRecord& record;
        const t_transfer_report* unfinished;
        QStringList expected;
    };
    // Follows, as the last line, every case where firmware or EEPROM data reached the module, in
    // full or in part, and no other case.
    const QString notFinalized = "The board is no longer finalized (a firmware or EEPROM upload clears it): finish "
                                 "the update, then \"Finalize\".";
    const Case cases[] = {
        {"FPGA half written", nothing, &fpga,
         {"The FPGA sound engine image is half written (flash blocks 0..39 of 0..195 are new). Do not power off the "
          "module: run the FPGA update again now."}},
        {"FPGA in the shadow area", nothing, &fpgaShadow,
         {"Part of the new FPGA image is in the shadow area only (flash blocks 256..295 of 256..451 are new); the module "
          "keeps its current one. Run that update again to install it."}},
        {"scan driver half written", nothing, &scan,
         {"The scan driver is half written (flash blocks 944..944 of 944..945 are new). Do not power off the module: "
          "run the scan driver update again now."}},
        {"firmware part sent", nothing, &firmware,
         {"The new firmware was sent only in part (flash blocks 992..994 of 992..1023 are new); it is not activated "
          "and the module keeps running its current firmware. Run the firmware update again.",
          notFinalized}},
        {"presets part written after the firmware", firmwareSent, &presets,
         {"Only part of the presets file is written (flash blocks 800..800 of 800..803 are new): upload it again.",
          "The new firmware was sent but is not activated: the module runs its current firmware until \"Finalize\" "
          "activates it.",
          notFinalized}},
        {"EEPROM sent, between files", eepromSent, nullptr,
         {"The new EEPROM defaults were sent but are not activated.", notFinalized}},
        {"a finished transfer is not half written", nothing, &finished,
         {"No file is half written; the files sent so far stay in the module."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleHoldings(c.record, c.unfinished), c.expected) << c.name;
}

class WholeUpdate : public ::testing::TestWithParam<bool> {};

TEST_P(WholeUpdate, AGroupReportsTheBytesAndTimeTheWholeUpdateHasLeft)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    RecordingProgress progress;
    rig.services.SetProgress(&progress);
    // Four one-block taperings of 4096 bytes each, 16384 bytes that UploadAllTaperings plans as
    // one group.
    for (int k = 1; k <= 4; ++k)
        rig.File(QStringLiteral("taper%1.dat").arg(k), 4096, k);
    ASSERT_TRUE(rig.engine.UploadAllTaperings(rig.dir.filePath("x")));
    QList<qint64> left;
    for (const t_transfer_progress& p : progress.reports) {
        left << p.updateBytesLeft;
        EXPECT_GE(p.updateSecondsLeft, 0);
    }
    // After each 4096-byte file, the whole update's rest drops by one file, from 12288 to 0.
    EXPECT_EQ(left, (QList<qint64>{3 * 4096, 2 * 4096, 4096, 0}));
    EXPECT_EQ(progress.reports.last().updateSecondsLeft, 0);
    EXPECT_EQ(rig.services.PlannedBytes(), 0);  // the group's plan ended with it

    // A single file outside a plan says nothing of a whole update.
    progress.reports.clear();
    ASSERT_TRUE(rig.engine.UploadTaper(rig.dir.filePath("taper1.dat"), 0));
    ASSERT_FALSE(progress.reports.isEmpty());
    // -1 in both fields means no plan is open, so nothing about a whole update can be said.
    EXPECT_EQ(progress.reports.last().updateBytesLeft, -1);
    EXPECT_EQ(progress.reports.last().updateSecondsLeft, -1);
    rig.services.SetProgress(nullptr);
}

// A script plans every file its pre-flight found: the whole update's bytes left run down across
// the files to none, and the plan ends with the script.
TEST_P(WholeUpdate, AScriptPlansEveryFileItSends)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    const QString demo = rig.dir.filePath(QString::fromLatin1(sample_files::kFolder));
    QString error;
    ASSERT_TRUE(sample_files::WriteSampleFiles(demo, &error)) << error.toStdString();
    QFile steps(rig.dir.filePath("steps.ini"));
    ASSERT_TRUE(steps.open(QIODevice::WriteOnly));
    // Two script lines ending in CRLF; Plan reads the same file before any transfer and must count
    // more than the four taperings' 16384 bytes.
    steps.write(".UPDATE TAPERINGS\r\n.UPDATE COE\r\n");
    steps.close();
    ScriptInterpreter script(rig.link, rig.services, rig.engine, rig.activation, demo);
    const qint64 planned = script.Plan({steps.fileName()}).Bytes();
    ASSERT_GT(planned, 4 * 4096);

    RecordingProgress progress;
    rig.services.SetProgress(&progress);
    ASSERT_TRUE(script.RunScript(steps.fileName())) << rig.messages.join('\n').toStdString();
    ASSERT_FALSE(progress.reports.isEmpty());
    qint64 previous = planned;
    // Bytes left may stay the same between reports, but they never rise and never go below zero.
    for (const t_transfer_progress& p : progress.reports) {
        EXPECT_GE(p.updateBytesLeft, 0);
        EXPECT_LE(p.updateBytesLeft, previous);
        previous = p.updateBytesLeft;
    }
    EXPECT_EQ(progress.reports.last().updateBytesLeft, 0);
    EXPECT_EQ(rig.services.PlannedBytes(), 0);
    rig.services.SetProgress(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothLinks, WholeUpdate, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Midi" : "Serial"; });

TEST(UpdateTime, TheRestTakesTheMeasuredRateOnceThereIsOne)
{
    EXPECT_EQ(UpdateSecondsLeft(0, LinkKind::MidiSysEx), 0);
    // With a measured rate of 2000 bytes per second, 8000 bytes take 4 s; without one, the link's
    // usual rate is used.
    EXPECT_DOUBLE_EQ(UpdateSecondsLeft(8000, LinkKind::FtdiSerial, 2000), 4.0);
    EXPECT_DOUBLE_EQ(UpdateSecondsLeft(11000, LinkKind::MidiSysEx), 11000 / UsualBytesPerSecond(LinkKind::MidiSysEx));
    // The cable moves more than USB-MIDI's answered frames.
    EXPECT_LT(UpdateSecondsLeft(800000, LinkKind::FtdiSerial), UpdateSecondsLeft(800000, LinkKind::MidiSysEx));
    // 61.2 s is rounded up to 62 s and shown as minutes and two-digit seconds, 1:02.
    EXPECT_EQ(DurationText(61.2), "1:02");
    EXPECT_EQ(DurationText(0), "0:00");

    // Planned bytes: what the running transfer has left counts even when the plan missed it.
    LinkLog log;
    UpdateServices services{log};
    EXPECT_EQ(services.PlannedBytesLeft(0, 100), -1);
    UpdatePlanScope plan(services, 10000);
    // The inner scope's 50 bytes are ignored while the outer plan of 10000 is open.
    UpdatePlanScope inner(services, 50);  // a group inside a planned update keeps the outer plan
    EXPECT_EQ(services.PlannedBytes(), 10000);
    services.TransferSent(4000);
    // The figures fit the plan's rest, 10000 - 4000 - first argument, floored by the running
    // transfer's rest, second minus first: 5000 against 1000 gives 5000; 6000 against 8192 gives
    // 8192.
    EXPECT_EQ(services.PlannedBytesLeft(1000, 2000), 5000);
    EXPECT_EQ(services.PlannedBytesLeft(0, 8192), 8192);
}

struct CountDownRecorder : TransferProgress {
    QList<int> seconds;
    void CountDown(const QString& what, int left) override
    {
        EXPECT_EQ(what, "Reset/Boot...");
        seconds << left;
    }
};

TEST(RestartWait, CountsTheSecondsDown)
{
    ModuleRig rig(false);
    ASSERT_TRUE(rig.link.IsConnected());
    CountDownRecorder recorder;
    rig.services.SetProgress(&recorder);
    // 2100 ms rounded up is 3 s, so the first value is at most 3; the values then fall strictly
    // down to 0.
    rig.activation.WaitForReboot(2100);
    ASSERT_GE(recorder.seconds.size(), 2);
    EXPECT_LE(recorder.seconds.first(), 3);
    EXPECT_EQ(recorder.seconds.last(), 0);
    for (int i = 1; i < recorder.seconds.size(); ++i)
        EXPECT_LT(recorder.seconds[i], recorder.seconds[i - 1]);
    rig.services.SetProgress(nullptr);
}

TEST(Transcript, KeepsEveryLineInAFileNamedByDateAndSerial)
{
    QTemporaryDir dir;
    LinkLog log;
    UpdateServices services{log};
    QStringList messages;
    QObject::connect(&services, &UpdateServices::messageAdded, [&](const QString& m) { messages << m; });
    t_BoardInfo board;
    const QString folder = dir.filePath("data/kj65");
    QString path;
    {
        UpdateTranscript transcript(services, folder, board);
        path = transcript.Path();
        EXPECT_TRUE(QFileInfo(path).fileName().endsWith("_serial-unknown.txt")) << path.toStdString();
        services.AddMessage("Sending Wave file \"waveset0.bin\"...");
        services.AddErrorMessage("ERROR: Transfer failed!");
        // Set after the transcript started: the single file left afterwards carries 4711 in its
        // name, so the final name follows the board as it is when the transcript closes.
        board.FPGAserial = 4711;  // read during the update
    }
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Only one file remains, so the serial-unknown name is not left behind beside the final one.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression("^update_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_serial-4711\\.txt$")
                    .match(files.first())
                    .hasMatch())
        << files.first().toStdString();
    QFile file(QDir(folder).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines are written with CRLF; splitting on '\n' leaves a '\r' at each line's end, so the
    // expectations end with it.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    // The header is written at the start, while no serial is known, and keeps that wording after
    // the serial is read.
    EXPECT_TRUE(lines[0].contains(" KJ6.5 update, ") && lines[0].endsWith(", board serial not read yet\r"))
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d Sending Wave file \"waveset0.bin\"...\r$")
                    .match(QString::fromLatin1(lines[1]))
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith("ERROR: Transfer failed!\r"));
    // On close, the transcript announces its full path in native separators as the last message.
    EXPECT_EQ(messages.last(), "Transcript of this update: " + QDir::toNativeSeparators(file.fileName()));

    // A folder that cannot be made is said once; the update goes on without a transcript.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    messages.clear();
    {
        UpdateTranscript none(services, dir.filePath("blocker/kj65"), board);
        EXPECT_TRUE(none.Path().isEmpty());
        services.AddMessage("Done.");
    }
    // Two messages: the warning, said once, and "Done."; no transcript path is announced on close.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.first().startsWith("WARNING: No transcript of this update:")) << messages.first().toStdString();
}

}  // namespace
}  // namespace kj65::test
