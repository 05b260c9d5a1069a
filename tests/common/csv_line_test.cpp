// The comma-separated line syntax: how lines split into fields, and that written rows read back.
#include "common/csv_line.h"

#include <gtest/gtest.h>

using namespace kj65;

namespace {

struct SplitCase {
    const char* name;
    QString line;
    QStringList fields;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class CsvLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CsvLineSplit, GivesTheFields)
{
    EXPECT_EQ(SplitCsvLine(GetParam().line), GetParam().fields) << GetParam().line.toStdString();
}

const QString kTab = QStringLiteral("\t");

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

}  // namespace
