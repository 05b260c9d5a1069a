#pragma once
// Text files as the module's tools have always written them: the 8-bit Windows code page
// (Windows-1252, Latin-1 where the platform lacks it) with CR LF line ends; reading detects a
// byte-order mark first.

#include <QString>
#include <QStringList>

#include <optional>

namespace kj65 {

// The lines of a text file, or nothing when it cannot be opened.
std::optional<QStringList> ReadTextLines(const QString& path);
// The lines of file contents as ReadTextLines takes them: a byte-order mark honoured, CR LF, LF
// or CR ending a line.
QStringList SplitTextLines(const QByteArray& bytes);
// Decodes file contents: UTF-8/UTF-16 by byte-order mark, else the 8-bit code page.
QString DecodeText(const QByteArray& bytes);
// Decodes bytes in the 8-bit code page alone, whatever they begin with (names inside binary
// images, where FF FE is two characters and no byte-order mark).
QString DecodeCodePage(const QByteArray& bytes);
// Encodes text in the 8-bit code page, one byte per character: a character it lacks becomes
// "?" (never a control byte that a reader would take for a separator).
QByteArray EncodeText(const QString& text);
// The text as it reads back after EncodeText: each character the code page lacks is "?".
QString CodePageText(const QString& text);
// True when every character of the text survives EncodeText.
bool FitsCodePage(const QString& text);
// True for a character no text of the module's files holds: a control character (C0, DEL, C1)
// or U+FFFD, which stands for bytes that are no character of the file's encoding.
bool IsControlCharacter(QChar c);
// A control character as a message or a terminal shows it: "\x1b".
QString EscapedCharacter(QChar c);
// The text as a message or a terminal shows it: each control character escaped, and when
// maxChars >= 0 the text cut after that many characters, "..." marking the cut.
QString PrintableText(const QString& text, qsizetype maxChars = -1);
// Writes the lines with CR LF to a temporary name and renames it into place.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace kj65
