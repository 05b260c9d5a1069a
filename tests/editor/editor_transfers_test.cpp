// The four transfers against the in-process virtual module, over the serial cable and over MIDI:
// what reaches the table and the module, the log's counts, and a module that does not answer.
#include "editor/editor_flows.h"
#include "editor_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

// Fixture run over both link kinds, with the recording view, panel and prompter attached so the
// tests can check labels, busy changes and questions.
class EditorTransfersOverLink : public ::testing::TestWithParam<RigKind> {
protected:
    void SetUp() override
    {
        rig = MakeRig(GetParam());
        ASSERT_TRUE(rig->link.IsConnected()) << rig->LogLines().join('\n').toStdString();
        model.table = TestTable();
        transfers = std::make_unique<EditorTransfers>(rig->link, model);
        transfers->SetView(&view);
        transfers->SetPanel(&panel);
        transfers->SetPrompter(&prompter);
        transfers->InstallHooks();
        // Remembered after connecting, so Log() returns only this test's lines; the silence test
        // moves it forward to look at one transfer at a time.
        logStart = int(rig->LogLines().size());
    }
    // The lines logged since the rig was connected.
    QStringList Log() { return rig->LogLines().mid(logStart); }
    // Cell text by table row index, unlike the flows fixture's lookup by number.
    QString Cell(int row) const { return model.table.Cell(desc_col::Value, row); }
    // A transfer counts as done when no error line was logged and "# Done!" was.
    void ExpectDone()
    {
        const QStringList lines = Log();
        EXPECT_TRUE(lines.filter("### ERROR").isEmpty()) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains("# Done!")) << lines.join('\n').toStdString();
    }
    // The transfer's summary line, then its error line, and no "# Done!".
    void ExpectFailed(const t_transfer_result& r, const QString& summary, const QString& name)
    {
        const QStringList lines = Log();
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(lines.contains("# Done!")) << lines.join('\n').toStdString();
        // The error line must come straight after the summary and name the transfer; the bounds
        // check stops the index from running past the log.
        const qsizetype at = lines.indexOf(summary);
        ASSERT_GE(at, 0) << lines.join('\n').toStdString();
        ASSERT_LT(at + 1, lines.size());
        EXPECT_TRUE(lines[at + 1].startsWith("### ERROR: " + name)) << lines[at + 1].toStdString();
    }

    // Declared before the transfers, which hold pointers to view, panel and prompter, so these
    // outlive it; the rig is destroyed last.
    std::unique_ptr<ModuleRig> rig;
    EditorModel model;
    EditorRecordingView view;
    RecordingPanel panel;
    EditorAnswers prompter;
    std::unique_ptr<EditorTransfers> transfers;
    int logStart = 0;
};

TEST_P(EditorTransfersOverLink, GetAllValuesReadsTheEditPageAsOneBlock)
{
    // Firmware newer than 5.53 lets the edit page be read as one block.
    ASSERT_GT(rig->link.BoardInfo.FirmwareVersion, 5.53);
    rig->module.SetValue(1000, 5);
    rig->module.SetValue(1002, 1);
    rig->module.SetValue(1600, 77);
    rig->module.SetValue(1601, 200);
    rig->module.SetValue(1409, 3);
    const t_transfer_result r = transfers->GetAllValues();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // 531 is the block plus 3 values from #1600 and 16 system inits, which leaves 512 for the
    // block from #1000.
    EXPECT_EQ(r.values, 531);
    EXPECT_EQ(Cell(2), "5");
    // A Button row shows 255; the 200 at #1601 is clamped to the row's 127.
    EXPECT_EQ(Cell(4), "255");  // Button
    EXPECT_EQ(Cell(10), "77");
    EXPECT_EQ(Cell(11), "127");  // row maximum
    EXPECT_EQ(rig->ctx.mirror.Get(1000), 5);
    EXPECT_EQ(panel.shown.value(1000), 5);
    EXPECT_EQ(view.labels[EditorLabel::LabelVibratoActive], "Active: 3");
    // After the read the first data row is selected and its group made, with the commands on since
    // the link is up.
    EXPECT_EQ(transfers->CurrentRow(), 2);
    EXPECT_EQ(view.labels[EditorLabel::LabelGroupRange], "Group: 1000 to 1003");
    EXPECT_TRUE(view.groupCommands);
    // Busy exactly once, on then off.
    EXPECT_EQ(view.busyChanges, QList<bool>({true, false}));
    const QStringList lines = Log();
    for (const char* line : {"# Receiving values...", "# Receive values from #1000 as mem block",
                             "# Receive 3 values from #1600", "# Receive 16 system init values from #1496",
                             "# 531 values received from KJ6.5"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_TRUE(lines.filter("from #1496 as").isEmpty());
    // The 1496..1497 section already lies inside the block below 1512, so it is not read again;
    // only the 16 inits are.
    EXPECT_TRUE(lines.filter("Receive 2 values").isEmpty());  // the inits' section lies below 1512
    ExpectDone();
    EXPECT_TRUE(transfers->ValuesKnown());
}

TEST_P(EditorTransfersOverLink, OldFirmwareGetsTheEditPageInFourBlocks)
{
    // Exactly 5.53 counts as old firmware.
    rig->link.BoardInfo.FirmwareVersion = 5.53;
    rig->module.SetValue(1001, 6);
    rig->module.SetValue(1600, 12);
    const t_transfer_result r = transfers->GetAllValues();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Three blocks of 128 and one of 120 give 504 values, 1000..1503, then 3 and 16 more.
    EXPECT_EQ(r.values, 504 + 3 + 16);  // the four blocks end at 1503; the inits come after
    EXPECT_EQ(Cell(3), "6");
    EXPECT_EQ(Cell(10), "12");
    const QStringList lines = Log();
    for (const char* line : {"# Receive 128 drawbar/pot values from #1000", "# Receive 128 tab/switch values from #1128",
                             "# Receive 128 values from #1256", "# Receive 120 values from #1384"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_FALSE(lines.contains("# Receive values from #1000 as mem block"));
    ExpectDone();
}

TEST_P(EditorTransfersOverLink, GroupsGoBothWays)
{
    rig->module.SetValue(1600, 33);
    rig->module.SetValue(1602, 44);
    // Row 11 lies in the 1600..1602 section; all three are read.
    transfers->SetCurrentRow(11);
    t_transfer_result r = transfers->GetGroupValues();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.values, 3);
    EXPECT_EQ(Cell(10), "33");
    EXPECT_EQ(Cell(12), "44");
    EXPECT_TRUE(Log().contains("# Receive Param Group from 1600 to 1602"));
    EXPECT_TRUE(Log().contains("# 3 values received from KJ6.5"));

    transfers->SetCurrentRow(3);  // 1000..1003 with the cells 8, 3, 1, 2
    // The cells 8, 3, 1 and 2 become 8, 4, 1 and 2 through SetRowValue, and the store must send
    // exactly these.
    model.table.SetRowValue(3, 4);
    r = transfers->StoreGroupValues();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.values, 4);
    EXPECT_EQ(rig->module.Value(1000), 8);
    EXPECT_EQ(rig->module.Value(1001), 4);
    // The store sends the cell's text 1, not the 255 a received Button value would show.
    EXPECT_EQ(rig->module.Value(1002), 1);  // the cell's text, not the Button's 255
    EXPECT_EQ(rig->module.Value(1003), 2);
    EXPECT_TRUE(Log().contains("# 4 values sent to KJ6.5"));
    ExpectDone();

    const int before = int(Log().size());
    // On a header row the read sends nothing and logs exactly one line.
    transfers->SetCurrentRow(6);  // a header row
    r = transfers->GetGroupValues();
    EXPECT_EQ(r.values, 0);
    EXPECT_EQ(Log().mid(before), QStringList({"# No group selected"}));
}

// As the shipped table begins: rows that recall a preset and voices above the first header.
TEST_P(EditorTransfersOverLink, AGroupOfRecallRowsIsStoredOnlyAfterAsking)
{
    // Rows: 1 #1267, 2 #1268, 3 #1269, all above the first header, at row 4; then #1000 and #1001
    // below it.
    model.table = TableOf({"T", "1267,Gating,0,\"Temp Values\",4,None", "1268,Preset,0,\"Preset Number\",99,None",
                           "1269,\"Upper voice\",0,temp_value,39,None", "#,Upper,,\"Upper DB\"",
                           "1000,a,5,voice_valid_upper,127,Track", "1001,b,6,voice_valid_upper,127,Track"});
    rig->module.SetValue(1268, 7);
    ASSERT_TRUE(transfers->GetAllValues().ok);
    // What the program selects on its own is no group: the header below the recall rows.
    EXPECT_EQ(transfers->CurrentRow(), 4);
    EXPECT_EQ(view.selected.last(), 4);
    EXPECT_FALSE(transfers->HasGroup());
    EXPECT_FALSE(view.groupCommands);

    rig->module.Trace().Clear();
    // Row 2 picks the group of rows 1..3 above the header; row 2 is set to 3.
    transfers->SetCurrentRow(2);
    model.table.SetRowValue(2, 3);
    prompter.answer = false;
    t_transfer_result r = transfers->StoreGroupValues();
    EXPECT_FALSE(r.ok);
    // Refused: not a single line reaches the module, and 1268 keeps the 7 read earlier.
    EXPECT_TRUE(rig->module.Trace().Lines().isEmpty()) << rig->module.Trace().Lines().join('\n').toStdString();
    EXPECT_EQ(rig->module.Value(1268), 7);
    ASSERT_EQ(prompter.questions.size(), 1);
    const QString& question = prompter.questions[0];
    // The one question names both recall rows with the values they would send; the gating row
    // #1267 is not among them.
    EXPECT_TRUE(question.contains("1268=3 recalls the preset of the value's number")) << question.toStdString();
    EXPECT_TRUE(question.contains("1269=0 recalls the upper, lower or pedal voice")) << question.toStdString();
    EXPECT_FALSE(question.contains("1267=")) << question.toStdString();
    EXPECT_TRUE(Log().contains("# Store Group Values cancelled"));

    prompter.answer = true;
    // Answered yes, the same group goes out, three values.
    r = transfers->StoreGroupValues();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.values, 3);
    EXPECT_EQ(rig->module.Value(1268), 3);

    // A group of plain values is stored without a question.
    transfers->SetCurrentRow(6);
    EXPECT_TRUE(transfers->StoreGroupValues().ok);
    // The group of plain rows asks nothing, so the count stays at the two questions from above.
    EXPECT_EQ(prompter.questions.size(), 2);
}

// A cell outside the row's range (an old file, a refused INI line) is not sent with the group.
TEST_P(EditorTransfersOverLink, AGroupStoreSendsOnlyValuesTheRowsTake)
{
    transfers->SetCurrentRow(3);  // 1000..1003, maximum 8 on 1000 and 1001
    // Row 2's cell is set past its maximum 8 directly in the grid.
    model.table.cells.rows[2][desc_col::Value] = QStringLiteral("300");
    rig->module.Trace().Clear();
    const t_transfer_result r = transfers->StoreGroupValues();
    // The other three values of the group still go out; the warning gives the row and the refused
    // text.
    EXPECT_EQ(r.values, 3);
    EXPECT_FALSE(rig->module.Trace().Sets().contains("1000=300"));
    EXPECT_TRUE(Log().contains("### WARNING: Row 2 not sent: \"1000=300\": 300 is outside 0..8")) << Log().join('\n').toStdString();
}

TEST_P(EditorTransfersOverLink, StoreAllValuesSendsTheMirrorAfterAsking)
{
    // The store sends the mirror, not the cells; only three numbers are set, so the rest go out as
    // 0.
    rig->ctx.mirror.Set(1000, 7);
    rig->ctx.mirror.Set(1497, 2);
    rig->ctx.mirror.Set(1600, 50);
    // No values were read yet, so the store asks first; refused, nothing is sent or logged as
    // sending.
    prompter.answer = false;
    t_transfer_result r = transfers->StoreAllValues();
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_NE(rig->module.Value(1000), 7);
    EXPECT_FALSE(Log().contains("# Sending values..."));

    prompter.answer = true;
    r = transfers->StoreAllValues();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Blocks of 4 from #1000, 2 from #1496 and 3 from #1600 give 9 values.
    EXPECT_EQ(r.values, 9);
    EXPECT_EQ(rig->module.Value(1000), 7);
    EXPECT_EQ(rig->module.Value(1001), 0);
    EXPECT_EQ(rig->module.Value(1497), 2);
    EXPECT_EQ(rig->module.Value(1600), 50);
    const QStringList lines = Log();
    for (const char* line : {"# Sending values...", "# Send 4 values from #1000", "# Send 2 values from #1496",
                             "# Send 3 values from #1600", "# 9 values sent to KJ6.5"})
        EXPECT_TRUE(lines.contains(line)) << line;
    ExpectDone();
}

// The table read at start-up is not checked: a section that recalls a preset is still not sent.
TEST_P(EditorTransfersOverLink, StoreAllValuesLeavesOutSectionsTheModuleActsOn)
{
    // Rows with only three columns, as an unchecked file may have; the Live section still contains
    // the preset row #1268.
    model.table = TableOf({"T", "#,Live", "1267,Gating,0", "1268,Preset,0", "#,Upper", "1000,a,5", "1001,b,6"});
    const int preset = rig->module.Value(1268);
    // The mirror disagrees with the module at 1268 so that sending it would show; the module keeps
    // its preset.
    rig->ctx.mirror.Set(1268, quint8(preset + 1));
    rig->ctx.mirror.Set(1000, 7);
    prompter.answer = true;
    const t_transfer_result r = transfers->StoreAllValues();
    // Only #1000 and #1001 are sent; the two-value Live section from #1267 is left out with a
    // warning.
    EXPECT_EQ(r.values, 2);
    EXPECT_EQ(rig->module.Value(1268), preset);
    EXPECT_EQ(rig->module.Value(1000), 7);
    EXPECT_TRUE(Log().contains("### WARNING: 2 values from #1267 not sent: writing 1268 recalls the preset of the "
                               "value's number"))
        << Log().join('\n').toStdString();
}

TEST_P(EditorTransfersOverLink, NoQuestionOnceTheValuesWereRead)
{
    // Once a full read succeeded the values are known, and the table store no longer asks.
    ASSERT_TRUE(transfers->GetAllValues().ok);
    const t_transfer_result r = transfers->StoreAllValues();
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(prompter.questions.isEmpty());
}

TEST_P(EditorTransfersOverLink, SilentModuleEndsEachTransferWithAnError)
{
    // The module answers nothing for the rest of the test.
    rig->SetFault(ModuleFault::silence);
    t_transfer_result r = transfers->GetAllValues();
    ExpectFailed(r, "# 0 values received from KJ6.5", "Get All Values");
    // A failed read leaves the values unknown, and the busy state still ends off.
    EXPECT_FALSE(transfers->ValuesKnown());
    EXPECT_EQ(view.busyChanges.last(), false);

    transfers->SetCurrentRow(2);
    // Moved before each transfer so ExpectFailed looks only at that transfer's lines.
    logStart = int(rig->LogLines().size());
    r = transfers->GetGroupValues();
    ExpectFailed(r, "# 0 values received from KJ6.5", "Get Group Values");

    logStart = int(rig->LogLines().size());
    r = transfers->StoreGroupValues();
    ExpectFailed(r, "# 0 values sent to KJ6.5", "Store Group Values");

    logStart = int(rig->LogLines().size());
    // The answer yes gets the table store past its question, so it fails on the link and not on
    // the prompt.
    prompter.answer = true;
    r = transfers->StoreAllValues();
    ExpectFailed(r, "# 0 values sent to KJ6.5", "Store all Values");
    // The table store logs no send block at all; it stops at the first unanswered step.
    EXPECT_TRUE(Log().filter("# Send ").isEmpty());  // nothing after the first silence
}

TEST_P(EditorTransfersOverLink, ModuleErrorsAreReportedAndTheTransferGoesOn)
{
    // The module refuses commands; the table store's first failure is its "WEN=1", recorded in the
    // result's error.
    rig->SetFault(ModuleFault::err);
    rig->ctx.mirror.Set(1600, 61);
    prompter.answer = true;
    const t_transfer_result r = transfers->StoreAllValues();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Store all Values: WEN=1 failed")) << r.error.toStdString();
    // The refused "WEN=1" did not stop the later blocks, which are no command lines. (Whether
    // the module takes the system inits without it is its own business.)
    EXPECT_EQ(rig->module.Value(1600), 61);
    EXPECT_GE(r.values, 7);
    ExpectFailed(r, QStringLiteral("# %1 values sent to KJ6.5").arg(r.values), "Store all Values");

    // The group store gets nothing through: 0 values and an error.
    transfers->SetCurrentRow(3);
    logStart = int(rig->LogLines().size());
    const t_transfer_result group = transfers->StoreGroupValues();
    EXPECT_EQ(group.values, 0);
    ExpectFailed(group, "# 0 values sent to KJ6.5", "Store Group Values");
}

// Every way out of an operation, the early ones included, leaves the editor idle.
TEST_P(EditorTransfersOverLink, EveryWayOutLeavesTheEditorIdle)
{
    // Flows and transfers share the view and prompter; every question is answered no.
    EditorFlows flows(rig->link, model, *transfers);
    flows.SetView(&view);
    flows.SetPrompter(&prompter);
    prompter.answer = false;
    const QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void()> run;
        // The cases run in order and change shared state: case two replaces the table and case
        // five closes the link for the cases after it.
        bool busy;  // whether the view was made busy at all
    } const cases[] = {
        {"a group read on a header row", [&] { transfers->SetCurrentRow(6); transfers->GetGroupValues(); }, true},
        {"a group store of recall rows answered no",
         [&] {
             model.table = TableOf({"T", "#,Presets", "1268,Preset,0,\"Preset Number\",99,None",
                                    "1269,\"Upper voice\",0,temp_value,39,None"});
             transfers->SetCurrentRow(2);
             transfers->StoreGroupValues();
         },
         true},
        {"a table store answered no", [&] { transfers->StoreAllValues(); }, false},
        {"an INI file that is not there", [&] { transfers->LoadIniValues(dir.filePath("none.ini")); }, false},
        {"a group store without a link",
         [&] {
             rig->link.Disconnect();
             transfers->SetCurrentRow(2);
             transfers->StoreGroupValues();
         },
         true},
        {"a connect whose board information is not read",
         [&] { EXPECT_EQ(flows.Connect(true, [] { return false; }), t_connect_outcome::no_board_info); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.busyChanges.clear();
        c.run();
        // Whatever the way out, the busy depth returns to 0.
        EXPECT_EQ(view.busyDepth, 0);
        // The table store and the missing INI file leave before becoming busy at all, as does none
        // of the others.
        EXPECT_EQ(!view.busyChanges.isEmpty(), c.busy);
    }
    // Two questions in all: the recall group store and the table store.
    EXPECT_EQ(prompter.questions.size(), 2) << prompter.questions.join('\n').toStdString();
}

// Names the instances "Serial" and "Midi" in the test output.
INSTANTIATE_TEST_SUITE_P(Links, EditorTransfersOverLink, ::testing::Values(RigKind::serial, RigKind::midi),
                         [](const auto& info) { return info.param == RigKind::serial ? "Serial" : "Midi"; });

// A link that never connected; the log is collected through the signal, since no rig is there to
// keep it.
TEST(EditorTransfersWithoutLink, EveryTransferSaysTheLinkIsClosed)
{
    LinkContext ctx;
    QStringList log;
    QObject::connect(&ctx.log, &LinkLog::linesAppended, [&log](const QStringList& l) { log += l; });
    Link link(ctx);
    EditorModel model;
    model.table = TestTable();
    EditorTransfers transfers(link, model);
    EditorAnswers prompter;
    prompter.answer = true;
    transfers.SetPrompter(&prompter);

    using Transfer = t_transfer_result (EditorTransfers::*)();
    for (Transfer t : {&EditorTransfers::GetAllValues, &EditorTransfers::GetGroupValues,
                       &EditorTransfers::StoreGroupValues, &EditorTransfers::StoreAllValues}) {
        // Row 2 has the 1000..1003 group, so the group transfers fail on the closed link and not
        // for lack of a group.
        transfers.SetCurrentRow(2);
        log.clear();
        const t_transfer_result r = (transfers.*t)();
        // Lets pending events run before the log is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.values, 0);
        EXPECT_FALSE(log.contains("# Done!")) << log.join('\n').toStdString();
        // Each transfer logs exactly one error and no "# Done!".
        EXPECT_EQ(log.filter("### ERROR: ").size(), 1) << log.join('\n').toStdString();
    }
}

}  // namespace
