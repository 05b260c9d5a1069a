#pragma once
// The parameter description table: one row per parameter of the module, read from
// "KJ65_EditArrDesc.kj6", with a record per row that says where the module keeps the value,
// which editor it gets and its range, and the map from parameter number to row.

#include "link/link_types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kj65 {

// Where the module stores a parameter.
enum class t_savedest : quint8 {
    save_preset_0,
    save_preset_1,
    save_preset_2,
    save_preset_3,
    save_preset_4,
    save_preset_5,
    save_preset_6,
    save_preset_7,
    save_eeprom,
    save_init,
    save_upper,
    save_lower,
    save_pedal,
    save_header,
    save_none,
};

// Which editor a row's value gets.
enum class t_edit_type : quint8 {
    et_none,
    et_track,
    et_button,
    et_bits,
    et_dropdown,
    et_dropdown_btn,
    et_dropdown_adc,
};

// What a row's cells mean, as numbers.
struct t_sg_item {
    qint32 param_nr = -1;
    t_savedest row_type = t_savedest::save_none;
    t_edit_type edit_type = t_edit_type::et_none;
    qint32 value = 0;
    qint32 scaled_value = 0;  // value as a share of max, 0..100
    qint32 max = 255;         // never 0
};

// Columns of the description table.
namespace desc_col {
inline constexpr int Number = 0;
inline constexpr int Description = 1;
inline constexpr int Value = 2;
inline constexpr int Destination = 3;  // on a header row: the section's jump key
inline constexpr int Max = 4;
inline constexpr int Editor = 5;
inline constexpr int Help = 6;
inline constexpr int Kept = 7;
inline constexpr int Count = 8;
}  // namespace desc_col

// Column 0 of a section header row.
inline const QString kHeaderMark = QStringLiteral("#");

// A table of text cells read by the line syntax: one row per line, row 0 the title row.
struct ListTable {
    int columns = 0;
    QList<QStringList> rows;  // every row has exactly `columns` cells

    explicit ListTable(int columnCount = 0) : columns(columnCount) {}
    int RowCount() const { return int(rows.size()); }
    // The cell, or an empty text outside the table.
    QString Cell(int column, int row) const;
    // Replaces the rows by the fields of the lines (missing fields empty, extra ones dropped).
    void SetLines(const QStringList& lines);
};

// Parameter number -> row index, for the numbers 1..9999.
class ParamRowMap {
public:
    // Length: the larger of 1000 and the highest number of 1..9999 in column 0, plus 256.
    void Build(const ListTable& table);
    // The row, or nothing for a number outside the map or without a row.
    std::optional<int> Row(ParamNumber n) const;
    int Size() const { return int(rows_.size()); }

private:
    QList<qint32> rows_;
};

// The value the table last showed or sent for each parameter 0..9999.
class ShownValues {
public:
    quint8 Get(ParamNumber n) const { return InRange(n) ? values_[size_t(n)] : 0; }
    void Set(ParamNumber n, quint8 v)
    {
        if (InRange(n))
            values_[size_t(n)] = v;
    }
    static bool InRange(ParamNumber n) { return n >= 0 && n < param::Count; }

private:
    std::array<quint8, param::Count> values_{};
};

// The description table with its records and map.
struct DescriptionTable {
    ListTable cells{desc_col::Count};
    QList<t_sg_item> items;  // one per row, row 0 included
    ParamRowMap rowMap;

    int RowCount() const { return cells.RowCount(); }
    QString Cell(int column, int row) const { return cells.Cell(column, row); }
    // Rebuilds the records and the map from the cells.
    void Rebuild();
    // Sets a row's value: column 2, value and scaled_value.
    void SetRowValue(int row, qint32 value);
    // Column 0 is exactly "#".
    bool IsHeaderRow(int row) const { return Cell(desc_col::Number, row) == kHeaderMark; }
};

// A cell read as a decimal integer: optional sign and digits, nothing else, within 32 bits.
std::optional<qint32> CellNumber(const QString& text);
// value * 100 / max in 64 bits (truncating), kept within 0..100.
qint32 ScaledValue(qint64 value, qint64 max);
// The record of one row of cells.
t_sg_item MakeItem(const QStringList& cells);
t_savedest RowTypeOf(const QString& destination, const QString& number);
t_edit_type EditTypeOf(const QString& keyword);

// The file's lines into the table. False with the reason when it cannot be read; the table is
// then unchanged.
bool LoadListTable(const QString& path, ListTable& table, QString* error = nullptr);
// LoadListTable, then the records and the map.
bool LoadDescriptionTable(const QString& path, DescriptionTable& table, QString* error = nullptr);
// A cell the file cannot hold as it stands: a character the 8-bit code page lacks is saved as
// "?", a line break as a blank.
struct t_cell_change {
    int row = 0;
    int column = 0;
    QString before;
    QString after;  // what reads back
};
// The cell as a saved file holds it.
QString SavedCell(const QString& cell);
// Every cell that a save changes, in row and column order.
QList<t_cell_change> SaveChanges(const DescriptionTable& table);
// Every row, every column, each cell followed by a comma and quoted where it must be, CR LF,
// in the 8-bit code page; the cells of SaveChanges as SavedCell makes them.
bool SaveDescriptionTable(const QString& path, const DescriptionTable& table, QString* error = nullptr);
// The rows as SaveDescriptionTable writes them.
QStringList DescriptionTableLines(const DescriptionTable& table);

std::optional<int> RowOfParam(const DescriptionTable& table, ParamNumber n);

}  // namespace kj65
