// The CC table, the set image and the CSV and DAT files, against literal bytes and lines.
#include "cc_bad_files.h"
#include "ccsets/cc_files.h"
#include "ccsets/cc_image.h"
#include "common/text_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// These are the start offsets of the channel/mode, lowest and highest arrays. Entry i (function
// 1000+i) has its controller at bytes[i] and its other fields at i past each offset.
constexpr int kCh = CcSetImage::kChannelModes;
constexpr int kLo = CcSetImage::kLowest;
constexpr int kHi = CcSetImage::kHighest;

// Builds a table from literal rows. The first appended row becomes row 1, as RowOfEntry(0) == 1 in
// later tests shows.
CcTable TableOf(std::initializer_list<QStringList> rows)
{
    CcTable table;
    for (const QStringList& r : rows)
        table.AppendRow(r);
    return table;
}

// Gives empty bytes when the file cannot be opened, so a byte comparison fails rather than the
// test stopping.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the whole buffer reached the file.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One row to pack, with the expected key=value line and the number of warnings it logs.
struct PackCase {
    const char* what;
    QStringList row;
    const char* line;  // empty: nothing is sent
    int warnings = 0;  // log lines about a value outside its field
};

// The packed value is a signed 32-bit word: controller in bits 0-7, the channel/mode byte in 8-15
// (mode in the high nibble, channel-1 in the low one), highest in 16-23 and lowest in 24-31, keyed
// by function + 3000. Channel 2, CC 11, mode 3, range 0..127 gives 0x007F310B = 8335627. Lowest
// and highest both 255 give 0xFFFF0007, read back as -65529.
TEST(PackCcRow, PacksEveryFieldIntoItsOwnBits)
{
    const PackCase cases[] = {
        {"channel 1, CC 7, 0..127", {"1000", "Drawbar", "1", "7", "0", "127", "0"}, "4000=8323079"},
        {"channel 2, CC 11, mode 3", {"1005", "", "2", "11", "0", "127", "3  (Invert value)"}, "4005=8335627"},
        {"lowest 128 makes it negative", {"1001", "", "1", "7", "128", "127", "0"}, "4001=-2139160569"},
        {"highest not a number is 127, said", {"1000", "", "1", "7", "0", "x", "0"}, "4000=8323079", 1},
        {"empty range cells are 0..127", {"1000", "", "1", "7", "", "", "0"}, "4000=8323079"},
        {"range 0..255", {"1000", "", "1", "7", "255", "255", "0"}, "4000=-65529"},
        {"lowest 300 is refused, not 44", {"1000", "", "1", "7", "300", "127", "0"}, "", 1},
        {"highest 400 is refused, not 144", {"1000", "", "1", "7", "0", "400", "0"}, "", 1},
        {"lowest -1 is refused", {"1000", "", "1", "7", "-1", "127", "0"}, "", 1},
        {"channel -1 is refused", {"1000", "", "-1", "7", "0", "127", "0"}, "", 1},
        {"empty mode cell is mode 0", {"1000", "", "1", "7", "0", "127", ""}, "4000=8323079"},
        {"mode 8 is refused", {"1000", "", "1", "7", "0", "127", "8"}, "", 1},
        {"mode 7 is kept", {"1000", "", "1", "7", "0", "127", "7"}, "4000=8351751"},
        {"channel 16", {"1699", "", "16", "0", "0", "0", "0"}, "4699=3840"},
        {"channel 0 sends nothing", {"1000", "", "0", "7", "0", "127", "0"}, ""},
        {"channel not a number", {"1000", "", "off", "7", "0", "127", "0"}, ""},
        {"channel empty", {"1000", "", "", "7", "0", "127", "0"}, ""},
        {"channel 17 is unassigned", {"1000", "", "17", "7", "0", "127", "0"}, "", 1},
        {"controller 200 is refused", {"1000", "", "1", "200", "0", "127", "0"}, "", 1},
        {"controller -1 is refused", {"1000", "", "1", "-1", "0", "127", "0"}, "", 1},
        {"function outside 1000..1699", {"1700", "", "1", "7", "0", "127", "0"}, ""},
        {"header row", {"#", "Drawbars", "1", "7", "0", "127", "0"}, ""},
    };
    for (const PackCase& c : cases) {
        QStringList logged;
        const CcTable table = TableOf({c.row});
        // Row 1 of the one-row table is packed and its log lines are counted. Channel 0, an empty
        // channel or a channel that is not a number is silent, while channel 17 and each
        // out-of-field value log once.
        EXPECT_EQ(PackCcRow(table, 1, [&](const QString& l) { logged << l; }), QLatin1String(c.line)) << c.what;
        EXPECT_EQ(logged.size(), c.warnings) << c.what;  // a value outside its field is said
    }
}

// The header row and rows with a channel of 0 or out of range leave their entry unassigned, with
// 255 in the controller and channel bytes. A refused row is logged, a channel-0 row is not.
TEST(CcTableToImage, WritesTheFourArraysAndTheName)
{
    CcTable table = TableOf({
        {"#", "Drawbars", "", "", "", "", ""},
        {"1005", "", "2", "11", "0", "127", "3  (Invert value)"},
        {"1006", "", "0", "12", "9", "99", "0"},   // unassigned: its range is not written
        {"1007", "", "17", "13", "0", "127", "0"},  // channel out of range: unassigned
        {"1008", "", "1", "200", "0", "127", "0"},  // controller out of range: unassigned
        {"1009", "", "3", "14", "300", "20", "0"},  // lowest out of range: unassigned, not 44
    });
    table.setName = QStringLiteral("Twenty characters!!!");
    CcSetImage image;
    // Preset range bytes for entry 6 show that an unassigned row leaves its range untouched.
    image.bytes[kLo + 6] = 5;
    image.bytes[kHi + 6] = 100;
    QStringList logged;
    CcTableToImage(table, image, [&](const QString& l) { logged << l; });

    const auto& b = image.bytes;
    EXPECT_EQ(b[5], 11);
    // Channel 2 with mode 3 packs to (3 << 4) | (2 - 1) = 0x31.
    EXPECT_EQ(b[kCh + 5], 0x31);
    EXPECT_EQ(b[kLo + 5], 0);
    EXPECT_EQ(b[kHi + 5], 127);
    EXPECT_EQ(b[6], 255);
    EXPECT_EQ(b[kCh + 6], 255);
    EXPECT_EQ(b[kLo + 6], 5);
    EXPECT_EQ(b[kHi + 6], 100);
    for (int i : {7, 8, 9}) {
        EXPECT_EQ(b[i], 255) << i;
        EXPECT_EQ(b[kCh + i], 255) << i;
    }
    // Row 1009 was refused, so its lowest byte stays 0 instead of 300 truncated to a byte, 44.
    EXPECT_EQ(b[kLo + 9], 0);
    // There are three warnings, for channel 17, controller 200 and lowest 300. The channel-0 row
    // adds none.
    EXPECT_EQ(logged.size(), 3);
    // The name is stored as a length byte followed by at most 15 characters, so the 20-character
    // name is cut to 15.
    EXPECT_EQ(b[CcSetImage::kName], 15);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(b.data()) + CcSetImage::kName + 1, 15), "Twenty characte");
    EXPECT_EQ(image.Name(), QStringLiteral("Twenty characte"));
}

// An entry whose highest byte exceeds 127 is reset whole: controller and channel to 255 and range
// to 0..127. Entry 4, with highest 100, keeps its bytes, as do the entries filled with 7.
TEST(ResetCcImage, MendsOnlyRangesAboveAByteOf127)
{
    CcSetImage image;
    image.bytes.fill(7);
    image.bytes[kHi + 3] = 200;
    image.bytes[kLo + 3] = 50;
    image.bytes[kHi + 4] = 100;
    image.bytes[kLo + 4] = 50;
    ResetCcImage(image);
    EXPECT_EQ(image.bytes[3], 255);
    EXPECT_EQ(image.bytes[kCh + 3], 255);
    EXPECT_EQ(image.bytes[kLo + 3], 0);
    EXPECT_EQ(image.bytes[kHi + 3], 127);
    EXPECT_EQ(image.bytes[kLo + 4], 50);
    EXPECT_EQ(image.bytes[kHi + 4], 100);
    // The unused ends of the arrays keep what they held.
    for (int offset : {700, 767, kCh + 700, kHi + 767, 3055})
        EXPECT_EQ(image.bytes[offset], 7) << offset;
    EXPECT_EQ(image.Name(), QStringLiteral("(unnamed)"));
}

// Image to table: byte 0x45 shows as channel 5+1 = 6 and mode 4, and the range 3..200 is copied as
// it stands. An entry left unassigned by the reset shows channel 0, controller 0 and range 0..127.
TEST(CcImageToTable, ShowsAssignedAndUnassignedEntries)
{
    CcTable table = TableOf({
        {"#", "Drawbars", "", "", "", "", ""},
        {"1000", "a", "9", "9", "9", "9", "5  (Mid threshold)"},
        {"1001", "b", "9", "9", "9", "9", "0"},
        {"1002", "c", "9", "9", "9", "9", "0"},
        {"1500", "not in the image map", "9", "9", "9", "9", "0"},
    });
    CcSetImage image;
    ResetCcImage(image);
    image.bytes[0] = 7;
    image.bytes[kCh + 0] = 0x45;
    image.bytes[kLo + 0] = 3;
    image.bytes[kHi + 0] = 200;
    image.bytes[2] = 1;
    image.bytes[kCh + 2] = 0x70;  // mode 7: no text for it
    image.SetName(QStringLiteral("My\r\nset"));  // control bytes from a file would split a CSV line
    CcImageToTable(image, table);
    // Adds each mode's text after its digit. Mode 7 has no text and stays a bare digit.
    CcModeDigitsToText(table);

    const QStringList expected[] = {
        {"1000", "a", "6", "7", "3", "200", "4  (Toggle value)"},
        {"1001", "b", "0", "0", "0", "127", "0"},
        {"1002", "c", "1", "1", "0", "127", "7"},
    };
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < cc_col::Count; ++col)
            EXPECT_EQ(table.Cell(col, r + 2), expected[r][col]) << r << ',' << col;
    EXPECT_EQ(table.Cell(cc_col::Channel, 1), QString());  // the header row is left alone
    // The CR and the LF of the name each became one space.
    EXPECT_EQ(table.setName, QStringLiteral("My  set"));
}

// The title line carries the set name as an eighth field. Number columns are written bare and text
// columns are quoted with inner quotes doubled, so a comma inside a description stays one field.
TEST(CcCsv, RowsAreWrittenAsTheToolsReadThem)
{
    CcTable table = TableOf({
        {"#", "Drawbars", "", "", "", "", ""},
        {"1000", "Upper drawbar 16'", "1", "7", "0", "127", "3  (Invert value)"},
        {"1001", "comma,no blank", "0", "0", "0", "127", "0"},
        {"1002", "a \"quoted\" word", "0", "0", "0", "127", "0"},
    });
    table.setName = QStringLiteral("Live rig");
    const QStringList lines = CcCsvLines(table);
    const QStringList expected = {
        "Param,\"KJ6.5 Function\",Channel,CC,min.,max.,\"Value Mode\",\"Live rig\"",
        "#,\"Drawbars\",,,,,\"\"",
        "1000,\"Upper drawbar 16'\",1,7,0,127,\"3  (Invert value)\"",
        "1001,\"comma,no blank\",0,0,0,127,\"0\"",
        "1002,\"a \"\"quoted\"\" word\",0,0,0,127,\"0\"",
    };
    EXPECT_EQ(lines, expected);

    // Every cell reads back unchanged.
    const std::optional<CcTable> back = ParseCcCsv(lines);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->RowCount(), table.RowCount());
    for (int row = 0; row < table.RowCount(); ++row)
        for (int col = 0; col < cc_col::Count; ++col)
            EXPECT_EQ(back->Cell(col, row), table.Cell(col, row)) << row << ',' << col;
    EXPECT_EQ(back->setName, QStringLiteral("Live rig"));
    // Row 0 is the title line and row 1 the # header, so function 1000 is row 2.
    EXPECT_EQ(back->RowOfEntry(0), 2);
}

// A file holds text in the 8-bit code page: a character it lacks reads back as "?", and the
// cells that lose one are named (the editor warns of each when it saves).
TEST(CcCsv, CellsTheCodePageCannotHoldAreNamedAndReadBackAsTheFileHoldsThem)
{
    // Omega, the two CJK characters and o with double acute have no byte in the code page. The
    // euro sign and A umlaut do.
    CcTable table = TableOf({
        {"1019", "\u03a9mega", "\u65e5\u672c", "7", "0", "127", "0"},
        {"1020", "\u20acuro \u00c4rger", "1", "7", "0", "127", "0"},
    });
    table.setName = QStringLiteral("Zug\u0151r");
    EXPECT_EQ(CcCsvLostCells(table), (QStringList{
                                         QStringLiteral("Set name: \"Zug\u0151r\" saved as \"Zug?r\""),
                                         QStringLiteral("Line 2, column 2: \"\u03a9mega\" saved as \"?mega\""),
                                         QStringLiteral("Line 2, column 3: \"\u65e5\u672c\" saved as \"??\""),
                                     }));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.csv"));
    ASSERT_TRUE(SaveCcCsv(path, table));
    CcTable back;
    ASSERT_TRUE(LoadCcCsv(path, back));
    EXPECT_EQ(CcCsvLines(back), CcCsvLines(table));  // the lines are what the file holds
    EXPECT_EQ(back.Cell(cc_col::Description, 1), QStringLiteral("?mega"));
    EXPECT_EQ(back.Cell(cc_col::Channel, 1), QStringLiteral("??"));
    EXPECT_EQ(back.Cell(cc_col::Description, 2), QStringLiteral("\u20acuro \u00c4rger"));
    EXPECT_EQ(back.setName, QStringLiteral("Zug?r"));
    // A table read back holds only characters the code page has, so nothing is reported lost.
    EXPECT_TRUE(CcCsvLostCells(back).isEmpty());
}

TEST(CcCsv, ReadsOldFilesAndShortLines)
{
    // Seven fields on line 1 name the set after the last title; a later row of a number wins;
    // a row without fields stays empty; a number outside 1000..1699 stays out of the map.
    const std::optional<CcTable> t = ParseCcCsv({
        "Param,\"KJ6.5 Function\",Channel,CC,min.,max.,\"Value Mode\"",
        "1000,\"first\",1,7",
        "",
        "999,\"outside\",1,7,0,127,\"0\"",
        "1000,\"second\",2,8,0,127,\"0\",extra",
    });
    ASSERT_TRUE(t);
    EXPECT_EQ(t->setName, QStringLiteral("Value Mode"));
    // There are five rows: the title line, the short row, the empty line, the 999 row and the
    // second 1000 row.
    EXPECT_EQ(t->RowCount(), 5);
    EXPECT_EQ(t->Cell(cc_col::Lowest, 1), QString());
    EXPECT_EQ(t->Cell(cc_col::Number, 2), QString());
    // Entry 0 maps to the later 1000 row, row 4. Its extra ninth field takes no column.
    EXPECT_EQ(t->RowOfEntry(0), 4);
    EXPECT_EQ(t->Cell(cc_col::Mode, 4), QStringLiteral("0"));
}

// A 3072-byte file of 0xFF has no function rows, so the CSV loader refuses it with a reason. A
// missing file is refused too, and neither load touches the table.
TEST(CcCsv, AFileWithoutFunctionRowsLeavesTheTableAlone)
{
    QTemporaryDir dir;
    CcTable table = TableOf({{"1000", "kept", "1", "7", "0", "127", "0"}});
    const QString dat = dir.filePath(QStringLiteral("set.dat"));
    ASSERT_TRUE(WriteAll(dat, QByteArray(3072, char(0xFF))));
    QString why;
    EXPECT_FALSE(LoadCcCsv(dat, table, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(LoadCcCsv(dir.filePath(QStringLiteral("missing.csv")), table));
    EXPECT_EQ(table.Cell(cc_col::Description, 1), QStringLiteral("kept"));
    EXPECT_EQ(table.RowOfEntry(0), 1);
}

// A file of exactly 3072 bytes loads unchanged and saves back identical. Its last byte differs
// from the rest, so a cut or shifted copy would show.
TEST(CcDat, OnlyAWholeSetLoadsAndItLoadsByteForByte)
{
    QTemporaryDir dir;
    QByteArray set(3072, char(1));
    set[3071] = char(9);
    const QString whole = dir.filePath(QStringLiteral("whole.dat"));
    ASSERT_TRUE(WriteAll(whole, set));

    CcSetImage image;
    ASSERT_TRUE(LoadCcDat(whole, image));
    EXPECT_EQ(image.ToBytes(), set);  // the unused ends and the bytes after the name too
    const QString saved = dir.filePath(QStringLiteral("saved.dat"));
    ASSERT_TRUE(SaveCcDat(saved, image));
    EXPECT_EQ(ReadAll(saved), set);
}

// Duplicate rows of a function are named with both row numbers, and the earlier one is ignored.
// Row 1001 is named once, for lowest 300, though its highest 400 is also outside 0..255. Row 1002
// has channel 0, so its controller 200 goes unnamed.
TEST(CcTableProblems, NamesEveryRowDroppedOrChangedAndFunctionsListedTwice)
{
    const CcTable table = TableOf({
        {"#", "Drawbars", "", "", "", "", ""},
        {"1000", "first", "1", "7", "0", "127", "0"},
        {"1001", "", "1", "8", "300", "400", "0"},
        {"1002", "", "0", "200", "0", "127", "0"},  // unassigned: its cells do not matter
        {"1000", "again", "2", "9", "0", "127", "0"},
    });
    const QStringList problems = CcTableProblems(table);
    ASSERT_EQ(problems.size(), 2) << problems.join('\n').toStdString();
    EXPECT_EQ(problems[0], QStringLiteral("### WARNING: Function 1000 is listed twice, in rows 2 and 5: row 2 is ignored"));
    EXPECT_EQ(problems[1], QStringLiteral("### WARNING: Function 1001: lowest value 300 is not 0..255, the function stays unassigned"));

    // The later row of a function is the one the image holds, as a set read back shows it.
    CcSetImage image;
    CcTableToImage(table, image);
    // Entry 0 comes from row 5: controller 9, with channel 2 packed as 0x01.
    EXPECT_EQ(image.bytes[0], 9);
    EXPECT_EQ(image.bytes[kCh + 0], 0x01);
    EXPECT_EQ(image.bytes[1], 255);
}

// Three losses are named when an image is shown as a table: a channel/mode byte with bit 7 set, a
// controller over 127, and an assigned entry with no row. Entry 2 and the entries left unassigned
// by the reset report nothing.
TEST(CcImageLosses, NamesWhatATableCannotShow)
{
    CcTable table = TableOf({{"1000", "", "", "", "", "", ""}, {"1001", "", "", "", "", "", ""}, {"1002", "", "", "", "", "", ""}});
    CcSetImage image;
    ResetCcImage(image);
    image.bytes[0] = 7;
    image.bytes[kCh + 0] = 0x85;  // bit 7 set
    image.bytes[1] = 200;
    image.bytes[kCh + 1] = 0x00;
    image.bytes[2] = 7;
    image.bytes[kCh + 2] = 0x00;  // shown whole
    image.bytes[5] = 7;
    image.bytes[kCh + 5] = 0x00;  // function 1005 has no row
    const QStringList losses = CcImageLosses(image, table);
    ASSERT_EQ(losses.size(), 3) << losses.join('\n').toStdString();
    EXPECT_TRUE(losses[0].contains(QStringLiteral("Function 1000: channel/mode byte 0x85 has bit 7 set")));
    EXPECT_TRUE(losses[1].contains(QStringLiteral("Function 1001: controller 200 is not 0..127")));
    EXPECT_TRUE(losses[2].contains(QStringLiteral("Function 1005 is assigned in the set but has no row")));

    // What the table makes of it when converted back: bit 7 gone, controller 200 unassigned.
    CcImageToTable(image, table);
    CcSetImage back;
    CcTableToImage(table, back);
    // Converted back, 0x85 has lost bit 7, and entry 1, with controller 200, is unassigned.
    EXPECT_EQ(back.bytes[kCh + 0], 0x05);
    EXPECT_EQ(back.bytes[kCh + 1], 255);
}

// Each name byte maps to one character of the 8-bit code page. Leading bytes that look like a byte
// order mark stay characters, and NUL, ESC and DEL become spaces.
TEST(CcSetImage, TheNameIsReadInTheCodePageWhateverItsFirstBytes)
{
    const struct {
        QByteArray bytes;
        QString name;
    } cases[] = {
        {QByteArray("\xFF\xFE" "A\0B", 5), QStringLiteral("\u00FF\u00FE" "A B")},  // not UTF-16
        {QByteArray("\xEF\xBB\xBF" "Set"), QStringLiteral("\u00EF\u00BB\u00BF" "Set")},  // not UTF-8
        {QByteArray("\x1B[2J\x7F" "x"), QStringLiteral(" [2J x")},  // no control character reaches a terminal
    };
    for (const auto& c : cases) {
        CcSetImage image;
        // The length byte at kName is followed by the raw name bytes.
        image.bytes[CcSetImage::kName] = quint8(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), image.bytes.begin() + CcSetImage::kName + 1);
        EXPECT_EQ(image.Name(), c.name) << c.bytes.toHex().toStdString();
    }
}

// ---- Files that are not a CC set -----------------------------------------------------------------

// Every hostile file through both loaders: refused with a reason and nothing changed, or (the
// CSV files with bad rows of this folder) taken with every bad row named.
TEST(CcLoaders, HostileFilesAreRefusedOrTheirBadRowsNamed)
{
    // Both loaders start from known contents so that any change by a refused load shows. The image
    // is filled with 0x21.
    const CcTable before = TableOf({{"1000", "kept", "1", "7", "0", "127", "0"}});
    CcSetImage beforeImage;
    beforeImage.bytes.fill(0x21);
    for (const HostileFile& f : BadCcFiles()) {
        SCOPED_TRACE(f.name.toStdString());
        CcTable table = before;
        QString why;
        // A CSV load may succeed only for a .csv file of the data folder, and then CcTableProblems
        // must name at least one row.
        if (LoadCcCsv(f.path, table, &why)) {
            // Only a CSV with function rows is read; its bad rows are named.
            EXPECT_TRUE(f.name.endsWith(QLatin1String(".csv")));
            EXPECT_FALSE(CcTableProblems(table).isEmpty());
        } else {
            // A refused load gives a reason and leaves the table's lines and entry map as they
            // were.
            EXPECT_FALSE(why.isEmpty());
            EXPECT_EQ(CcCsvLines(table), CcCsvLines(before));
            EXPECT_EQ(table.RowOfEntry(0), 1);
        }
        CcSetImage image = beforeImage;
        why.clear();
        // No file here is a whole set, so the DAT loader refuses every one with a reason, and the
        // image stays the same byte for byte.
        EXPECT_FALSE(LoadCcDat(f.path, image, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(image.ToBytes(), beforeImage.ToBytes());
    }
}

// This is the function list shipped with the editor. Every entry has a row, the set is unnamed,
// and saving reproduces the file byte for byte.
TEST(CcFunctionFile, TheShippedRowsSaveBackByteForByte)
{
    const QString path = QStringLiteral(KJ65_EDITOR_FILES "/KJ65_CustomCCfunction.csv");
    CcTable table;
    ASSERT_TRUE(LoadCcCsv(path, table));
    for (int i = 0; i < kCcEntries; ++i)
        EXPECT_GT(table.RowOfEntry(i), 0) << i;
    EXPECT_EQ(table.setName, QStringLiteral("(unnamed)"));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.csv"));
    ASSERT_TRUE(SaveCcCsv(copy, table));
    EXPECT_EQ(ReadAll(copy), ReadAll(path));
}

}  // namespace
}  // namespace kj65::test
