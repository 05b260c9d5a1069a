/*
 * Provides the fixed lists for the grid's drop-downs and title row, and the CC table itself: a
 * list of text rows that always starts with the title row, plus a map from function number to
 * table row that is updated as rows are appended. Cells stay text, and the free functions at the
 * end read them as numbers.
 */
#include "ccsets/cc_table.h"

namespace kj65 {

const QStringList& CcModeList()
{
    // Built once on first call and shared. Each entry's first character is the digit CcModeDigit
    // reads back, so the list order is the mode numbering.
    static const QStringList modes = {
        QStringLiteral("0  (Limit to min/max)"),  QStringLiteral("1  (Scale to min/max)"),
        QStringLiteral("2  (Ignore out of range)"), QStringLiteral("3  (Invert value)"),
        QStringLiteral("4  (Toggle value)"),      QStringLiteral("5  (Mid threshold)"),
        QStringLiteral("6  (Inverted threshold)"),
    };
    return modes;
}

const QStringList& CcChannelList()
{
    static const QStringList channels = {QStringLiteral("0 (Off)"), QStringLiteral("1 (Upper)"),
                                         QStringLiteral("2 (Lower)"), QStringLiteral("3 (Pedal)"),
                                         QStringLiteral("4 (Special)")};
    return channels;
}

const QStringList& CcColumnTitles()
{
    static const QStringList titles = {QStringLiteral("Param"), QStringLiteral("KJ6.5 Function"),
                                       QStringLiteral("Channel"), QStringLiteral("CC"),
                                       QStringLiteral("min."),   QStringLiteral("max."),
                                       QStringLiteral("Value Mode")};
    return titles;
}

CcTable::CcTable() { Clear(); }

QString CcTable::Cell(int col, int row) const
{
    if (row < 0 || row >= rows_.size() || col < 0 || col >= cc_col::Count)
        return {};
    return rows_[row][col];
}

void CcTable::SetCell(int col, int row, const QString& text)
{
    if (row < 0 || row >= rows_.size() || col < 0 || col >= cc_col::Count)
        return;
    rows_[row][col] = text;
}

void CcTable::Clear()
{
    // Clear and AppendRow are the only writers of rows_, so rows_[0] always exists. A map value of
    // 0 can mean "none" because row 0 is the title row.
    rows_ = {CcColumnTitles()};
    rowMap_.fill(0);
}

void CcTable::SetTitleRow(const QStringList& cells)
{
    // Cut to at most seven cells and padded with empty ones, so Cell can index any column of any
    // row.
    QStringList row = cells.mid(0, cc_col::Count);
    while (row.size() < cc_col::Count)
        row.append(QString());
    rows_[0] = row;
}

void CcTable::AppendRow(const QStringList& cells)
{
    QStringList row = cells.mid(0, cc_col::Count);
    while (row.size() < cc_col::Count)
        row.append(QString());
    rows_.append(row);
    // A number cell that is not a whole number, such as a header's "#", reads as 0 and is left
    // unmapped. For example, "1005" maps entry 5 to this row.
    const int number = CcCellInt(row[cc_col::Number], 0);
    if (number >= kCcFirstFunction && number <= kCcLastFunction)
        rowMap_[size_t(number - kCcFirstFunction)] = int(rows_.size()) - 1;  // a later row wins
}

std::optional<int> CcCellNumber(const QString& text)
{
    bool ok = false;
    // " 12 " gives 12, while "12a" and "" give nothing.
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

int CcCellInt(const QString& text, int fallback) { return CcCellNumber(text).value_or(fallback); }

int CcModeDigit(const QString& text)
{
    // For example, "3  (Invert value)" gives 3.
    return text.isEmpty() ? 0 : text.at(0).unicode() - '0';
}

}  // namespace kj65
