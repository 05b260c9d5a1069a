#include "link/reply_parse.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

namespace kj65 {
namespace {

struct IntCase {
    const char* reply;
    int expected;
};

TEST(ReplyInt, ReadsTheLeadingNumber)
{
    const IntCase cases[] = {
        {"165", 165},
        {"   42 dB", 42},           // leading blanks, unit after a blank
        {"1511=165", 1511},         // "<n>=<v>" gives n
        {"254?", 254},
        {"-7", -7},
        {"12 = 5", 12},             // the blank is cut before the "="
        {"", -1},
        {"   ", -1},
        {"KJ6.5", -1},              // no digits
        {"ERR", -1},
        {"5.625 KJ6", -1},          // a decimal is not an integer
        {"99999999999", -1},        // out of range
        {"\x01\x02garbage", -1},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(ReplyInt(QString::fromLatin1(c.reply)), c.expected) << "reply: " << c.reply;
}

TEST(ReplyFloat, ReadsADecimalPointWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may not exist here; the Qt default above does

    EXPECT_DOUBLE_EQ(ReplyFloat(QStringLiteral("5.625 KJ6.5")), 5.625);
    EXPECT_DOUBLE_EQ(ReplyFloat(QStringLiteral("  53.07")), 53.07);
    EXPECT_DOUBLE_EQ(ReplyFloat(QStringLiteral("5,625")), -1.0);  // a comma is not a separator here
    EXPECT_DOUBLE_EQ(ReplyFloat(QStringLiteral("1,000")), -1.0);
    EXPECT_DOUBLE_EQ(ReplyFloat(QString()), -1.0);
    EXPECT_DOUBLE_EQ(ReplyFloat(QStringLiteral("ERR")), -1.0);

    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}

TEST(BracketText, TakesTheTextBetweenTheBrackets)
{
    struct Case {
        const char* reply;
        int skip;
        const char* expected;
    } const cases[] = {
        {"[Full Organ]", 0, "Full Organ"},
        {"9800=[Jazz 1] ", 0, "Jazz 1"},
        {"[OWNER: Jane Organist]", 7, "Jane Organist"},
        {"[Full Organ", 0, "Full Orga"},   // without "]" the last character is dropped
        {"no brackets", 0, "no bracket"},  // missing "[" counts as position 0
        {"]x[", 0, ""},
        {"", 0, ""},
        {"[]", 0, ""},
        {"[OWNER:]", 7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BracketText(QString::fromLatin1(c.reply), c.skip), QString::fromLatin1(c.expected))
            << "reply: " << c.reply;
}

TEST(ReplyParsers, SurviveAMegabyteOfGarbage)
{
    QString huge(1 << 20, QChar('x'));
    huge[500000] = QChar(']');
    EXPECT_EQ(ReplyInt(huge), -1);
    EXPECT_DOUBLE_EQ(ReplyFloat(huge), -1.0);
    EXPECT_EQ(BracketText(huge, 0).size(), 500000);  // no "[": from the first character
    EXPECT_EQ(ReplyInt(QStringLiteral("7") + huge.replace(']', 'y')), -1);
}

TEST(HexByteText, WritesTwoDigitsAndAllDigitsForNegativeValues)
{
    EXPECT_EQ(HexByteText(0x53), QStringLiteral("53"));
    EXPECT_EQ(HexByteText(7), QStringLiteral("07"));
    EXPECT_EQ(HexByteText(0x1AB), QStringLiteral("1AB"));
    EXPECT_EQ(HexByteText(-1), QStringLiteral("FFFFFFFF"));
}

}  // namespace
}  // namespace kj65
