/*
 * Builds and reads INI value files. IniValueText turns a run of table rows into the file's lines.
 * ReadIniValueFile checks a file's size and characters, then hands each line to ParseIniLine; it
 * keeps the value lines with their 1-based line numbers and names the lines that are neither
 * values, comments nor module commands. IniStampNow gives the date text that follows the comment
 * line's prefix. The functions share no state.
 */
#include "editor/ini_values.h"

#include "common/text_file.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace kj65 {

namespace {
// Only the first 99 characters after "=" are parsed as the value, and a skipped line is quoted cut
// to this length.
constexpr int kIniValueChars = 99;
// A Button row with any value above 0 is written as 255. For example, a value of 1 on such a row
// writes "number=255".
constexpr int kButtonOn = 255;
}  // namespace

t_ini_text IniValueText(const DescriptionTable& table, int firstRow, int lastRow, const QString& comment,
                        const QString& stamp)
{
    t_ini_text out;
    out.lines.append(comment + stamp);
    out.lines.append(QStringLiteral("WEN=1"));
    // The loop stops at lastRow or at the table's end, whichever comes first. When lastRow is
    // below firstRow, only the comment line and the two WEN lines are written.
    for (int r = firstRow; r <= lastRow && r < table.RowCount(); ++r) {
        // A cell that is no number becomes -1, which keeps the row out of the value lines below.
        const qint32 number = CellNumber(table.Cell(desc_col::Number, r)).value_or(-1);
        qint32 value = CellNumber(table.Cell(desc_col::Value, r)).value_or(-1);
        if (table.Cell(desc_col::Editor, r).contains(QLatin1String("Button")) && value > 0)
            value = kButtonOn;
        const QString tag = table.Cell(desc_col::Destination, r);
        // A "_valid" row writes "number=value" and counts only when both cells are numbers of 0 or
        // more; otherwise it falls through to a comment like any other row. A row tagged "_inval"
        // writes nothing at all.
        if (tag.contains(QLatin1String("_valid")) && number >= 0 && value >= 0) {
            out.lines.append(QStringLiteral("%1=%2").arg(number).arg(value));
            ++out.values;
        } else if (!tag.contains(QLatin1String("_inval"))) {
            QString title = table.Cell(desc_col::Description, r);
            // Blanks are removed from the description, so "Perc Setup" is written as "/
            // PercSetup".
            title.remove(QLatin1Char(' '));
            out.lines.append(QStringLiteral("/ ") + title);
        }
    }
    out.lines.append(QStringLiteral("WEN=0"));
    return out;
}

std::optional<t_ini_line> ParseIniLine(const QString& line)
{
    if (line.size() < 2 || line.startsWith(QLatin1Char('/')) || line.startsWith(QLatin1Char('.')))
        return std::nullopt;
    // The first "=" splits the line into key and value text.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    t_ini_line out;
    out.key = line.left(eq);
    const std::optional<qint32> number = CellNumber(out.key);
    // The key must be a number from 1 to below param::Count. A word such as "WEN" or a key of "0"
    // gives nothing.
    if (!number || *number < 1 || *number >= param::Count)
        return std::nullopt;
    const std::optional<qint32> value = CellNumber(line.mid(eq + 1, kIniValueChars));
    // Only negative values are rejected here; whether the row takes the value is left to the
    // loader.
    if (!value || *value < 0)
        return std::nullopt;
    out.number = *number;
    out.value = *value;
    return out;
}

namespace {

// A line of the module's own commands ("WEN=1"): a word of letters before "=".
bool IsCommandLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A result of 0 or below covers both a line without "=" and a line that starts with "=".
    if (eq <= 0)
        return false;
    // Every character before "=" must be a letter. "WEN=1" is a command, while "WEN2=1" and "
    // WEN=1" are reported as skipped.
    for (qsizetype i = 0; i < eq; ++i) {
        if (!line[i].isLetter())
            return false;
    }
    return true;
}

// A tab passes as ordinary whitespace; any other control character refuses the file.
bool IsForeign(QChar c) { return c != QLatin1Char('\t') && IsControlCharacter(c); }

}  // namespace

t_ini_file ReadIniValueFile(const QString& path)
{
    t_ini_file file;
    const QFileInfo info(path);
    if (!info.isFile()) {
        file.error = QStringLiteral("no file %1").arg(path);
        return file;
    }
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (info.size() > kMaxIniBytes) {
        file.error = QStringLiteral("the file holds %1 bytes; an INI value file holds at most %2")
                         .arg(info.size())
                         .arg(kMaxIniBytes);
        return file;
    }
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines) {
        file.error = QStringLiteral("cannot read %1").arg(path);
        return file;
    }
    for (int k = 0; k < lines->size(); ++k) {
        const QString& line = (*lines)[k];
        // A single foreign character refuses the whole file. The entries gathered from earlier
        // lines are dropped, so a refused file hands over no values.
        if (std::any_of(line.begin(), line.end(), IsForeign)) {
            file.error = QStringLiteral("line %1 holds a control character or a byte that is no character; "
                                        "not an INI value file")
                             .arg(k + 1);
            file.entries.clear();
            return file;
        }
        if (const std::optional<t_ini_line> value = ParseIniLine(line)) {
            file.entries.append({k + 1, line, *value});
            continue;
        }
        // The length test uses the trimmed line, so a line of blanks is passed over silently. The
        // "/" and "." tests use the raw line, so " / note" is reported as skipped.
        const QString trimmed = line.trimmed();
        if (trimmed.size() < 2 || line.startsWith(QLatin1Char('/')) || line.startsWith(QLatin1Char('.')) ||
            IsCommandLine(line))
            continue;
        file.skipped.append(QStringLiteral("Line %1: \"%2\" is no value line (number=value)")
                                .arg(k + 1)
                                .arg(line.left(kIniValueChars)));
    }
    // A file made only of comments and commands is still refused, because it holds no value to
    // load.
    if (file.entries.isEmpty())
        file.error = QStringLiteral("no value line (number=value); not an INI value file");
    return file;
}

QString IniStampNow()
{
    // The system locale makes the stamp follow the user's date and time settings.
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat);
}

}  // namespace kj65
