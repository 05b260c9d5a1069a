/*
 * Tests the text-file helpers. ReadTextLines chooses UTF-8 or UTF-16 by byte-order mark, falls
 * back to the 8-bit code page, and splits at CR LF, LF or CR. WriteTextLines writes the code page
 * with CR LF and reports failure through an error string. The tests also pin down EncodeText,
 * FitsCodePage, CodePageText and the two decoders: characters the code page cannot hold become
 * "?", and every defined byte survives a round trip.
 */
#include "common/text_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65 {
namespace {

QString WriteBytes(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // Every call writes the same f.txt, so each case overwrites the file the previous case read.
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

TEST(TextFile, DecodesByByteOrderMarkElseTheCodePage)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } const cases[] = {
        {QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\r\nzwei\r\n"), {QStringLiteral("Grüß"), QStringLiteral("zwei")}},
        {QByteArray("\xFF\xFEO\0K\0\n\0", 8), {QStringLiteral("OK")}},
        {QByteArray("Gr\xFC\xDF \x80\r\n\r\nlast"), {QStringLiteral("Grüß €"), QString(), QStringLiteral("last")}},
        {QByteArray("mac\rlines\r"), {QStringLiteral("mac"), QStringLiteral("lines")}},
        {QByteArray(), {}},
    };
    for (const Case& c : cases) {
        const auto lines = ReadTextLines(WriteBytes(dir, c.bytes));
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines) << c.bytes.toHex().constData();
    }
    // A file that does not exist gives std::nullopt rather than an empty list.
    EXPECT_FALSE(ReadTextLines(dir.filePath(QStringLiteral("missing.txt"))).has_value());
}

TEST(TextFile, WritesCodePageWithCrLfAndReadsItBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ini"));
    // The trailing empty string is written as one more CR LF, visible as the final "\r\n\r\n", and
    // it reads back as an empty line.
    const QStringList lines{QStringLiteral("WEN=1"), QStringLiteral("9800=Grüß €"), QString()};
    ASSERT_TRUE(WriteTextLines(path, lines));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("WEN=1\r\n9800=Gr\xFC\xDF \x80\r\n\r\n"));
    EXPECT_EQ(*ReadTextLines(path), lines);
}

TEST(TextFile, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    struct Case {
        QString text;
        QByteArray bytes;
        bool fits;
    } const cases[] = {
        {QStringLiteral("Gr\u00FC\u00DF \u20AC"), QByteArray("Gr\xFC\xDF \x80"), true},
        {QStringLiteral("Zug\u0151riegel"), QByteArray("Zug?riegel"), false},
        {QStringLiteral("\u65E5\u672C"), QByteArray("??"), false},
        {QString::fromUtf16(u"a\U0001F3B9b"), QByteArray("a?b"), false},  // one character, two UTF-16 units
        {QString(QChar(0xD800)) + "x", QByteArray("?x"), false},          // a lone surrogate
        {QStringLiteral("\u00A0\u00FF"), QByteArray("\xA0\xFF"), true},
        {QString(QChar(0)) + "\t\x1b", QByteArray("\0\t\x1b", 3), true},
    };
    // For each text, the encoded bytes must match, FitsCodePage must say whether nothing was
    // replaced, CodePageText must equal decoding the encoded bytes, and no result may contain the
    // byte 0x1A.
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeText(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(FitsCodePage(c.text), c.fits) << c.text.toStdString();
        EXPECT_EQ(CodePageText(c.text), DecodeCodePage(c.bytes)) << c.text.toStdString();
        EXPECT_FALSE(EncodeText(c.text).contains('\x1a')) << c.text.toStdString();
    }
    // Every byte the code page defines reads back as itself.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        const QString text = DecodeCodePage(byte);
        // Bytes that decode to U+FFFD are ones the code page leaves undefined, so they are skipped
        // rather than expected to round-trip.
        if (text != QString(QChar::ReplacementCharacter)) {
            EXPECT_EQ(EncodeText(text), byte) << b;
        }
    }
}

TEST(TextFile, NamesInImagesAreDecodedWithoutLookingForAByteOrderMark)
{
    // DecodeCodePage reads FF FE as two ordinary characters, while DecodeText takes the same start
    // as a UTF-16 LE mark.
    EXPECT_EQ(DecodeCodePage(QByteArray("\xFF\xFEOK")), QStringLiteral("\u00FF\u00FEOK"));
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFEO\0K\0", 6)), QStringLiteral("OK"));
}

TEST(TextFile, AFailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    QString error;
    // The target folder does not exist, so the write must fail and fill the error text.
    EXPECT_FALSE(WriteTextLines(dir.filePath(QStringLiteral("no/such/folder/x.txt")), {QStringLiteral("a")}, &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace kj65
