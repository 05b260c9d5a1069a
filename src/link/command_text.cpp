/*
 * Checks whether text can go out as one command line, and masks control characters in text meant
 * for logging.
 */
#include "link/command_text.h"

#include <algorithm>

namespace kj65 {

namespace {
bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }
}  // namespace

bool IsCommandText(const QString& text)
{
    // Control characters and anything above U+00FF fail, while empty text passes.
    return std::none_of(text.begin(), text.end(), [](QChar c) { return IsControl(c) || c.unicode() > 0xFF; });
}

QString PrintableText(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown)
        if (IsControl(c))
            c = QLatin1Char('?');
    return shown;
}

}  // namespace kj65
