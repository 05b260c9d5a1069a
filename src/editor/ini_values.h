#pragma once
// INI value files: despite the name, lists of the module's command lines between "WEN=1" and
// "WEN=0", with "/" comment lines.

#include "editor/description_table.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kj65 {

inline const QString kIniTableComment = QStringLiteral("/ Defaults Setup File, Date: ");
inline const QString kIniGroupComment = QStringLiteral("/ Group Setup File, Date: ");

struct t_ini_text {
    QStringList lines;
    int values = 0;  // value lines among them
};

// The file for rows firstRow..lastRow (none when lastRow < firstRow): the comment line with
// the stamp, "WEN=1", a value line for each row tagged "_valid" with a number and value of 0
// or more, a comment with the description (blanks removed) for every other row not tagged
// "_inval", then "WEN=0". A "Button" row with a value above 0 writes 255.
t_ini_text IniValueText(const DescriptionTable& table, int firstRow, int lastRow, const QString& comment,
                        const QString& stamp);

// One value line of a file being loaded.
struct t_ini_line {
    QString key;        // the text before the first "="
    ParamNumber number = 0;  // 1..9999
    int value = 0;      // 0 or more
};

// The value line, or nothing for a line that is skipped: shorter than 2 characters, beginning
// with "/" or ".", without "=", a key that is no number in 1..9999, a value that is no number
// of 0 or more (only the first 99 characters after "=" count).
std::optional<t_ini_line> ParseIniLine(const QString& line);

// A file's value lines, or why the file is no INI value file at all.
struct t_ini_file {
    QString error;  // refused as a whole: unreadable, too large, control characters, no value line
    struct Entry {
        int line = 0;  // 1 = the first line
        QString text;
        t_ini_line value;
    };
    QList<Entry> entries;
    QStringList skipped;  // "Line 4: \"1234 =5\" is no value line"
};
// An INI value file is far smaller; anything larger is refused.
inline constexpr qint64 kMaxIniBytes = qint64{1024} * 1024;
// Reads a file: each line is skipped or taken as ParseIniLine says. A line that is skipped and
// is neither empty, a comment ("/", "."), nor a command of the module's words (WEN=1) is named
// in skipped. The file is refused as a whole when it is larger than kMaxIniBytes, holds a
// control character (a tab aside) or a byte that is no character, or has no value line.
t_ini_file ReadIniValueFile(const QString& path);

// The stamp of the comment line: the date in the short and the time in the long format of the
// user's locale.
QString IniStampNow();

}  // namespace kj65
