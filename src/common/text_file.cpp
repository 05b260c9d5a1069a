/*
 * Converts between file bytes and text for the module's files. A CodePage table, built on first
 * use, maps every Windows-1252 byte to a UTF-16 unit and back; all decoding without a byte-order
 * mark and all encoding go through it. Reading honours a UTF-8 or UTF-16 byte-order mark before
 * falling back to the code page. Writing always uses the code page, with "?" for any character it
 * lacks. The printable-text helpers escape control characters for messages.
 */
#include "common/text_file.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

namespace kj65 {

namespace {

constexpr const char* kCodePage = "windows-1252";
constexpr char kMissing = '?';

// The code page both ways. Built from the decoder byte by byte, so that encoding is its exact
// inverse: a byte the code page leaves undefined is never written, and no character turns
// into a substitute byte.
class CodePage {
public:
    CodePage()
    {
        QStringDecoder decoder(kCodePage);
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            // If the platform has no Windows-1252 decoder, each byte maps to the Latin-1 character
            // of the same value.
            const QString c = decoder.isValid() ? decoder.decode(byte) : QString::fromLatin1(byte);
            // The decoder is reset between bytes, so no byte's result depends on the byte before
            // it.
            decoder.resetState();
            // A byte that gives no single character maps to U+FFFD and is left out of the reverse
            // table.
            const char16_t u = c.size() == 1 ? c[0].unicode() : char16_t(0xFFFD);
            toUnicode_[b] = u;
            // The first byte found for a character wins, so a character that two bytes decode to
            // always encodes as the lower byte.
            if (u != 0xFFFD && !fromUnicode_.contains(u))
                fromUnicode_.insert(u, char(b));
        }
    }
    static const CodePage& Get()
    {
        static const CodePage page;
        return page;
    }
    std::optional<char> Byte(char32_t c) const
    {
        // Characters beyond the BMP have no byte; toUcs4 has already joined a surrogate pair, so
        // it becomes a single "?".
        if (c > 0xFFFF)
            return std::nullopt;
        const auto it = fromUnicode_.constFind(char16_t(c));
        return it == fromUnicode_.cend() ? std::nullopt : std::optional<char>(*it);
    }
    QString Decode(const QByteArray& bytes) const
    {
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = QChar(toUnicode_[quint8(bytes[i])]);
        return out;
    }

private:
    char16_t toUnicode_[256] = {};
    QHash<char16_t, char> fromUnicode_;
};

// Calls f(byte or nothing) for each character (code point) of the text.
template <typename F>
void ForEachCharacter(const QString& text, F f)
{
    const CodePage& page = CodePage::Get();
    for (const char32_t c : QStringView(text).toUcs4())
        f(page.Byte(c));
}

}  // namespace

QString DecodeText(const QByteArray& bytes)
{
    // encodingForData recognises only a byte-order mark; without one, the bytes are read as the
    // code page.
    if (auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder(bytes);
    }
    return DecodeCodePage(bytes);
}

QString DecodeCodePage(const QByteArray& bytes) { return CodePage::Get().Decode(bytes); }

QByteArray EncodeText(const QString& text)
{
    QByteArray out;
    // One byte is reserved per UTF-16 unit, which is never fewer than the bytes written.
    out.reserve(text.size());
    ForEachCharacter(text, [&out](std::optional<char> b) { out += b.value_or(kMissing); });
    return out;
}

QString CodePageText(const QString& text) { return DecodeCodePage(EncodeText(text)); }

bool FitsCodePage(const QString& text)
{
    bool fits = true;
    ForEachCharacter(text, [&fits](std::optional<char> b) { fits = fits && b.has_value(); });
    return fits;
}

bool IsControlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // The set is C0 (0x00..0x1F), DEL, C1 (0x80..0x9F) and U+FFFD; e.g. ESC (0x1B) shows as "\x1b"
    // in PrintableText.
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == QChar::ReplacementCharacter;
}

QString EscapedCharacter(QChar c)
{
    // The minimum width is 2, so U+FFFD escapes as "\xfffd".
    return QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
}

QString PrintableText(const QString& text, qsizetype maxChars)
{
    // Example: "abcdef" with maxChars 3 gives "abc...".
    const bool cut = maxChars >= 0 && text.size() > maxChars;
    QString out;
    for (const QChar c : cut ? text.left(maxChars) : text)
        out += IsControlCharacter(c) ? EscapedCharacter(c) : QString(c);
    if (cut)
        out += QStringLiteral("...");
    return out;
}

std::optional<QStringList> ReadTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return SplitTextLines(file.readAll());
}

QStringList SplitTextLines(const QByteArray& bytes)
{
    QString text = DecodeText(bytes);
    // A leading U+FEFF is removed, should decoding leave one.
    if (!text.isEmpty() && text.front() == QChar(0xFEFF))
        text.remove(0, 1);
    // CR LF must become LF before lone CRs do; otherwise "a\r\nb" would split into a, an empty
    // line and b.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Example: "a\r\nb\r\n" splits into a, b and an empty string, which is dropped; empty contents
    // give no lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();  // the line end of the last line
    return lines;
}

bool WriteTextLines(const QString& path, const QStringList& lines, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    for (const QString& line : lines) {
        // Every line, the last one too, is written in the code page and followed by CR LF; the
        // target is replaced only when commit() succeeds.
        file.write(EncodeText(line));
        file.write("\r\n", 2);
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace kj65
