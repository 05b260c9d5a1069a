#include "common/csv_line.h"

#include "common/text_file.h"

namespace kj65 {

namespace {
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kComma = QLatin1Char(',');
}  // namespace

bool IsCsvBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

QStringList SplitCsvLine(const QString& line, bool* unclosedQuote)
{
    if (unclosedQuote)
        *unclosedQuote = false;
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsCsvBlank(line[i]))
            ++i;
    };
    skipBlanks();
    if (i >= n)
        return fields;
    for (;;) {
        QString field;
        if (i < n && line[i] == kQuote) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == kQuote) {
                    if (i + 1 < n && line[i + 1] == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;  // the closing quote
                    closed = true;
                    break;
                }
                field += line[i++];
            }
            if (!closed && unclosedQuote)
                *unclosedQuote = true;
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != kComma && !IsCsvBlank(line[i]))
                ++i;
            field = line.mid(start, i - start);
        }
        fields.append(field);
        skipBlanks();
        if (i >= n)
            break;
        if (line[i] == kComma) {
            ++i;
            skipBlanks();
            if (i >= n) {
                fields.append(QString());  // a comma that ends the line
                break;
            }
        }
        // Without a comma the next field begins right here: "a b" and "\"a\"b" are two fields.
    }
    return fields;
}

namespace {

// A file whose first bytes are EF BB BF, FF FE or FE FF reads as UTF-8 or UTF-16: a cell that
// begins so is quoted, so that it never opens a file with a byte-order mark.
bool LooksLikeByteOrderMark(const QString& cell)
{
    static const QString marks[] = {QStringLiteral("\u00EF\u00BB\u00BF"), QStringLiteral("\u00FF\u00FE"),
                                    QStringLiteral("\u00FE\u00FF")};
    for (const QString& m : marks) {
        if (cell.startsWith(m))
            return true;
    }
    return false;
}

}  // namespace

QString QuoteCsvCell(const QString& text)
{
    // Decided on what the file will hold: the text as the code page keeps it.
    QString cell = CodePageText(text);
    bool quote = LooksLikeByteOrderMark(cell);
    for (QChar c : cell) {
        if (c == kComma || c == kQuote || c.unicode() <= 32) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return cell;
    QString out;
    out.reserve(cell.size() + 2);
    out += kQuote;
    for (QChar c : cell) {
        if (c == kQuote)
            out += kQuote;
        out += c;
    }
    out += kQuote;
    return out;
}

QString JoinCsvRow(const QStringList& cells)
{
    QString line;
    for (const QString& cell : cells) {
        line += QuoteCsvCell(cell);
        line += kComma;
    }
    return line;
}

}  // namespace kj65
