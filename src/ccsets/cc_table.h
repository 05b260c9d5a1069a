#pragma once
// The CC table: one row per module function (1000..1699) with the MIDI channel, controller
// number, value range and value mode that make the function follow a control change, plus
// section header rows ("#") and the title row 0. Cells are text, as the user typed or a file
// gave them; the conversions read them as numbers.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kj65 {

namespace cc_col {
enum : int { Number = 0, Description, Channel, Controller, Lowest, Highest, Mode, Count };
}

inline constexpr int kCcFirstFunction = 1000;
inline constexpr int kCcEntries = 700;  // functions 1000..1699
inline constexpr int kCcLastFunction = kCcFirstFunction + kCcEntries - 1;
inline constexpr char kCcUnnamed[] = "(unnamed)";
inline constexpr char kCcFunctionFile[] = "KJ65_CustomCCfunction.csv";

// The value modes, index = mode; the first character is always the mode digit.
const QStringList& CcModeList();
// The channel list of the channel editor, index = channel.
const QStringList& CcChannelList();
// The column titles of row 0.
const QStringList& CcColumnTitles();

class CcTable {
public:
    CcTable();  // the title row only

    int RowCount() const { return int(rows_.size()); }
    // Empty outside the table.
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    bool IsHeaderRow(int row) const { return Cell(cc_col::Number, row) == QLatin1String("#"); }

    // Cuts the table to its title row and forgets every function's row.
    void Clear();
    // Appends a row of up to 7 cells (missing ones stay empty) and maps its function number.
    void AppendRow(const QStringList& cells);
    void SetTitleRow(const QStringList& cells);

    // CcRowMap: the table row of function 1000 + i, 0 for none.
    int RowOfEntry(int i) const { return i >= 0 && i < kCcEntries ? rowMap_[size_t(i)] : 0; }

    QString setName = QString::fromLatin1(kCcUnnamed);

private:
    QList<QStringList> rows_;
    std::array<int, kCcEntries> rowMap_{};
};

// A cell read as a whole number (blanks around it allowed), nothing or fallback when it is none.
std::optional<int> CcCellNumber(const QString& text);
int CcCellInt(const QString& text, int fallback);
// The mode digit of a mode cell: its first character minus '0', 0 when the cell is empty.
int CcModeDigit(const QString& text);

}  // namespace kj65
