// The CC set editor's flows against the in-process virtual module, over both links.
#include "cc_bad_files.h"
#include "cc_rig_fixture.h"
#include "ccsets/cc_files.h"
#include "common/text_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// Runs every flow test twice: the bool parameter picks the MIDI link when true and the serial link
// when false. Each test gets a newly built rig, so a set stored in one test is not seen by the
// next.
class CcSetFlowTest : public ::testing::TestWithParam<bool> {
protected:
    CcRig rig{GetParam()};
};

// Names each instance by its link, so the runs show as "Midi" and "Serial" instead of 1 and 0.
std::string LinkName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Midi" : "Serial"; }

// Stores an edited set into slot 9, then reads it back through a second editor on the same link.
// It checks the module's bytes and then the table rebuilt from them.
TEST_P(CcSetFlowTest, StoredSetReadsBackAsTheSameTable)
{
    ASSERT_TRUE(rig.link.IsConnected());
    rig.Assign(1000, 1, 7);
    rig.Assign(1100, 2, 11);
    // ChooseMode acts on the current row, so mode 3 lands on function 1100, which is entry 100 of
    // the set.
    rig.editor.SetCurrentRow(rig.Row(1100));
    rig.editor.ChooseMode(3);
    rig.editor.SetSetName(QStringLiteral("Stage left"));

    ASSERT_TRUE(rig.editor.StoreSet(9));
    EXPECT_TRUE(rig.prompter.questions.isEmpty());  // a custom set is stored without asking
    // Image().ToBytes() is the editor's whole set, so slot 9 must match in every byte and not only
    // in the two edited rows.
    EXPECT_EQ(rig.module.CcSet(9), rig.editor.Image().ToBytes());
    // Function 1000 is entry 0, so its controller 7 is the first byte of the set.
    EXPECT_EQ(quint8(rig.module.CcSet(9)[0]), 7);
    // Entry 100's channel/mode byte sits kChannelModes bytes further on. The high nibble 3 is the
    // chosen mode. The low 1 is channel 2, which the other tests also store as 1.
    EXPECT_EQ(quint8(rig.module.CcSet(9)[CcSetImage::kChannelModes + 100]), 0x31);

    // The second editor starts from only the shipped function rows, so anything it shows after
    // RetrieveSet came from the module.
    CcSetEditor other(rig.link, rig.services);
    other.LoadFunctionRows(QStringLiteral(KJ65_EDITOR_FILES));
    ASSERT_TRUE(other.RetrieveSet(9));
    // Compares the two tables by their CSV lines, so a difference in any cell shows up as a
    // differing line.
    EXPECT_EQ(CcCsvLines(other.Table()), CcCsvLines(rig.editor.Table()));
    // Retrieving does not carry over the first editor's current row: the other editor ends on row
    // 1.
    EXPECT_EQ(other.CurrentRow(), 1);
}

TEST_P(CcSetFlowTest, TryOutPutsTheSetInUseWithoutStoringIt)
{
    // Taken first so the test can show that TryOut left slot 9 alone.
    const QByteArray stored = rig.module.CcSet(9);
    rig.Assign(1010, 3, 20);
    ASSERT_TRUE(rig.editor.TryOut());
    EXPECT_TRUE(rig.module.TempCcSetInUse());
    EXPECT_EQ(rig.module.TempCcSet(), rig.editor.Image().ToBytes());
    EXPECT_EQ(rig.module.CcSet(9), stored);
    // Logged matches substrings of the lines the link log appended during the test.
    EXPECT_TRUE(rig.Logged(QStringLiteral("# Send CC set to temp CC array")));
}

// Sets 8 and 3 are fixed sets, and storing to either asks first. Only set 8's question adds the
// TouchOSC warning.
TEST_P(CcSetFlowTest, FixedSetsAreOverwrittenOnlyAfterYes)
{
    const QByteArray set8 = rig.module.CcSet(8);
    // prompter.answer starts false, so the question is declined and StoreSet reports failure.
    EXPECT_FALSE(rig.editor.StoreSet(8));
    ASSERT_EQ(rig.prompter.questions.size(), 1);
    EXPECT_EQ(rig.prompter.questions[0], QStringLiteral("Do you really want to overwrite the fixed CC set #8? "
                                                        "WARNING: TouchOSC MIDI may no longer work!"));
    EXPECT_EQ(rig.module.CcSet(8), set8);
    // The send line for set 8 is logged even on a declined store. The unchanged bytes, not the
    // log, show that nothing was written.
    EXPECT_TRUE(rig.Logged(QStringLiteral("# Send CC Set 8")));

    // From here every question is accepted. Set 3 gets the plain question, without the warning.
    rig.prompter.answer = true;
    ASSERT_TRUE(rig.editor.StoreSet(3));
    EXPECT_EQ(rig.prompter.questions.last(), QStringLiteral("Do you really want to overwrite the fixed CC set #3?"));
    EXPECT_EQ(rig.module.CcSet(3), rig.editor.Image().ToBytes());
}

TEST_P(CcSetFlowTest, AFailedUploadNeitherActivatesNorStores)
{
    const QByteArray stored = rig.module.CcSet(9);
    rig.Assign(1000, 1, 7);
    // Each link gets its own fault: a NAK over MIDI, no reply at all over serial.
    rig.SetFault(GetParam() ? ModuleFault::nak : ModuleFault::silence);
    EXPECT_FALSE(rig.editor.StoreSet(9));
    EXPECT_FALSE(rig.editor.TryOut());
    // Cleared before the checks, so the fault touches only the two uploads.
    rig.SetFault(ModuleFault::none);
    EXPECT_EQ(rig.module.CcSet(9), stored);
    EXPECT_FALSE(rig.module.TempCcSetInUse());
    EXPECT_TRUE(rig.Logged(QStringLiteral("# ERROR: Block transfer failed!")));
    // The busy flag is released on the failure path too. Otherwise every later action would be
    // refused, as NothingTalksToTheModuleWhileBusy shows.
    EXPECT_FALSE(rig.services.IsBusy());
}

TEST_P(CcSetFlowTest, AFailedRetrieveKeepsTheTable)
{
    rig.Assign(1000, 1, 7);
    const QStringList before = CcCsvLines(rig.editor.Table());
    // Silence is used on both links here, so retrieval fails by timing out.
    rig.SetFault(ModuleFault::silence);
    EXPECT_FALSE(rig.editor.RetrieveSet(2));
    EXPECT_EQ(CcCsvLines(rig.editor.Table()), before);
    EXPECT_TRUE(rig.Logged(QStringLiteral("### ERROR: CC set 2 could not be read")));
}

TEST_P(CcSetFlowTest, LearnTakesTheLastControlChangeTheModuleReceived)
{
    // The module records the message as the last one it received. PollMidiMonitor turns it into a
    // label and flags whether it is a control change.
    rig.module.NoteMidiMessage(QByteArray::fromHex("b00764"));
    std::optional<t_midi_seen> seen = rig.editor.PollMidiMonitor();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->label, QStringLiteral("MIDI received: $B0 07 64 (CC #7 Channel 1)"));
    EXPECT_TRUE(seen->controlChange);

    rig.editor.SetCurrentRow(rig.Row(1003));
    // Learn copies the last received CC's channel 1 and controller 7 into the current row,
    // function 1003.
    rig.editor.Learn();
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Channel, rig.Row(1003)), QStringLiteral("1"));
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Controller, rig.Row(1003)), QStringLiteral("7"));
    // Function 1003 is entry 3: its controller is at byte 3 and its channel/mode byte at
    // kChannelModes + 3, which is 0 here for channel 1.
    EXPECT_EQ(quint8(rig.module.TempCcSet()[3]), 7);  // the row went to the module at once
    EXPECT_EQ(quint8(rig.module.TempCcSet()[CcSetImage::kChannelModes + 3]), 0);
    // FindLearned finds the row that already holds the last received channel and controller.
    EXPECT_EQ(rig.editor.FindLearned(), rig.Row(1003));

    // A note-on replaces the last message. It is no control change, so Learned() turns false.
    rig.module.NoteMidiMessage(QByteArray::fromHex("903c40"));
    seen = rig.editor.PollMidiMonitor();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->label, QStringLiteral("MIDI received: $90 3C 40"));
    EXPECT_FALSE(seen->controlChange);
    EXPECT_FALSE(rig.editor.Learned());
}

TEST_P(CcSetFlowTest, NothingTalksToTheModuleWhileBusy)
{
    rig.module.NoteMidiMessage(QByteArray::fromHex("b00764"));
    const QByteArray stored = rig.module.CcSet(9);
    // Marks the services as busy, as another task holding the module would.
    rig.services.SetBusy(true);
    EXPECT_FALSE(rig.editor.PollMidiMonitor());
    // Activation while busy must not write kEditorActive; that is checked only after busy is
    // cleared.
    rig.editor.WindowActivated();
    EXPECT_FALSE(rig.editor.StoreSet(9));
    EXPECT_FALSE(rig.editor.TryOut());
    EXPECT_FALSE(rig.editor.RetrieveSet(9));
    // The ENTER inside Assign still edits the table while busy, but must not send the row.
    rig.Assign(1000, 1, 7);
    rig.services.SetBusy(false);
    EXPECT_EQ(rig.module.Value(CcSetEditor::kEditorActive), 0);
    EXPECT_EQ(rig.module.CcSet(9), stored);
    // Entry 0 of the temp array still equals set 0's byte, not controller 7, so nothing was sent
    // while busy.
    EXPECT_EQ(quint8(rig.module.TempCcSet()[0]), quint8(rig.module.CcSet(0)[0]));  // no row was sent
    // Once free, activation writes 255 to kEditorActive and closing writes 0 again.
    rig.editor.WindowActivated();
    EXPECT_EQ(rig.module.Value(CcSetEditor::kEditorActive), 255);
    rig.editor.WindowClosed();
    EXPECT_EQ(rig.module.Value(CcSetEditor::kEditorActive), 0);
}

// Bool() yields false and then true, giving one serial run and one MIDI run of every flow test.
INSTANTIATE_TEST_SUITE_P(Links, CcSetFlowTest, ::testing::Bool(), LinkName);

// ---- Without a module ---------------------------------------------------------------------------

class CcSetEditingTest : public ::testing::Test {
protected:
    // These tests check the table, the files and the editor's checks; the rig's MIDI link is still
    // connected.
    CcRig rig{true};
    // Runs the editor's periodic checks by hand, one per call, so delays counted in
    // kCheckDelayTicks pass without timers.
    void Tick(int times)
    {
        for (int i = 0; i < times; ++i)
            rig.editor.TickChecks();
    }
};

TEST_F(CcSetEditingTest, EnterResetsValuesTheListsCannotShow)
{
    // Each case gives the typed channel and controller and what the row must hold after ENTER. For
    // example, channel 4 becomes 0, controller 200 becomes 0, and 127 stays.
    struct Case {
        const char* channel;
        const char* controller;
        const char* channelAfter;
        const char* controllerAfter;
    } const cases[] = {
        {"3", "127", "3", "127"}, {"4", "7", "0", "7"}, {"-1", "7", "0", "7"},
        {"1", "200", "1", "0"},   {"x", "y", "x", "y"},  // not numbers read as 0: inside the ranges
    };
    const int row = rig.Row(1020);
    rig.editor.SetCurrentRow(row);
    // All cases reuse one row in order. Both cells are typed afresh each time, so a case does not
    // depend on the one before.
    for (const Case& c : cases) {
        rig.editor.SetCell(cc_col::Channel, row, QLatin1String(c.channel));
        rig.editor.SetCell(cc_col::Controller, row, QLatin1String(c.controller));
        rig.editor.EnterPressed();
        EXPECT_EQ(rig.editor.Table().Cell(cc_col::Channel, row), QLatin1String(c.channelAfter)) << c.channel;
        EXPECT_EQ(rig.editor.Table().Cell(cc_col::Controller, row), QLatin1String(c.controllerAfter)) << c.controller;
    }
    // ChooseChannel takes the list's path, which keeps 4 where typing it and pressing ENTER gives
    // 0.
    rig.editor.ChooseChannel(4);  // the list's "4 (Special)" stays
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Channel, row), QStringLiteral("4"));
}

TEST_F(CcSetEditingTest, DuplicatesAreAskedAboutAfterTheDelay)
{
    // Answering yes means that, once the duplicate question comes, the older row is cleared.
    rig.prompter.answer = true;
    rig.Assign(1690, 1, 7);  // at or below the row 1680: never reported as the other row
    // A full delay after each Assign lets each check run on its own.
    Tick(CcSetEditor::kCheckDelayTicks);
    rig.Assign(1000, 1, 7);
    Tick(CcSetEditor::kCheckDelayTicks);
    // No question yet: the only other 1/7 row is 1690, which the check skips.
    EXPECT_TRUE(rig.prompter.questions.isEmpty());

    // A third row with 1/7. Now row 1000 is a duplicate the check does report.
    rig.Assign(1001, 1, 7);
    // One tick short of the delay, the check has not run yet.
    Tick(CcSetEditor::kCheckDelayTicks - 1);
    EXPECT_TRUE(rig.prompter.questions.isEmpty());
    Tick(1);
    ASSERT_EQ(rig.prompter.questions.size(), 1);
    EXPECT_EQ(rig.prompter.questions[0], QStringLiteral("Duplicate Channel/CC entry found in row #1000. Clear this old entry?"));
    // The yes clears row 1000 to 0/0, while row 1690 keeps its channel 1.
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Channel, rig.Row(1000)), QStringLiteral("0"));
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Controller, rig.Row(1000)), QStringLiteral("0"));
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Channel, rig.Row(1690)), QStringLiteral("1"));
    // -1 shows that no check is pending after the one that ran.
    EXPECT_EQ(rig.editor.Countdown(), -1);
}

TEST_F(CcSetEditingTest, SustainWarningAtOnceAndGoneAfterTheDelayedCheck)
{
    const int row = rig.Row(1050);
    rig.editor.SetCurrentRow(row);
    rig.editor.ChooseChannel(1);
    // Channel 1 with controller 64 raises the sustain warning at once, not after the delay.
    rig.editor.ChooseController(64);
    EXPECT_TRUE(rig.editor.WarningVisible());
    rig.editor.ChooseChannel(0);
    // Moving to channel 0 does not hide the warning until the delayed check looks at the row
    // again.
    EXPECT_TRUE(rig.editor.WarningVisible());
    Tick(CcSetEditor::kCheckDelayTicks);
    EXPECT_FALSE(rig.editor.WarningVisible());
}

TEST_F(CcSetEditingTest, OpeningACsvReplacesRowsOnlyWhenItHoldsATable)
{
    QTemporaryDir dir;
    int replaced = 0;
    // Counts tableReplaced signals, which only a successful open may emit.
    QObject::connect(&rig.editor, &CcSetEditor::tableReplaced, [&] { ++replaced; });
    // Controller 64 in row 1000 marks the state that the failed open must leave as it is.
    rig.Assign(1000, 1, 64);
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    // A Param line whose last field "One" becomes the set name, a "#" line that becomes the Go to
    // entry "Only", and function row 1200 in mode 1.
    ASSERT_TRUE(WriteTextLines(good, {"Param,x,x,x,x,x,x,\"One\"", "#,\"Only\",,,,,\"\"", "1200,\"f\",2,5,0,127,\"1\""}));
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    // A single line with no table, which OpenCsv must refuse.
    ASSERT_TRUE(WriteTextLines(bad, {"nothing,here"}));

    rig.prompter.file = bad;
    // One error box, no replacement, and row 1000 still holds its controller 64.
    EXPECT_FALSE(rig.editor.OpenCsv());
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(rig.prompter.errors.size(), 1);
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Controller, rig.Row(1000)), QStringLiteral("64"));

    rig.prompter.file = good;
    ASSERT_TRUE(rig.editor.OpenCsv());
    EXPECT_EQ(rig.prompter.dialogs.last(), QStringLiteral("Load CC Set File (.csv) to Table:"));
    EXPECT_EQ(replaced, 1);  // "Go to Entry..." follows the new rows
    EXPECT_EQ(rig.editor.GotoEntries(), (QList<QPair<QString, int>>{{QStringLiteral("Only"), 1}}));
    // After the open the current row is 2, the function row below the "Only" line.
    EXPECT_EQ(rig.editor.CurrentRow(), 2);
    EXPECT_EQ(rig.editor.Table().Cell(cc_col::Mode, 2), QStringLiteral("1  (Scale to min/max)"));
    EXPECT_EQ(rig.editor.Table().setName, QStringLiteral("One"));
    // The row that raised the sustain warning is gone, so the warning is off right after opening.
    EXPECT_FALSE(rig.editor.WarningVisible());

    // Rewrites the file with a short row. LoadCsvFile opens it without the file dialog.
    ASSERT_TRUE(WriteTextLines(good, {"Param", "1200,\"f\",2,5"}));
    ASSERT_TRUE(rig.editor.LoadCsvFile(good));
    EXPECT_EQ(rig.editor.CurrentRow(), 1);  // clamped to the one row there is
}

TEST_F(CcSetEditingTest, ASaveWarnsOfEveryCellTheFileCannotHold)
{
    QTemporaryDir dir;
    rig.editor.SetSetName(QStringLiteral("Zug\u0151r"));
    rig.prompter.file = dir.filePath(QStringLiteral("set.csv"));
    ASSERT_TRUE(rig.editor.SaveCsv());
    EXPECT_TRUE(rig.Logged(QStringLiteral(
        "### WARNING: Set name: \"Zug\u0151r\" saved as \"Zug?r\" (the file's code page lacks a character)")));
}

TEST_F(CcSetEditingTest, SavedFilesOpenAsTheSameSet)
{
    QTemporaryDir dir;
    rig.Assign(1000, 1, 7);
    rig.editor.SetSetName(QStringLiteral("Files"));
    rig.prompter.file = dir.filePath(QStringLiteral("set.csv"));
    ASSERT_TRUE(rig.editor.SaveCsv());
    // The ASCII name fits the code page, so the CSV save logs no such warning.
    EXPECT_FALSE(rig.Logged(QStringLiteral("code page lacks")));
    rig.prompter.file = dir.filePath(QStringLiteral("set.dat"));
    ASSERT_TRUE(rig.editor.SaveDat());
    // The DAT save logs its value count, which equals the table's row count.
    EXPECT_TRUE(rig.Logged(QStringLiteral("# %1 values written.").arg(rig.editor.Table().RowCount())));
    const QStringList saved = CcCsvLines(rig.editor.Table());

    // An existing file is replaced only after OK.
    rig.prompter.answer = false;
    // set.dat now exists and the answer is no, so saving over it is refused and the file keeps the
    // saved set.
    rig.editor.ClearTable();
    EXPECT_FALSE(rig.editor.SaveDat());
    // prompter.file still names set.dat, so this opens the file written above.
    ASSERT_TRUE(rig.editor.OpenDat());
    EXPECT_EQ(CcCsvLines(rig.editor.Table()), saved);
    rig.editor.ClearTable();
    rig.prompter.file = dir.filePath(QStringLiteral("set.csv"));
    ASSERT_TRUE(rig.editor.OpenCsv());
    EXPECT_EQ(CcCsvLines(rig.editor.Table()), saved);
}

// Every hostile file through "Open CSV Table" and "Open DAT Binary", as the window opens them:
// each is refused with an error box naming it, or (the CSV files with bad rows) opened with one
// warning naming every bad row; the table, the image and the module stay as they were.
TEST_F(CcSetEditingTest, HostileFilesLeaveTheSetAndTheModuleAsTheyWere)
{
    rig.Assign(1000, 1, 7);
    rig.editor.SetSetName(QStringLiteral("Working"));
    // Not const: each bad-row CSV that opens becomes the new state the following files must keep.
    QStringList table = CcCsvLines(rig.editor.Table());
    QByteArray image = rig.editor.Image().ToBytes();
    const QByteArray temp = rig.module.TempCcSet();
    const QByteArray custom = rig.module.CcSet(9);
    int replaced = 0;
    QObject::connect(&rig.editor, &CcSetEditor::tableReplaced, [&] { ++replaced; });

    for (const HostileFile& f : BadCcFiles()) {
        SCOPED_TRACE(f.name.toStdString());
        // Files ending in .csv are the ones with bad rows, which the CSV opener may still open
        // with a warning.
        const bool badRows = f.name.endsWith(QLatin1String(".csv"));
        // Every file goes through both openers, whatever its extension.
        for (bool csv : {true, false}) {
            // Cleared for each attempt, so the size checks count only this attempt's boxes.
            rig.prompter.errors.clear();
            rig.prompter.warnings.clear();
            rig.prompter.file = f.path;
            const bool opened = csv ? rig.editor.OpenCsv() : rig.editor.OpenDat();
            // Only a .csv file through the CSV opener may open. It must give one warning starting
            // with its path, and every load problem must also be in the log.
            if (opened) {
                ASSERT_TRUE(csv && badRows) << "opened as " << (csv ? "CSV" : "DAT");
                ASSERT_EQ(rig.prompter.warnings.size(), 1);
                EXPECT_TRUE(rig.prompter.warnings[0].startsWith(f.path)) << rig.prompter.warnings[0].toStdString();
                EXPECT_FALSE(rig.editor.LoadProblems().isEmpty());
                for (const QString& p : rig.editor.LoadProblems())
                    EXPECT_TRUE(rig.Logged(p)) << p.toStdString();
                table = CcCsvLines(rig.editor.Table());  // the set the next file must leave alone
                image = rig.editor.Image().ToBytes();
                // Restarts the count so the refusals after this open are checked from zero.
                replaced = 0;
                continue;
            }
            // A refusal gives exactly one error naming the file and leaves the table, the image
            // and the signal count unchanged.
            ASSERT_EQ(rig.prompter.errors.size(), 1);
            EXPECT_TRUE(rig.prompter.errors[0].startsWith(f.path)) << rig.prompter.errors[0].toStdString();
            EXPECT_EQ(CcCsvLines(rig.editor.Table()), table);
            EXPECT_EQ(rig.editor.Image().ToBytes(), image);
            EXPECT_EQ(replaced, 0);
        }
    }
    // No file sent anything: the temp array and slot 9 are as before, and no send line was logged.
    EXPECT_EQ(rig.module.TempCcSet(), temp);
    EXPECT_EQ(rig.module.CcSet(9), custom);
    EXPECT_FALSE(rig.Logged(QStringLiteral("# Send CC set")));
}

TEST_F(CcSetEditingTest, TheShippedFunctionRowsOpenWithoutAWarning)
{
    // KJ65_EDITOR_FILES is a string literal, joined to the file name by literal concatenation.
    ASSERT_TRUE(rig.editor.LoadCsvFile(QStringLiteral(KJ65_EDITOR_FILES "/KJ65_CustomCCfunction.csv")));
    EXPECT_TRUE(rig.editor.LoadProblems().isEmpty());
    EXPECT_TRUE(rig.prompter.warnings.isEmpty());
    EXPECT_TRUE(rig.prompter.errors.isEmpty());
}

// A set the table cannot show whole (bit 7 of a channel/mode byte, controller 200) opens with a
// warning; "Store" then sends what the table holds, which the warning said.
TEST_F(CcSetEditingTest, ADatTheTableCannotShowWholeIsReported)
{
    QTemporaryDir dir;
    CcSetImage set;
    // Starts from the reset image, so only the four bytes set below differ from it.
    ResetCcImage(set);
    set.bytes[0] = 7;
    // Entry 0's channel/mode byte 0x85 has bit 7 set, which the table cannot show.
    set.bytes[CcSetImage::kChannelModes] = 0x85;
    // Entry 1 gets controller 200, which the table cannot show either, with a plain channel/mode
    // byte.
    set.bytes[1] = 200;
    set.bytes[CcSetImage::kChannelModes + 1] = 0x00;
    const QString path = dir.filePath(QStringLiteral("odd.dat"));
    ASSERT_TRUE(SaveCcDat(path, set));
    rig.prompter.file = path;
    ASSERT_TRUE(rig.editor.OpenDat());
    ASSERT_EQ(rig.prompter.warnings.size(), 1);
    EXPECT_TRUE(rig.prompter.warnings[0].contains(QStringLiteral("channel/mode byte 0x85 has bit 7 set")))
        << rig.prompter.warnings[0].toStdString();
    // One problem for each of the two odd entries.
    EXPECT_EQ(rig.editor.LoadProblems().size(), 2);
    // The image keeps the file's bytes exactly, odd ones included.
    EXPECT_EQ(rig.editor.Image().ToBytes(), set.ToBytes());
}

}  // namespace
}  // namespace kj65::test
