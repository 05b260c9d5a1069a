#pragma once
// What a command line may hold. A line end or control byte would end or split the line on the
// serial cable and break the module's parser in a SysEx frame.

#include <QString>

namespace kj65 {

// One line of 8-bit text: no control characters, nothing beyond the 8-bit code page.
bool IsCommandText(const QString& text);
// Control characters shown as "?", so that a line that reports the text stays one clean line.
QString PrintableText(const QString& text);

}  // namespace kj65
