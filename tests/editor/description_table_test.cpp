// The description table: records from the cells, the row map, loading files as the Windows
// tools wrote them, and saving so that every table reads back unchanged.
#include "common/text_file.h"
#include "editor_fixture.h"

#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

// One record case: the line under test and the t_sg_item values the table must derive from its
// cells.
struct RecordCase {
    const char* name;
    QString line;
    qint32 param_nr;
    t_savedest row_type;
    t_edit_type edit_type;
    qint32 max;
    qint32 value;
    qint32 scaled_value;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class DescriptionRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(DescriptionRecords, FollowTheCells)
{
    const RecordCase& c = GetParam();
    // TableOf is given a title line first, so the table has two items and the record under test is
    // items[1].
    const DescriptionTable table = TableOf({QStringLiteral("title"), c.line});
    ASSERT_EQ(table.items.size(), 2);
    const t_sg_item& item = table.items[1];
    EXPECT_EQ(item.param_nr, c.param_nr);
    EXPECT_EQ(item.row_type, c.row_type);
    EXPECT_EQ(item.edit_type, c.edit_type);
    EXPECT_EQ(item.max, c.max);
    EXPECT_EQ(item.value, c.value);
    EXPECT_EQ(item.scaled_value, c.scaled_value);
}

using D = t_savedest;
using E = t_edit_type;

// The expected scaled values fit value*100/max truncated and clamped to 0..100. For example, 5 of
// 127 gives 3, 51 of 255 gives 20, 77 of 5 gives 100 and -40 of 127 gives 0. An empty, zero or
// non-numeric max becomes 255, and so does a Button's max, while a negative max is kept. A first
// cell starting with "#" gives param_nr -1 and save_header. Destination tags are case-sensitive,
// and a preset tag must be the whole cell.
INSTANTIATE_TEST_SUITE_P(
    Lines, DescriptionRecords,
    ::testing::Values(
        RecordCase{"PresetTrack", "1234,Foo,5,preset_valid_3,127,Track,Help", 1234, D::save_preset_3, E::et_track, 127, 5, 3},
        RecordCase{"HeaderRow", "#,Title,77,UPPER,5,Track", -1, D::save_header, E::et_track, 5, 77, 100},
        RecordCase{"HashWithDigits", "#12,x,1,preset_valid_0", -1, D::save_header, E::et_none, 255, 1, 0},
        RecordCase{"EepAfterValidUpper", "1,x,0,a_valid_upper_eep_b,,Bits", 1, D::save_eeprom, E::et_bits, 255, 0, 0},
        RecordCase{"InitLast", "1,x,0,eep_init_x,,DropDown", 1, D::save_init, E::et_dropdown, 255, 0, 0},
        RecordCase{"ValidLower", "1,x,0,xvalid_lower,,DropDownBtn", 1, D::save_lower, E::et_dropdown_btn, 255, 0, 0},
        RecordCase{"ValidPedal", "1,x,0,valid_pedal,,DropDownADC", 1, D::save_pedal, E::et_dropdown_adc, 255, 0, 0},
        RecordCase{"PresetTagIsWholeText", "1,x,0,preset_valid_3x", 1, D::save_none, E::et_none, 255, 0, 0},
        RecordCase{"TagsAreCaseSensitive", "1,x,0,Preset_valid_0,,track", 1, D::save_none, E::et_none, 255, 0, 0},
        RecordCase{"ButtonMaxIs255", "1,x,1,preset_valid_0,1,Button", 1, D::save_preset_0, E::et_button, 255, 1, 0},
        RecordCase{"MaxEmpty", "1,x,51,,,Track", 1, D::save_none, E::et_track, 255, 51, 20},
        RecordCase{"MaxZero", "1,x,51,,0,Track", 1, D::save_none, E::et_track, 255, 51, 20},
        RecordCase{"MaxWord", "1,x,51,,lots,Track", 1, D::save_none, E::et_track, 255, 51, 20},
        RecordCase{"MaxNegative", "1,x,5,,-5,Track", 1, D::save_none, E::et_track, -5, 5, 0},
        RecordCase{"NoNumbers", "abc,x,zz", -1, D::save_none, E::et_none, 255, 0, 0},
        RecordCase{"ScaledNeverPasses100", "1,x,2000000000,,1", 1, D::save_none, E::et_none, 1, 2000000000, 100},
        RecordCase{"ScaledNeverBelow0", "1,x,-40,,127", 1, D::save_none, E::et_none, 127, -40, 0},
        RecordCase{"ValueWithBlankIsNoNumber", "1,x,\" 5\",,127", 1, D::save_none, E::et_none, 127, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DescriptionRowMap, SpansTheNumbersOfTheTable)
{
    // The largest number, 1600, plus 256 gives the expected size of 1856. The number 1234 appears
    // twice and maps to its later row, 4. The numbers 0, -3 and 1856 are not mapped.
    const DescriptionTable table = TableOf({"title", "#,Head", "1600,a", "1234,first", "1234,second", "0,zero", "-3,neg"});
    EXPECT_EQ(table.rowMap.Size(), 1856);
    EXPECT_EQ(RowOfParam(table, 1600), 2);
    EXPECT_EQ(RowOfParam(table, 1234), 4);  // the later row
    EXPECT_FALSE(RowOfParam(table, 5000));
    EXPECT_FALSE(RowOfParam(table, 0));
    EXPECT_FALSE(RowOfParam(table, -3));
    EXPECT_FALSE(RowOfParam(table, 1856));
}

TEST(DescriptionRowMap, HugeNumbersDoNotSizeIt)
{
    // Numbers of 10000 and above are kept in the item but do not size the map or get a row. The
    // largest counted number is therefore 9999, giving 9999+256 entries.
    const DescriptionTable table = TableOf({"title", "2000000000,huge", "10000,beyond", "9999,last", "5,small"});
    EXPECT_EQ(table.rowMap.Size(), 9999 + 256);
    EXPECT_EQ(table.items[1].param_nr, 2000000000);  // still shown as it is
    EXPECT_FALSE(RowOfParam(table, 2000000000));
    EXPECT_FALSE(RowOfParam(table, 10000));
    EXPECT_EQ(RowOfParam(table, 9999), 3);
    EXPECT_EQ(RowOfParam(table, 5), 4);

    // A table whose only counted number is 1 still gets 1256 entries, more than 1+256.
    const DescriptionTable small = TableOf({"title", "1,a", "2147483647,b"});
    EXPECT_EQ(small.rowMap.Size(), 1256);
}

TEST(DescriptionFile, LoadsAFileOfTheWindowsTools)
{
    const DescriptionTable table = TestTable();
    // The count of 13 includes the header row at index 0, so cell and item indices below are file
    // line numbers counted from 0.
    ASSERT_EQ(table.RowCount(), 13);
    EXPECT_EQ(table.cells.rows[0], QStringList({"Nr", "Description", "Value", "Destination", "Max", "Editor", "Help", "Remark"}));
    EXPECT_EQ(table.cells.rows[2],
              QStringList({"1000", "Upper DB 16'", "8", "preset_valid_0", "8", "Track", "Drawbar 16', upper manual", ""}));
    EXPECT_EQ(table.Cell(desc_col::Description, 5), "Vibrato \"Mode\"");
    EXPECT_EQ(table.Cell(desc_col::Description, 10), QStringLiteral("Fu\u00dfbass 16'"));  // 0xDF in the file
    EXPECT_EQ(table.Cell(desc_col::Destination, 1), "UPPER");
    EXPECT_EQ(RowOfParam(table, 1601), 11);
    EXPECT_EQ(table.items[4].max, 255);   // Button
    EXPECT_EQ(table.items[5].max, 255);   // max 0
    EXPECT_EQ(table.items[7].row_type, t_savedest::save_init);
    EXPECT_EQ(table.items[10].row_type, t_savedest::save_eeprom);
}

TEST(DescriptionFile, ByteOrderMarksAndLineEndsGiveTheSameTable)
{
    const DescriptionTable reference = TestTable();
    const QString text = DecodeText(FileBytes(EditorTestData(kTestDescription)));
    QString lf = text;
    lf.replace("\r\n", "\n");
    QString cr = text;
    cr.replace("\r\n", "\r");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The same text in three forms: UTF-8 with a mark and LF, UTF-16 LE with a mark and lone CR,
    // and 8-bit with LF. Each must load to the same cells as the original CR LF file.
    const QList<QByteArray> variants = {
        QByteArray("\xEF\xBB\xBF") + lf.toUtf8(),
        QByteArray(utf16(cr)),
        EncodeText(lf),  // 8-bit, no line end after the last line
    };
    QTemporaryDir dir;
    for (int i = 0; i < variants.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("v%1.kj6").arg(i));
        // Only the 8-bit variant loses its last byte, the final LF, so its last line has no line
        // end.
        WriteBytes(path, i == 2 ? variants[i].chopped(1) : variants[i]);
        DescriptionTable table;
        ASSERT_TRUE(LoadDescriptionTable(path, table));
        EXPECT_EQ(table.cells.rows, reference.cells.rows) << "variant " << i;
    }
}

TEST(DescriptionFile, SavingAWindowsFileGivesItsBytesBack)
{
    const DescriptionTable table = TestTable();
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.kj6");
    ASSERT_TRUE(SaveDescriptionTable(path, table));
    // The saved bytes must equal the original Windows file byte for byte, including code page,
    // quoting and line ends.
    EXPECT_EQ(FileBytes(path), FileBytes(EditorTestData(kTestDescription)));
}

TEST(DescriptionFile, EveryTableReadsBackUnchanged)
{
    DescriptionTable table = TableOf({"Nr,Description,Value,Destination,Max,Editor,Help,Remark", "1,x,0,preset_valid_0,,,,"});
    // Cells no file of the old tools held: a comma without a blank, quotes, a tab, a leading blank.
    table.cells.rows[1] = QStringList({"1", "a,b", "5\" floppy", "tab\there", " lead", "", "say \"\"hi\"\"", "\u00e4\u00f6\u00fc"});
    // Rebuild is called after the cells are edited directly, so the derived records match them
    // before saving.
    table.Rebuild();
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.kj6");
    ASSERT_TRUE(SaveDescriptionTable(path, table));
    // Each cell is quoted only as it needs, and its quotes are doubled again, so say ""hi"" is
    // written as "say """"hi""""". The row ends with a comma, as every saved row does.
    EXPECT_EQ(DescriptionTableLines(table)[1], "1,\"a,b\",\"5\"\" floppy\",\"tab\there\",\" lead\",,\"say \"\"\"\"hi\"\"\"\"\",\u00e4\u00f6\u00fc,");
    DescriptionTable back;
    ASSERT_TRUE(LoadDescriptionTable(path, back));
    EXPECT_EQ(back.cells.rows, table.cells.rows);
    EXPECT_TRUE(FileBytes(path).endsWith(",\r\n"));
}

TEST(DescriptionFile, ShortAndMissingFiles)
{
    QTemporaryDir dir;
    DescriptionTable table = TestTable();
    QString error;
    // A failed load leaves the table as it was, 13 rows, and fills the error text.
    EXPECT_FALSE(LoadDescriptionTable(dir.filePath("none.kj6"), table, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(table.RowCount(), 13);  // unchanged

    const QString empty = dir.filePath("empty.kj6");
    WriteBytes(empty, {});
    // An empty file loads successfully to a table with no rows, in which no number has a row.
    ASSERT_TRUE(LoadDescriptionTable(empty, table));
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_FALSE(RowOfParam(table, 1000));

    const QString wide = dir.filePath("wide.kj6");
    WriteBytes(wide, "t\r\n1,a,2,b,3,c,4,d,5,e,6\r\n2\r\n");
    // A long row is cut to the eight columns and a short row is padded with empty cells to eight.
    ASSERT_TRUE(LoadDescriptionTable(wide, table));
    EXPECT_EQ(table.cells.rows[1], QStringList({"1", "a", "2", "b", "3", "c", "4", "d"}));
    EXPECT_EQ(table.cells.rows[2], QStringList({"2", "", "", "", "", "", "", ""}));
}

}  // namespace
