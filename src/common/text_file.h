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
// Decodes file contents: UTF-8/UTF-16 by byte-order mark, else the 8-bit code page.
QString DecodeText(const QByteArray& bytes);
// Encodes text in the 8-bit code page (characters it lacks become "?").
QByteArray EncodeText(const QString& text);
// Writes the lines with CR LF to a temporary name and renames it into place.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace kj65
