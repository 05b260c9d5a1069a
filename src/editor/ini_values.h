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

// The stamp of the comment line: the date in the short and the time in the long format of the
// user's locale.
QString IniStampNow();

}  // namespace kj65
