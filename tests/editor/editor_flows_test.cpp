// The editor window's flows in the core: sends that wait for one another, ENTER's checks, rows
// changed here, reads that show every value they read, and the navigation lookups.
#include "editor/editor_flows.h"
#include "editor_fixture.h"

#include <QCoreApplication>

namespace kj65::test {
namespace {

// Fixture run once per link kind (see the instantiation below), so every test in it must pass over
// both the serial cable and MIDI.
class EditorFlowsOverLink : public ::testing::TestWithParam<RigKind> {
protected:
    void SetUp() override
    {
        // Each test gets a fresh rig; the assertion stops the test at once if the link did not
        // come up, since every check below needs the module.
        rig = MakeRig(GetParam());
        ASSERT_TRUE(rig->link.IsConnected());
        model.table = TestTable();
        // The transfers are built before the flows because the flows take a reference to them;
        // InstallHooks is called here so the reads and stores report into the model as in the
        // editor.
        transfers = std::make_unique<EditorTransfers>(rig->link, model);
        transfers->InstallHooks();
        flows = std::make_unique<EditorFlows>(rig->link, model, *transfers);
        // Clearing the trace drops whatever connecting sent, so a test's Sets() holds only its own
        // writes.
        rig->module.Trace().Clear();
    }
    // Assumes the number has a row in TestTable; every number used here does.
    int RowOf(ParamNumber n) const { return *RowOfParam(model.table, n); }
    // The text of the Value column, which is what the user sees, not the row's stored integer.
    QString Cell(ParamNumber n) const { return model.table.Cell(desc_col::Value, RowOf(n)); }

    // Declared in this order so that destruction runs in reverse: the flows go first, then the
    // transfers, then the model they refer to, and the rig with its link last.
    std::unique_ptr<ModuleRig> rig;
    EditorModel model;
    std::unique_ptr<EditorTransfers> transfers;
    std::unique_ptr<EditorFlows> flows;
};

// The description file says 8 for 1000 and 9 for 1601; the module holds 0, as ShownValues does.
TEST_P(EditorFlowsOverLink, ReadsShowEveryValueTheyRead)
{
    // Before any read the cells hold the description file's defaults; these two asserts pin the
    // starting point the later checks depend on.
    ASSERT_EQ(Cell(1000), "8");
    ASSERT_EQ(Cell(1601), "9");
    ASSERT_TRUE(transfers->GetAllValues().ok);
    // After the full read both cells show the module's 0 even though 0 is also what ShownValues
    // already held, so a read rewrites the cell instead of skipping "unchanged" values.
    EXPECT_EQ(Cell(1000), "0");
    EXPECT_EQ(Cell(1601), "0");
    EXPECT_EQ(Cell(1600), "120");  // the module's own value

    // SetRowValue changes only the cell, sending nothing, so the cell (55) and ShownValues (0) now
    // disagree.
    model.table.SetRowValue(RowOf(1601), 55);  // as an INI file leaves it
    // Selecting the row picks the group around 1601 for the group read that follows.
    transfers->SetCurrentRow(RowOf(1601));
    ASSERT_TRUE(transfers->GetGroupValues().ok);
    // The group read puts 0 back over the 55 although the module's value matches ShownValues,
    // which is the case a skip-if-equal read would miss.
    EXPECT_EQ(Cell(1601), "0");
}

TEST_P(EditorFlowsOverLink, ChangedRowsAreMarkedUntilStoredOrReadBack)
{
    const int row = RowOf(1601);
    // The first call sends and returns true; the identical second call returns false because 40 is
    // already shown, and the trace proves only one set went out.
    EXPECT_TRUE(flows->SetValueFromEditor(row, 40));
    EXPECT_FALSE(flows->SetValueFromEditor(row, 40));  // shown already: not sent again
    EXPECT_EQ(rig->module.Trace().Sets(), QList<QByteArray>({"1601=40"}));
    EXPECT_EQ(rig->module.Value(1601), 40);
    // Only the edited row is marked; 1000 in the same group stays unmarked.
    EXPECT_TRUE(flows->IsChanged(row));
    EXPECT_FALSE(flows->IsChanged(RowOf(1000)));

    transfers->SetCurrentRow(row);
    // Storing the group that holds the row clears its mark.
    ASSERT_TRUE(transfers->StoreGroupValues().ok);
    EXPECT_FALSE(flows->IsChanged(row));

    flows->SetValueFromEditor(row, 41);
    // A full read also clears marks; the cell then shows 41 because SetValueFromEditor had already
    // written 41 to the module.
    ASSERT_TRUE(transfers->GetAllValues().ok);
    EXPECT_FALSE(flows->AnyChanged());
    EXPECT_EQ(Cell(1601), "41");

    // "Open Table" reads every value back, too, whether a file was chosen or not.
    flows->SetValueFromEditor(row, 42);
    ASSERT_TRUE(flows->IsChanged(row));
    // The mark set just above must be gone after OpenTable, because it reads every value back.
    transfers->OpenTable();
    EXPECT_FALSE(flows->AnyChanged());
}

// Serial and MIDI rigs; each test above runs once for each.
INSTANTIATE_TEST_SUITE_P(Links, EditorFlowsOverLink, ::testing::Values(RigKind::serial, RigKind::midi));

// Over MIDI a send waits in the event loop, where the next slider positions arrive: they are
// sent after it, only the latest, and the module, the mirror and ShownValues end with it.
TEST(EditorFlowsWaiting, ValueChosenDuringASendIsSentAfterItTheLatestWins)
{
    // MIDI only, because over serial a send does not wait in the event loop and the reentrant case
    // below cannot happen.
    MidiRig rig;
    ASSERT_TRUE(rig.link.IsConnected());
    EditorModel model;
    model.table = TestTable();
    EditorTransfers transfers(rig.link, model);
    EditorFlows flows(rig.link, model, transfers);
    // Hooks are not installed here, so the checks below cover what SetValueFromEditor itself
    // writes to the module, the mirror, ShownValues and the cell.
    const int row = *RowOfParam(model.table, 1601);
    rig.module.Trace().Clear();

    // The first line the link logs while the send waits: the user moves on twice.
    rig.ctx.state.DebugMessages = true;
    // Guard so the handler acts only once; the later sends log lines too and would otherwise
    // re-enter it without end.
    bool moved = false;
    QObject::connect(&rig.ctx.log, &LinkLog::linesAppended, [&] {
        if (moved)
            return;
        moved = true;
        // Both calls return true while the first send is still pending; IntendedValue already
        // reports 30, the latest choice.
        EXPECT_TRUE(flows.SetValueFromEditor(row, 20));
        EXPECT_TRUE(flows.SetValueFromEditor(row, 30));
        EXPECT_EQ(flows.IntendedValue(1601), 30);
    });
    // The send of 10 is the one the handler interrupts.
    EXPECT_TRUE(flows.SetValueFromEditor(row, 10));
    // Lets anything queued after the first send run before the checks.
    QCoreApplication::processEvents();
    ASSERT_TRUE(moved);
    // Exactly two sets: 10, then 30; the 20 chosen in between is dropped because 30 replaced it
    // before it went out.
    EXPECT_EQ(rig.module.Trace().Sets(), QList<QByteArray>({"1601=10", "1601=30"}));
    EXPECT_EQ(rig.module.Value(1601), 30);
    // All four places end at 30, so the value chosen last wins everywhere, not only in the module.
    EXPECT_EQ(model.shown.Get(1601), 30);
    EXPECT_EQ(rig.ctx.mirror.Get(1601), 30);
    EXPECT_EQ(model.table.Cell(desc_col::Value, row), "30");
}

// Rows by index: 0 title, 1 header, 2 #1000, 3 #12000, 4 #0, 5 #1001 whose value is "x". Rows 1,
// 3, 4 and 5 fail ENTER's checks for four different reasons: no number, a number of 10000 or more,
// number zero, and text that is no whole number.
TEST_F(EditorCoreTest, EnterNeedsAParameterNumberAndAWholeNumber)
{
    model.table = TableOf({"T", "#,Head,,,,,,", "1000,A,5,eep_a,,Track,,", "12000,Far,5,eep_b,,Track,,",
                           "0,Zero,5,eep_c,,,,", "1001,B,x,eep_d,,,,"});
    EditorFlows flows(link, model, transfers);
    for (int row : {1, 3, 4, 5})
        EXPECT_FALSE(flows.SendTypedValue(row)) << row;
    // One warning per refused row, four in all; the stream prints the log when the count is off.
    EXPECT_EQ(Log().filter("### WARNING: Nothing sent").size(), 4) << Log().join('\n').toStdString();
    // Rows of 10000 or more never reach ShownValues or the mirror.
    EXPECT_FALSE(flows.SetValueFromEditor(3, 9));
    // The refused edit leaves the cell at its file value 5.
    EXPECT_EQ(model.table.Cell(desc_col::Value, 3), "5");
    // EditableNumber gives no number for the high row and 1000 for the plain row, the same split
    // ENTER makes.
    EXPECT_FALSE(EditableNumber(model.table, 3));
    EXPECT_EQ(EditableNumber(model.table, 2), 1000);
}

// ENTER sends a value only when the row takes it: 0..maximum, -1 on a code list that has it.
TEST(EditorTypedValue, OutsideTheRowsRangeNothingIsSentAndTheCellShowsTheValueAgain)
{
    SerialRig rig;
    EditorModel model;
    // Row 2 has maximum 127; row 3 has none and takes 0..255; row 4 is a Button; rows 5 and 6 are
    // code rows whose lower bound depends on whether their list holds -1.
    model.table = TableOf({"T", "#,Head", "1000,Drawbar,44,eep_a,127,Track", "1001,Byte,44,eep_a,,Track",
                           "1002,Switch,0,eep_a,1,Button", "1003,Code,0,eep_a,,DropDownBtn",
                           "1004,Pot,0,eep_a,,DropDownADC"});
    // The button list holds -1 and the analog list does not, which is why -1 is taken on row 5 and
    // refused on row 6.
    model.ButtonAssignList.SetLines({"-1,Off", "0,\"Button 0\""});
    model.AnalogAssignList.SetLines({"0,\"Pot 0\""});
    EditorTransfers transfers(rig.link, model);
    EditorFlows flows(rig.link, model, transfers);
    struct Case {
        int row;
        QString typed;
        bool sent;
        QString warning;  // for a value not sent
    } const cases[] = {
        {2, "300", false, "### WARNING: Nothing sent: 300 is outside 0..127 for #1000"},
        {2, "128", false, "### WARNING: Nothing sent: 128 is outside 0..127 for #1000"},
        {2, "-1", false, "### WARNING: Nothing sent: -1 is outside 0..127 for #1000"},
        {3, "300", false, "### WARNING: Nothing sent: 300 is outside 0..255 for #1001"},
        {3, "-5", false, "### WARNING: Nothing sent: -5 is outside 0..255 for #1001"},
        {4, "256", false, "### WARNING: Nothing sent: 256 is outside 0..255 for #1002"},
        {5, "-2", false, "### WARNING: Nothing sent: -2 is outside -1..255 for #1003"},
        {6, "-1", false, "### WARNING: Nothing sent: -1 is outside 0..255 for #1004"},  // no -1 in its list
        {2, "127", true, {}},
        {3, "255", true, {}},
        {4, "7", true, {}},  // a switch sends 255
        {5, "-1", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Snapshot of the cell, the module value and the log size, so a refused case can be
        // checked for leaving all three as they were.
        const QString before = model.table.Cell(desc_col::Value, c.row);
        const ParamNumber n = model.table.items[c.row].param_nr;
        const int moduleBefore = rig.module.Value(n);
        const qsizetype logBefore = rig.LogLines().size();
        rig.module.Trace().Clear();
        // Written straight into the cell grid, as typing does, without SetRowValue touching the
        // row's stored value.
        model.table.cells.rows[c.row][desc_col::Value] = c.typed;  // typed into the cell
        EXPECT_EQ(flows.SendTypedValue(c.row), c.sent);
        if (c.sent) {
            // A taken value produces exactly one set.
            EXPECT_EQ(rig.module.Trace().Sets().size(), 1);
            continue;
        }
        EXPECT_TRUE(rig.module.Trace().Sets().isEmpty());
        EXPECT_EQ(rig.module.Value(n), moduleBefore);
        // A refused value puts the previous text back in the cell, so the out-of-range text typed
        // into it disappears.
        EXPECT_EQ(model.table.Cell(desc_col::Value, c.row), before);
        // The warning is looked for only among lines logged by this case.
        EXPECT_TRUE(rig.LogLines().mid(logBefore).contains(c.warning)) << rig.LogLines().mid(logBefore).join('\n').toStdString();
    }
    // The switch row typed 7 reached the module as 255.
    EXPECT_EQ(rig.module.Value(1002), 255);
    // -1 stored in a byte reads back as 255.
    EXPECT_EQ(rig.module.Value(1003), 255);  // -1 as the byte the module keeps
}

// Rows: 0 title, 1 "Drawbars" with jump key "Upper DB", 3 "Tabs Upper", 5 "Tabs Upper Manual".
// "Tabs Upper" begins "Tabs Upper Manual", so only the lower of the two, row 5, gets a goto entry.
TEST(EditorLookups, GotoEntriesKeepTheLowestOfHeadersWithTheSameBeginning)
{
    const DescriptionTable table =
        TableOf({"T", "#,Drawbars,,\"Upper DB\",,,,", "1000,A,,,,,,", "#,\"Tabs Upper\",,,,,,", "1001,B,,,,,,",
                 "#,\"Tabs Upper Manual\",,,,,,", "1002,C,,,,,,"});
    const QList<t_goto_entry> entries = GotoEntries(table);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].title, "Drawbars");
    EXPECT_EQ(entries[0].row, 1);
    EXPECT_EQ(entries[1].title, "Tabs Upper Manual");
    EXPECT_EQ(entries[1].row, 5);

    // Jump keys match whole: "Upper DB" is found and its beginning "Upper" is not.
    EXPECT_TRUE(HasJumpKey(table, "Upper DB"));
    EXPECT_FALSE(HasJumpKey(table, "Upper"));
    EXPECT_EQ(JumpRow(table, "Upper DB"), 1);
    // Parameter lookup matches the whole number too: "100" finds no row although 1000, 1001 and
    // 1002 begin with it.
    EXPECT_EQ(FindParamRow(table, "1001"), 4);
    EXPECT_FALSE(FindParamRow(table, "100"));
}

TEST(EditorLookups, FilterKeepsMatchingRowsAndTheirHeaders)
{
    // Rows: 0 title, 1 header Upper, 2 #1000, 3 #1001, 4 header Lower, 5 #1016.
    const DescriptionTable table = TableOf({"T", "#,Upper,,,,,,", "1000,\"Drawbar 16\",,,,,,", "1001,Perc,,,,,,",
                                            "#,Lower,,,,,,", "1016,Chorus,,,,,,"});
    // An empty filter keeps every row.
    EXPECT_EQ(FilterRows(table, ""), QList<bool>({true, true, true, true, true, true}));
    // The match ignores case; the title row is always kept, and a matching row keeps its section
    // header.
    EXPECT_EQ(FilterRows(table, "drawBAR"), QList<bool>({true, true, true, false, false, false}));
    // Numbers are matched as text too: 1016 keeps row 5 and its header, row 4.
    EXPECT_EQ(FilterRows(table, "1016"), QList<bool>({true, false, false, false, true, true}));
    // A matching header is kept by itself; the rows under it stay hidden.
    EXPECT_EQ(FilterRows(table, "lower"), QList<bool>({true, false, false, false, true, false}));
}

TEST(EditorLookups, DestinationFollowsThePresetMask)
{
    // Mask 8 has bit 3 set and mask 7 has it clear, which switches a preset-3 row between plain
    // and red; init and lower destinations ignore the mask.
    EXPECT_EQ(DestinationLook(t_savedest::save_preset_3, 8), t_dest_look::plain);
    EXPECT_EQ(DestinationLook(t_savedest::save_preset_3, 7), t_dest_look::red);
    EXPECT_EQ(DestinationLook(t_savedest::save_init, 0), t_dest_look::fuchsia);
    EXPECT_EQ(DestinationLook(t_savedest::save_lower, 0), t_dest_look::teal);
    EXPECT_EQ(SaveDestinationHint(t_savedest::save_preset_3, 7),
              "Param will be stored to Startup Defaults as Bit 3 of Preset Mask #1498 is OFF");
    EXPECT_EQ(SaveDestinationHint(t_savedest::save_preset_3, 8),
              "Param will be stored to Preset as Bit 3 of Preset Mask #1498 is ON");
    // Header rows get no hint.
    EXPECT_EQ(SaveDestinationHint(t_savedest::save_header, 0), "");
    // Two spaces between the command and the range.
    EXPECT_EQ(GroupMenuCaption("Get Group Values", 1000, 1001), "Get Group Values  (1000..1001)");
}

}  // namespace
}  // namespace kj65::test
