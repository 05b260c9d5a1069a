// The comma-separated line syntax: how lines split into fields, and that written rows read back.
#include "common/csv_line.h"

#include <gtest/gtest.h>

using namespace kj65;

namespace {

// One row of the parameterised split test: a printable name, the input line, and the fields
// SplitCsvLine must return.
struct SplitCase {
    const char* name;
    QString line;
    QStringList fields;
};

// gtest calls PrintTo when it reports a failing parameter, so only the case name is printed
// instead of the raw struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class CsvLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CsvLineSplit, GivesTheFields)
{
    EXPECT_EQ(SplitCsvLine(GetParam().line), GetParam().fields) << GetParam().line.toStdString();
}

const QString kTab = QStringLiteral("\t");

// The cases fix the splitting rules. Unquoted runs of blanks, including tabs and control
// characters such as \x01, separate fields but never make empty ones. Each comma does make a
// field, so "a,b,  " gives a trailing empty field. Quoted text keeps blanks and commas, a doubled
// quote inside it stands for one quote, and text right after a closing quote starts a new field.
// The lambda turns each case name into the gtest test name.
INSTANTIATE_TEST_SUITE_P(
    Lines, CsvLineSplit,
    ::testing::Values(
        SplitCase{"Empty", QString(), {}},
        SplitCase{"OnlyBlanks", QStringLiteral(" \t \x01 "), {}},
        SplitCase{"Plain", QStringLiteral("1234,Foo,5"), {"1234", "Foo", "5"}},
        SplitCase{"BlankSplitsUnquoted", QStringLiteral("1,Upper DB,3"), {"1", "Upper", "DB", "3"}},
        SplitCase{"BlanksAroundCommas", QStringLiteral("  1 ,\t2 , 3  "), {"1", "2", "3"}},
        SplitCase{"EmptyBetweenCommas", QStringLiteral("a,,b"), {"a", "", "b"}},
        SplitCase{"EmptyFirstField", QStringLiteral(",a"), {"", "a"}},
        SplitCase{"TrailingCommaAddsEmpty", QStringLiteral("a,b,"), {"a", "b", ""}},
        SplitCase{"TrailingCommaThenBlanks", QStringLiteral("a,b,  "), {"a", "b", ""}},
        SplitCase{"OnlyAComma", QStringLiteral(","), {"", ""}},
        SplitCase{"QuotedKeepsBlanksAndCommas", QStringLiteral("1,\"Upper DB, left\",3"), {"1", "Upper DB, left", "3"}},
        SplitCase{"DoubledQuoteInside", QStringLiteral("\"say \"\"hi\"\"\",x"), {"say \"hi\"", "x"}},
        SplitCase{"EmptyQuoted", QStringLiteral("\"\",x"), {"", "x"}},
        SplitCase{"UnclosedQuoteRunsToEnd", QStringLiteral("a,\"b, c"), {"a", "b, c"}},
        SplitCase{"TextRightAfterQuoteIsNextField", QStringLiteral("\"a\"b,c"), {"a", "b", "c"}},
        SplitCase{"QuoteInsideUnquotedIsText", QStringLiteral("ab\"c,d"), {"ab\"c", "d"}},
        SplitCase{"TabSeparates", QStringLiteral("a") + kTab + QStringLiteral("b"), {"a", "b"}},
        SplitCase{"EightBitText", QStringLiteral("1,\"Fu\u00dfbass \u00b0\",2"), {"1", "Fu\u00dfbass \u00b0", "2"}},
        SplitCase{"WindowsToolRow", QStringLiteral("1000,\"Upper DB 16\",0,preset_valid_0,8,Track,\"Drawbar 16'\",,"),
                  {"1000", "Upper DB 16", "0", "preset_valid_0", "8", "Track", "Drawbar 16'", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cells include every character that forces quoting or could be taken for a separator: comma,
// quote, leading or trailing blank, tab, a control character, an empty cell and "#". Each must
// come back from SplitCsvLine unchanged.
TEST(CsvLineRoundTrip, EveryCellReadsBackFromAWrittenRow)
{
    const QStringList cells = {
        "plain", "", "two words", "a,b", "say \"hi\"", "\"", ",", " lead", "trail ", "tab\there",
        "ctl\x01x", "\"\"", "umlaut \u00e4", "#",
    };
    const QString line = JoinCsvRow(cells);
    QStringList expected = cells;
    expected.append(QString());  // every cell ends with a comma
    EXPECT_EQ(SplitCsvLine(line), expected) << line.toStdString();
}

// Only cells with a blank, comma or quote are wrapped in quotes, and inner quotes are doubled. For
// example, 5" disk becomes "5"" disk". An empty cell stays empty rather than becoming "".
TEST(CsvLineRoundTrip, QuotesOnlyWhereNeeded)
{
    EXPECT_EQ(QuoteCsvCell("1234"), "1234");
    EXPECT_EQ(QuoteCsvCell("preset_valid_0"), "preset_valid_0");
    EXPECT_EQ(QuoteCsvCell(""), "");
    EXPECT_EQ(QuoteCsvCell("Upper DB"), "\"Upper DB\"");
    EXPECT_EQ(QuoteCsvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(QuoteCsvCell("5\" disk"), "\"5\"\" disk\"");
    EXPECT_EQ(JoinCsvRow({"1", "Upper DB", ""}), "1,\"Upper DB\",,");
}

TEST(CsvLineRoundTrip, QuotingIsDecidedOnWhatTheCodePageKeeps)
{
    // A character Windows-1252 lacks is written as "?", never as a byte the reader splits at.
    EXPECT_EQ(QuoteCsvCell(QStringLiteral("Zug\u0151riegel")), "Zug?riegel");
    EXPECT_EQ(JoinCsvRow({"1000", QStringLiteral("Zug\u0151riegel"), "5"}), "1000,Zug?riegel,5,");
    // A NUL and a cell that would open the file with a byte-order mark are quoted.
    EXPECT_EQ(QuoteCsvCell(QString(QChar(0)) + "x"), QString("\"") + QChar(0) + "x\"");
    // Written in the code page, these three starts give the UTF-8, UTF-16 LE and UTF-16 BE
    // byte-order marks. A cell starting with any of them must be quoted so the file cannot begin
    // with a mark.
    for (const char16_t* mark : {u"\u00EF\u00BB\u00BFx", u"\u00FF\u00FEx", u"\u00FE\u00FFx"}) {
        const QString cell = QString::fromUtf16(mark);
        EXPECT_EQ(QuoteCsvCell(cell), "\"" + cell + "\"") << cell.toStdString();
    }
}

// SplitCsvLine reports through its optional bool pointer whether the line ended inside quotes.
// Take "\"x\"\"" as an example: the quote after x is doubled, so it is text, and no closing quote
// follows.
TEST(CsvLineSplit, SaysWhenAQuoteHasNoEnd)
{
    struct Case {
        QString line;
        bool unclosed;
    } const cases[] = {
        {"a,\"b, c", true}, {"\"", true}, {"a,\"b\",c", false}, {"\"say \"\"hi\"\"\"", false},
        {"ab\"c,d", false}, {"\"x\"\"", true},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected answer, so the check fails unless
        // SplitCsvLine actually writes it.
        bool unclosed = !c.unclosed;
        SplitCsvLine(c.line, &unclosed);
        EXPECT_EQ(unclosed, c.unclosed) << c.line.toStdString();
    }
}

}  // namespace
