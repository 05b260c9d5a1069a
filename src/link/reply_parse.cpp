/*
 * Turns the module's text replies into numbers and substrings. Each parser first drops leading
 * blanks and control characters, then cuts the text at a delimiter and parses what is left. A
 * failed parse gives -1. The functions share no state.
 */
#include "link/reply_parse.h"

#include <QLocale>

namespace kj65 {

namespace {

QString WithoutLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).unicode() <= 0x20)
        ++i;
    return text.mid(i);
}

}  // namespace

int ReplyInt(const QString& reply)
{
    QString text = WithoutLeadingBlanks(reply);
    // Delimiters are tried in this order, and only the first one present cuts. "7=3" has no blank,
    // so it becomes "7" and gives 7.
    for (QChar cut : {QChar(' '), QChar('='), QChar('?')}) {
        const qsizetype at = text.indexOf(cut);
        if (at >= 0) {
            text.truncate(at);
            break;
        }
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : -1;
}

double ReplyFloat(const QString& reply)
{
    QString text = WithoutLeadingBlanks(reply);
    const qsizetype blank = text.indexOf(' ');
    if (blank >= 0)
        text.truncate(blank);
    QLocale c = QLocale::c();
    // Without this option, "1,000" would parse as 1000 instead of failing.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    return ok ? value : -1.0;
}

QString BracketText(const QString& reply, int skip)
{
    // Positions count from 1 as the module's documentation does; a missing "[" is position 0.
    const qsizetype open = reply.indexOf('[') + 1;
    const qsizetype close = reply.indexOf(']') + 1;
    // For "ab[xyz]" with skip 0, open is 3 and close is 7, so first is 4 and last is 6. mid(3, 3)
    // then gives "xyz".
    const qsizetype first = open + skip + 1;
    const qsizetype last = close > 0 ? close - 1 : reply.size() - 1;
    if (first < 1 || last < first)
        return {};
    return reply.mid(first - 1, last - first + 1);
}

QString HexByteText(int value)
{
    // A negative value becomes eight digits, e.g. -1 gives "FFFFFFFF". rightJustified only pads,
    // so 5 gives "05" and longer text is never cut.
    return QString::number(static_cast<quint32>(value), 16).toUpper().rightJustified(2, '0');
}

}  // namespace kj65
