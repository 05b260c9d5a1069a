#include "editor/ini_values.h"

#include <QDateTime>
#include <QLocale>

namespace kj65 {

namespace {
constexpr int kIniValueChars = 99;
constexpr int kButtonOn = 255;
}  // namespace

t_ini_text IniValueText(const DescriptionTable& table, int firstRow, int lastRow, const QString& comment,
                        const QString& stamp)
{
    t_ini_text out;
    out.lines.append(comment + stamp);
    out.lines.append(QStringLiteral("WEN=1"));
    for (int r = firstRow; r <= lastRow && r < table.RowCount(); ++r) {
        const qint32 number = CellNumber(table.Cell(desc_col::Number, r)).value_or(-1);
        qint32 value = CellNumber(table.Cell(desc_col::Value, r)).value_or(-1);
        if (table.Cell(desc_col::Editor, r).contains(QLatin1String("Button")) && value > 0)
            value = kButtonOn;
        const QString tag = table.Cell(desc_col::Destination, r);
        if (tag.contains(QLatin1String("_valid")) && number >= 0 && value >= 0) {
            out.lines.append(QStringLiteral("%1=%2").arg(number).arg(value));
            ++out.values;
        } else if (!tag.contains(QLatin1String("_inval"))) {
            QString title = table.Cell(desc_col::Description, r);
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
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    t_ini_line out;
    out.key = line.left(eq);
    const std::optional<qint32> number = CellNumber(out.key);
    if (!number || *number < 1 || *number >= param::Count)
        return std::nullopt;
    const std::optional<qint32> value = CellNumber(line.mid(eq + 1, kIniValueChars));
    if (!value || *value < 0)
        return std::nullopt;
    out.number = *number;
    out.value = *value;
    return out;
}

QString IniStampNow()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), QLocale::LongFormat);
}

}  // namespace kj65
