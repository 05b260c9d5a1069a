// The group around the selected row, the section walk of the table transfers, and how a value
// from the module lands in the table.
#include "editor_fixture.h"

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

// The editor core over a table, with no link open.
struct Editor {
    // Builds the core over a table with no link opened; the recording view and panel capture every
    // label and value the transfers report.
    explicit Editor(DescriptionTable table)
    {
        model.table = std::move(table);
        transfers.SetView(&view);
        transfers.SetPanel(&panel);
    }

    // Member order is construction order: ctx before the link that uses it, and link and model
    // before the transfers that take them.
    LinkContext ctx;
    Link link{ctx};
    EditorModel model;
    EditorRecordingView view;
    RecordingPanel panel;
    EditorTransfers transfers{link, model};
};

// A header, then n rows numbered from first.
QStringList Section(const QString& title, int first, int n)
{
    // A header line, then rows numbered first to first+n-1, each with value 0 and the same fourth
    // column; Section("A", 1000, 3) gives "#,A", "1000,...", "1001,...", "1002,...".
    QStringList lines = {QStringLiteral("#,") + title};
    for (int i = 0; i < n; ++i)
        lines.append(QStringLiteral("%1,row,0,preset_valid_0").arg(first + i));
    return lines;
}

TEST(EditorGroup, HeaderRowSelectsNoGroup)
{
    // Row 3 of TestTable lies in the 1000..1003 section; this first group is what the header case
    // below keeps its number from.
    Editor e(TestTable());
    e.transfers.SetCurrentRow(3);
    e.transfers.ComputeGroup();
    EXPECT_EQ(e.view.labels[EditorLabel::LabelGroupRange], "Group: 1000 to 1003");

    e.transfers.SetCurrentRow(6);  // "#,System Inits"
    // A header row gives no group: start and end collapse onto the row itself, the labels show the
    // empty state and the group commands are off.
    e.transfers.ComputeGroup();
    EXPECT_FALSE(e.transfers.HasGroup());
    EXPECT_EQ(e.transfers.Group().start, 6);
    EXPECT_EQ(e.transfers.Group().end, 6);
    EXPECT_EQ(e.view.labels[EditorLabel::LabelGroupRange], "Group: (none selected)");
    EXPECT_EQ(e.view.labels[EditorLabel::EditRangeStart], "0");
    EXPECT_EQ(e.view.labels[EditorLabel::EditRangeEnd], "0");
    EXPECT_FALSE(e.view.groupCommands);
    // firstNumber is not reset when no group is chosen; it still holds 1000 from the group before.
    EXPECT_EQ(e.transfers.Group().firstNumber, 1000);  // kept from before
}

TEST(EditorGroup, RowBelowAHeaderGetsTheWholeSection)
{
    Editor e(TestTable());
    // The row under the header at 6 gets rows 7..8, numbered 1496 and 1497.
    e.transfers.SetCurrentRow(7);
    e.transfers.ComputeGroup();
    EXPECT_EQ(e.transfers.Group().start, 7);
    EXPECT_EQ(e.transfers.Group().end, 8);
    EXPECT_EQ(e.view.labels[EditorLabel::EditRangeStart], "1496");
    EXPECT_EQ(e.view.labels[EditorLabel::EditRangeEnd], "1497");
    // Even with a group, the commands stay off while no link is open.
    EXPECT_FALSE(e.view.groupCommands);  // no link

    // The group ends at the last table row instead of running past it.
    e.transfers.SetCurrentRow(12);  // the last row of the table
    e.transfers.ComputeGroup();
    EXPECT_EQ(e.transfers.Group().start, 10);
    EXPECT_EQ(e.transfers.Group().end, 12);
}

TEST(EditorGroup, WithoutHeadersTheGroupIsBoundedTo256Rows)
{
    // 600 numbered rows, 2000..2599, with no header at all.
    QStringList lines = {"title"};
    for (int i = 0; i < 600; ++i)
        lines.append(QStringLiteral("%1,row").arg(2000 + i));
    Editor e(TableOf(lines));
    e.transfers.SetCurrentRow(5);
    e.transfers.ComputeGroup();
    // No header above row 5, so the group starts at row 1, the first row after the title, and
    // still ends 255 rows below the selection.
    EXPECT_EQ(e.transfers.Group().start, 1);  // no header above: row 1
    EXPECT_EQ(e.transfers.Group().end, 5 + 255);
    e.transfers.SetCurrentRow(300);
    e.transfers.ComputeGroup();
    // Further down the bound applies on both sides: rows 45..555 around row 300.
    EXPECT_EQ(e.transfers.Group().start, 300 - 255);
    EXPECT_EQ(e.transfers.Group().end, 300 + 255);
}

TEST(EditorSections, WalkSkipsEmptyAndUnnumberedSections)
{
    QStringList lines = {"title"};
    lines += Section("A", 1000, 3);
    // A header directly after another yields no section.
    lines += QStringList({"#,Empty"});      // no rows: two headers in a row
    lines += Section("B", 1600, 2);
    // Rows without numbers and a section whose first number is 0 are both skipped, although the
    // zero section has a numbered row after it.
    lines += QStringList({"#,Words", "x,no number", "y,no number"});
    lines += QStringList({"#,Zero", "0,zero", "1,one"});
    // Five rows from 9998 would run to 10002; the section is cut to the two that end at 9999.
    lines += Section("Top", 9998, 5);       // would pass 9999
    lines += Section("Tail", 3000, 1);
    const QList<t_section> sections = TableSections(TableOf(lines));
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[0].firstNumber, 1000);
    EXPECT_EQ(sections[0].count, 3);
    // firstRow counts the title row: title 0, header 1, first data row 2.
    EXPECT_EQ(sections[0].firstRow, 2);
    EXPECT_EQ(sections[1].firstNumber, 1600);
    EXPECT_EQ(sections[1].count, 2);
    EXPECT_EQ(sections[2].firstNumber, 9998);
    EXPECT_EQ(sections[2].count, 2);
    EXPECT_EQ(sections[3].firstNumber, 3000);
    EXPECT_EQ(sections[3].count, 1);
}

TEST(EditorSections, LongRunsAreCutAt256AndTablesWithoutHeadersGiveNone)
{
    // One header followed by 300 numbered rows, 2000..2299.
    QStringList lines = Section("Long", 2000, 300);
    lines.prepend("title");
    const QList<t_section> sections = TableSections(TableOf(lines));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].count, 256);
    EXPECT_EQ(sections[0].firstNumber, 2000);
    // The first section takes 2000..2255; the row holding 2256 then counts as a header, so the
    // second section starts at 2257 and holds the remaining 43 rows (300 - 256 - 1).
    EXPECT_EQ(sections[1].firstNumber, 2257);  // the row after the 256th is taken as a header
    EXPECT_EQ(sections[1].count, 43);

    // Numbered rows with no header, and an empty table, both give no sections.
    EXPECT_TRUE(TableSections(TableOf({"title", "1000,a", "1001,b"})).isEmpty());
    EXPECT_TRUE(TableSections(TableOf({})).isEmpty());
}

TEST(EditorSections, BlockCountsStayWithinTheModulesLimits)
{
    struct Case {
        ParamNumber first;
        int count;
        std::optional<int> bounded;
    };
    // A count is cut to 256 and to what fits up to 9999 (9990 + 100 gives 10, 9999 + 5 gives 1);
    // zero or negative counts and first numbers of 0, -1 or 10000 give no block.
    const Case cases[] = {
        {1000, 1, 1}, {1000, 256, 256}, {1000, 257, 256}, {1000, 0, std::nullopt}, {1000, -4, std::nullopt},
        {0, 5, std::nullopt}, {-1, 5, std::nullopt}, {9999, 5, 1}, {9990, 100, 10}, {10000, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedBlockCount(c.first, c.count), c.bounded) << c.first << " " << c.count;
}

TEST(EditorReceivedValue, LandsInTheTableWithinTheRowsRange)
{
    // Rows: 2 #1234 Track max 127, 3 #1235 Button, 4 #1409 Vibrato max 9, 5 #1600 with no maximum,
    // 6 #999.
    Editor e(TableOf({"title", "#,Head", "1234,Track,0,preset_valid_0,127,Track", "1235,Button,0,preset_valid_0,1,Button",
                      "1409,Vibrato,0,preset_valid_0,9,Track", "1600,Eeprom,0,eep_x,,Track", "999,Low,0,eep_x"}));
    DescriptionTable& t = e.model.table;
    // 200 is clamped to the row's 127 before it lands; the row's maximum 127 gives scaled_value
    // 100, and ShownValues and both panel maps get 127 as well.
    e.transfers.ApplyReceivedValue(1234, 200);
    EXPECT_EQ(t.Cell(desc_col::Value, 2), "127");
    EXPECT_EQ(t.items[2].value, 127);
    EXPECT_EQ(t.items[2].scaled_value, 100);
    EXPECT_EQ(e.model.shown.Get(1234), 127);
    EXPECT_EQ(e.panel.panelValues.value(1234), 127);
    EXPECT_EQ(e.panel.shown.value(1234), 127);

    // A Button row shows 255 for any value it receives here, 1 included.
    e.transfers.ApplyReceivedValue(1235, 1);
    EXPECT_EQ(t.Cell(desc_col::Value, 3), "255");
    // #1409 also updates the vibrato label.
    e.transfers.ApplyReceivedValue(1409, 4);
    EXPECT_EQ(e.view.labels[EditorLabel::LabelVibratoActive], "Active: 4");

    // With no maximum the row clamps to 255; #1600 lies outside the edit page, so the panel is not
    // given it.
    e.transfers.ApplyReceivedValue(1600, 300);  // outside the edit page: not the panel's
    EXPECT_EQ(t.Cell(desc_col::Value, 5), "255");
    EXPECT_FALSE(e.panel.panelValues.contains(1600));

    // Numbers below 1000 are not taken; the cell keeps its 0.
    e.transfers.ApplyReceivedValue(999, 5);  // below 1000
    EXPECT_EQ(t.Cell(desc_col::Value, 6), "0");

    // A value the table already shows changes nothing, not even a cell edited since.
    t.SetRowValue(2, 3);
    // 127 is already in ShownValues, so nothing is written and the hand-edited 3 stays.
    e.transfers.ApplyReceivedValue(1234, 127);
    EXPECT_EQ(t.Cell(desc_col::Value, 2), "3");
    // A number with no row is ignored.
    e.transfers.ApplyReceivedValue(5000, 1);  // no row, no harm
}

TEST(EditorReceivedValue, TheTimersComparisonTakesTheMirror)
{
    Editor e(TestTable());
    // Only 1000 and 1002 are set in the mirror; 1001 stays at 0.
    e.ctx.mirror.Set(1000, 6);
    e.ctx.mirror.Set(1002, 1);
    // Compares the mirror with ShownValues and writes only the numbers that differ.
    e.transfers.ApplyMirrorChanges();
    EXPECT_EQ(e.model.table.Cell(desc_col::Value, 2), "6");
    EXPECT_EQ(e.model.table.Cell(desc_col::Value, 4), "255");  // Button
    // The mirror's 0 equals the shown 0, so the file value 3 is left.
    EXPECT_EQ(e.model.table.Cell(desc_col::Value, 3), "3");    // mirror 0 = shown 0: untouched
}

}  // namespace
