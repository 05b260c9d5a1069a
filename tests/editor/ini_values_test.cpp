// INI value files: the text written for a table and a group, and loading one into the table.
#include "editor/ini_values.h"
#include "editor_fixture.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

// A fixed stamp, so that the header line of each written file can be compared byte for byte.
const QString& kStamp = kTestStamp;

// Uses the EditorCoreTest fixture: its test table, prompter, temporary folder, panel and view.
class IniEditor : public EditorCoreTest {};

// Table scope writes the header comment and WEN=1, then for each section a "/ " title line and its
// tagged rows, then WEN=0. The test expects eight value lines, and that count appears in the log.
TEST_F(IniEditor, TableFileHoldsTheTaggedRowsAndTheTitles)
{
    prompter.file = Path("table.ini");
    ASSERT_TRUE(transfers.SaveIniValues(t_ini_scope::table));
    EXPECT_EQ(FileBytes(Path("table.ini")),
              QByteArray("/ Defaults Setup File, Date: 13.12.2026 04:39:21\r\n"
                         "WEN=1\r\n"
                         "/ UpperManual\r\n"
                         "1000=8\r\n"
                         "1001=3\r\n"
                         "1002=255\r\n"
                         "1003=2\r\n"
                         "/ SystemInits\r\n"
                         "1496=5\r\n"
                         "1497=6\r\n"
                         "/ PedalFu\xDF" "bass\r\n"
                         "1600=4\r\n"
                         "1601=9\r\n"
                         "WEN=0\r\n"));
    // Exactly one dialog is opened. filterIndex 3 selects the third description|pattern pair,
    // which is sections 4 and 5 of the filter split at '|'.
    ASSERT_EQ(prompter.choices.size(), 1);
    const t_file_choice& c = prompter.choices[0];
    EXPECT_EQ(c.title, "Save Parameter Table to INI File:");
    EXPECT_EQ(c.proposedName, "my_ini_table.ini");
    EXPECT_EQ(c.folder, dir.path());
    EXPECT_EQ(c.filterIndex, 3);
    EXPECT_TRUE(c.filter.section('|', 4, 5) == "INI|*.ini");
    const QStringList lines = Log();
    EXPECT_TRUE(lines.contains("# Write INI file: " + Path("table.ini")));
    EXPECT_TRUE(lines.contains("# 8 values written."));
    EXPECT_TRUE(lines.contains("# Saved file as \"table.ini\""));
}

// Group scope is taken from current row 11. The proposed file name carries the first and last
// numbers of the group, no title lines are written, and unlike the table save this save logs no
// "Saved file as" line.
TEST_F(IniEditor, GroupFileHoldsTheGroupOnly)
{
    prompter.file = Path("group.ini");
    transfers.SetCurrentRow(11);
    ASSERT_TRUE(transfers.SaveIniValues(t_ini_scope::group));
    EXPECT_EQ(prompter.choices[0].proposedName, "my_ini_group_1600_1602.ini");
    EXPECT_EQ(prompter.choices[0].title, "Save Table Group to INI File:");
    EXPECT_EQ(FileBytes(Path("group.ini")), QByteArray("/ Group Setup File, Date: 13.12.2026 04:39:21\r\n"
                                                       "WEN=1\r\n1600=4\r\n1601=9\r\nWEN=0\r\n"));
    EXPECT_TRUE(Log().contains("# 2 values written."));
    EXPECT_FALSE(Log().contains("# Saved file as \"group.ini\""));

    transfers.SetCurrentRow(9);  // a header row: no group, no rows
    // WriteIniValues writes straight to the path without opening a dialog. An empty group still
    // produces the header and both WEN lines.
    ASSERT_TRUE(transfers.WriteIniValues(Path("none.ini"), t_ini_scope::group));
    EXPECT_EQ(FileBytes(Path("none.ini")), QByteArray("/ Group Setup File, Date: 13.12.2026 04:39:21\r\nWEN=1\r\nWEN=0\r\n"));
}

// A "no" to the replace question leaves the old bytes in place and returns false. A "yes"
// overwrites the file.
TEST_F(IniEditor, AnExistingFileIsReplacedOnlyWhenConfirmed)
{
    WriteBytes(Path("old.ini"), "keep");
    prompter.file = Path("old.ini");
    prompter.answer = false;
    EXPECT_FALSE(transfers.SaveIniValues(t_ini_scope::table));
    EXPECT_EQ(prompter.questions, QStringList({"File exists. Replace?"}));
    EXPECT_EQ(FileBytes(Path("old.ini")), "keep");

    prompter.answer = true;
    EXPECT_TRUE(transfers.SaveIniValues(t_ini_scope::table));
    EXPECT_TRUE(FileBytes(Path("old.ini")).startsWith("/ Defaults Setup File"));

    prompter.file.reset();  // cancelled dialog
    EXPECT_FALSE(transfers.SaveIniValues(t_ini_scope::table));
}

// Button rows write 255 for a nonzero value and 0 for zero. A button whose value is not a number
// or is negative, a row without a number and an untagged row each become a "/ " line of their
// description with blanks removed. The row tagged something_invalid is left out entirely, and only
// three value lines are counted.
TEST(IniExport, ButtonRowsAndOddCells)
{
    const DescriptionTable table = TableOf({
        "title",
        "1234,\"Preset row\",7,preset_valid_2",
        "1235,\"On button\",1,preset_valid_0,,Button",
        "1236,\"Off button\",0,preset_valid_0,,Button",
        "1237,\"Unset button\",x,preset_valid_0,,Button",
        "1238,\"Negative button\",-3,preset_valid_0,,Button",
        "1239,\"Hidden row\",5,something_invalid",
        "abc,\"No number\",5,preset_valid_0",
        "1240,\"Untagged row\",5,eep_x",
    });
    // Starting from row 1 skips the title row.
    const t_ini_text text = IniValueText(table, 1, table.RowCount() - 1, kIniTableComment, kStamp);
    EXPECT_EQ(text.lines, QStringList({"/ Defaults Setup File, Date: 13.12.2026 04:39:21", "WEN=1", "1234=7", "1235=255",
                                       "1236=0", "/ Unsetbutton", "/ Negativebutton", "/ Nonumber", "/ Untaggedrow",
                                       "WEN=0"}));
    EXPECT_EQ(text.values, 3);
}

TEST(IniImport, LinesThatAreSkipped)
{
    // The text is 98 zeros followed by "75", 100 characters in all. Dropping the last character
    // leaves a value of 7.
    const QString long99 = QString(98, '0') + QStringLiteral("75");  // only 99 characters count
    struct Case {
        QString line;
        std::optional<int> number;
        int value;
    };
    // The parser refuses blanks around '=' or trailing, a missing or non-numeric value, a second
    // '=', and numbers 0 and 10000. It accepts a leading zero and a value of 300, because range
    // checks are made later against the row.
    const Case cases[] = {
        {"//x=1", {}, 0},     {".1234=5", {}, 0},   {"1234 =5", {}, 0},   {"0=5", {}, 0},
        {"10000=5", {}, 0},   {"1234=", {}, 0},     {"1234=abc", {}, 0},  {"1234=-1", {}, 0},
        {"x", {}, 0},         {"", {}, 0},          {"1234", {}, 0},      {"1234=7 ", {}, 0},
        {"1234=7", 1234, 7},  {"9999=0", 9999, 0},  {"1=300", 1, 300},    {"01234=7", 1234, 7},
        {"1234=5=6", {}, 0},  {"1234=" + long99, 1234, 7},
    };
    for (const Case& c : cases) {
        const std::optional<t_ini_line> parsed = ParseIniLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.number.has_value()) << c.line.toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->number, *c.number) << c.line.toStdString();
            EXPECT_EQ(parsed->value, c.value) << c.line.toStdString();
        }
    }
}

TEST_F(IniEditor, LoadingTakesValuesWithinTheRowsRange)
{
    WriteBytes(Path("in.ini"), "/ Defaults Setup File\r\nWEN=1\r\n//x=1\r\n.1234=5\r\n1234 =5\r\n0=5\r\n10000=5\r\n"
                               "1234=\r\n1234=abc\r\n1000=7\r\n01001=5\r\n1600=300\r\n1003=300\r\n5000=300\r\n"
                               "1002=1\r\n1601=127\r\n5001=255\r\nWEN=0\r\n");
    // Four values are taken: 1000, 01001, 1002 and 1601. 5001=255 reaches the mirror yet is not
    // counted.
    EXPECT_EQ(transfers.LoadIniValues(Path("in.ini")), 4);
    const DescriptionTable& t = model.table;
    EXPECT_EQ(t.Cell(desc_col::Value, 2), "7");
    EXPECT_EQ(t.Cell(desc_col::Number, 3), "1001");  // the key's own text is not taken
    EXPECT_EQ(t.Cell(desc_col::Value, 3), "5");
    EXPECT_EQ(t.Cell(desc_col::Value, 10), "4");    // 300 on a row of maximum 127: refused
    EXPECT_EQ(t.Cell(desc_col::Value, 11), "127");
    // A value of 127 on this row gives a scaled_value of 100.
    EXPECT_EQ(t.items[11].scaled_value, 100);
    EXPECT_EQ(t.Cell(desc_col::Value, 5), "2");     // 300 refused, not 44
    EXPECT_EQ(t.Cell(desc_col::Value, 4), "1");
    EXPECT_EQ(ctx.mirror.Get(1000), 7);
    EXPECT_EQ(ctx.mirror.Get(1001), 5);
    EXPECT_EQ(ctx.mirror.Get(1600), 0);
    EXPECT_EQ(ctx.mirror.Get(1003), 0);
    EXPECT_EQ(ctx.mirror.Get(5000), 0);    // no row: 0..255, 300 refused too
    EXPECT_EQ(ctx.mirror.Get(5001), 255);  // no row: the mirror still takes a byte
    EXPECT_EQ(ctx.mirror.Get(1234), 0);
    EXPECT_EQ(model.shown.Get(1000), 0);   // the window's timer shows it later
    EXPECT_TRUE(transfers.ValuesKnown());
    // One panel snapshot per load, and the busy state is switched on and then off around it.
    EXPECT_EQ(panel.snapshots, 1);
    EXPECT_EQ(view.busyChanges, QList<bool>({true, false}));

    const QStringList lines = Log();
    EXPECT_TRUE(lines.contains("# Read INI file: in.ini"));
    EXPECT_TRUE(lines.contains("# 4 values read."));
    // The three refused values are 1600=300, 1003=300 and 5000=300.
    EXPECT_EQ(lines.filter("### WARNING: ").filter(" not taken: ").size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("### WARNING: Line 13 not taken: \"1003=300\": 300 is outside 0..255"));
    // Lines that look like values but are none are named; comments and WEN=1 are not.
    EXPECT_EQ(lines.filter("is no value line").size(), 5) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("### WARNING: Line 5: \"1234 =5\" is no value line (number=value)"));

    // What the timer then does: the mirror's values reach the table and ShownValues.
    transfers.ApplyMirrorChanges();
    // Only after ApplyMirrorChanges do the mirror's values reach both the shown values and the
    // table.
    EXPECT_EQ(model.shown.Get(1000), 7);
    EXPECT_EQ(t.Cell(desc_col::Value, 2), "7");
}

// A missing file returns -1, leaves the values unknown and logs one error. A file with LF line
// endings loads through the dialog, and a cancelled dialog still takes a panel snapshot.
TEST_F(IniEditor, LoadDialogAndUnreadableFiles)
{
    EXPECT_EQ(transfers.LoadIniValues(Path("missing.ini")), -1);
    EXPECT_FALSE(transfers.ValuesKnown());
    EXPECT_EQ(Log().filter("### ERROR: ").size(), 1);

    WriteBytes(Path("one.ini"), "1600=12\n");
    prompter.file = Path("one.ini");
    transfers.MenuLoadINIClick();
    EXPECT_EQ(prompter.choices[0].title, "Load INI Script to Parameter Table:");
    EXPECT_FALSE(prompter.choices[0].save);
    EXPECT_EQ(model.table.Cell(desc_col::Value, 10), "12");
    EXPECT_EQ(panel.snapshots, 2);  // after the file and after the dialog

    prompter.file.reset();
    transfers.MenuLoadINIClick();
    EXPECT_EQ(panel.snapshots, 3);
}

}  // namespace
