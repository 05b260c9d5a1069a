/*
 * Turns the description file's text rows into per-row records and a parameter-number-to-row map,
 * and writes the rows back. LoadDescriptionTable reads the file through LoadListTable into a
 * ListTable padded to eight columns, then Rebuild derives one t_sg_item per row with MakeItem and
 * builds the ParamRowMap. SetRowValue keeps the Value cell and its record in step. Saving runs
 * each cell through SavedCell, and SaveChanges reports the cells that SavedCell alters.
 */
#include "editor/description_table.h"

#include "common/csv_line.h"
#include "common/text_file.h"

#include <QFile>

#include <algorithm>

namespace kj65 {

namespace {

constexpr qint32 kDefaultMax = 255;
constexpr int kRowMapMinimum = 1000;
constexpr int kRowMapSpare = 256;

struct PresetTag {
    const char* text;
    t_savedest dest;
};
// Each tag must equal the whole destination cell.
constexpr PresetTag kPresetTags[] = {
    {"preset_valid_0", t_savedest::save_preset_0}, {"preset_valid_1", t_savedest::save_preset_1},
    {"preset_valid_2", t_savedest::save_preset_2}, {"preset_valid_3", t_savedest::save_preset_3},
    {"preset_valid_4", t_savedest::save_preset_4}, {"preset_valid_5", t_savedest::save_preset_5},
    {"preset_valid_6", t_savedest::save_preset_6}, {"preset_valid_7", t_savedest::save_preset_7},
};

// Later entries override earlier ones.
struct ContainsTag {
    const char* text;
    t_savedest dest;
};
// Each tag only has to occur somewhere in the cell and is checked after the preset tags. For
// "eep_init_x", "eep_" sets save_eeprom and then "init_" replaces it with save_init.
constexpr ContainsTag kContainsTags[] = {
    {"valid_upper", t_savedest::save_upper}, {"valid_lower", t_savedest::save_lower},
    {"valid_pedal", t_savedest::save_pedal}, {"eep_", t_savedest::save_eeprom},
    {"init_", t_savedest::save_init},
};

struct EditorKeyword {
    const char* text;
    t_edit_type type;
};
constexpr EditorKeyword kEditorKeywords[] = {
    {"Track", t_edit_type::et_track},       {"Button", t_edit_type::et_button},
    {"Bits", t_edit_type::et_bits},         {"DropDown", t_edit_type::et_dropdown},
    {"DropDownBtn", t_edit_type::et_dropdown_btn}, {"DropDownADC", t_edit_type::et_dropdown_adc},
};

// 0 is excluded, so parameter number 0 never gets a row in the map.
bool InParamRange(qint64 n) { return n >= 1 && n < param::Count; }

}  // namespace

std::optional<qint32> CellNumber(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Only one leading sign is allowed, and a lone "+" or "-" is refused. Spaces are refused too,
    // so callers trim first.
    qsizetype i = (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // The digit check above cannot catch overflow; toInt fails on values outside 32 bits, for
    // example "3000000000".
    const qint32 v = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

qint32 ScaledValue(qint64 value, qint64 max)
{
    if (max == 0)
        return 0;
    // The product is taken in 64 bits, so a large value cannot overflow. Example: value 128, max
    // 255 gives 12800 / 255 = 50.
    return qint32(std::clamp<qint64>(value * 100 / max, 0, 100));
}

t_savedest RowTypeOf(const QString& destination, const QString& number)
{
    t_savedest dest = t_savedest::save_none;
    for (const PresetTag& tag : kPresetTags) {
        if (destination == QLatin1String(tag.text))
            dest = tag.dest;
    }
    for (const ContainsTag& tag : kContainsTags) {
        if (destination.contains(QLatin1String(tag.text)))
            dest = tag.dest;
    }
    // A "#" anywhere in the number cell overrides every destination tag.
    if (number.contains(kHeaderMark))
        dest = t_savedest::save_header;
    return dest;
}

t_edit_type EditTypeOf(const QString& keyword)
{
    for (const EditorKeyword& k : kEditorKeywords) {
        if (keyword == QLatin1String(k.text))
            return k.type;
    }
    return t_edit_type::et_none;
}

t_sg_item MakeItem(const QStringList& cells)
{
    // Short rows read as empty cells, which CellNumber turns into the defaults below.
    auto cell = [&cells](int c) { return c < cells.size() ? cells[c] : QString(); };
    t_sg_item item;
    item.param_nr = CellNumber(cell(desc_col::Number)).value_or(-1);
    item.row_type = RowTypeOf(cell(desc_col::Destination), cell(desc_col::Number));
    item.edit_type = EditTypeOf(cell(desc_col::Editor));
    if (item.edit_type == t_edit_type::et_button) {
        item.max = kDefaultMax;
    } else {
        const qint32 max = CellNumber(cell(desc_col::Max)).value_or(0);
        // A missing, unreadable or zero max becomes 255, so ScaledValue never divides by zero
        // here.
        item.max = max == 0 ? kDefaultMax : max;
    }
    item.value = CellNumber(cell(desc_col::Value)).value_or(0);
    item.scaled_value = ScaledValue(item.value, item.max);
    return item;
}

QString ListTable::Cell(int column, int row) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

void ListTable::SetLines(const QStringList& lines)
{
    rows.clear();
    rows.reserve(lines.size());
    for (const QString& line : lines) {
        QStringList fields = SplitCsvLine(line);
        // Every row is cut or padded to exactly `columns` fields, so the fixed column indexes used
        // elsewhere stay inside the row.
        if (fields.size() > columns)
            fields.resize(columns);
        while (fields.size() < columns)
            fields.append(QString());
        rows.append(fields);
    }
}

void ParamRowMap::Build(const ListTable& table)
{
    // The map is at least 1000 long, even for a short table.
    int highest = kRowMapMinimum;
    QList<qint32> numbers;
    numbers.reserve(table.RowCount());
    for (int r = 0; r < table.RowCount(); ++r) {
        const qint32 n = CellNumber(table.Cell(desc_col::Number, r)).value_or(-1);
        // Numbers outside 1..9999 are shown but have no row here: nothing of the module's
        // lies there, and a stray huge number must not size the map.
        numbers.append(InParamRange(n) ? n : -1);
        // Example: a highest number of 1500 makes the map 1500 + 256 = 1756 entries long.
        highest = std::max(highest, numbers.back());
    }
    rows_.fill(-1, highest + kRowMapSpare);
    for (int r = 0; r < numbers.size(); ++r) {
        // When a number appears twice, the later row wins.
        if (numbers[r] > 0)
            rows_[numbers[r]] = r;
    }
}

std::optional<int> ParamRowMap::Row(ParamNumber n) const
{
    // Row 0, the title row, is never returned, because a stored 0 counts the same as "no row".
    if (n < 0 || n >= rows_.size() || rows_[n] <= 0)
        return std::nullopt;
    return rows_[n];
}

void DescriptionTable::Rebuild()
{
    items.clear();
    items.reserve(cells.RowCount());
    for (const QStringList& row : cells.rows)
        items.append(MakeItem(row));
    rowMap.Build(cells);
}

void DescriptionTable::SetRowValue(int row, qint32 value)
{
    if (row < 0 || row >= RowCount())
        return;
    // Relies on the row having the Value column, which SetLines guarantees for an eight-column
    // table.
    cells.rows[row][desc_col::Value] = QString::number(value);
    t_sg_item& item = items[row];
    item.value = value;
    // Only the value fields change; the record's other fields stay as Rebuild derived them.
    item.scaled_value = ScaledValue(value, item.max);
}

bool LoadListTable(const QString& path, ListTable& table, QString* error)
{
    QFile file(path);
    // The file is opened here only to get a readable error text. ReadTextLines then does the
    // actual read.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    table.SetLines(*lines);
    return true;
}

bool LoadDescriptionTable(const QString& path, DescriptionTable& table, QString* error)
{
    ListTable cells(desc_col::Count);
    if (!LoadListTable(path, cells, error))
        return false;
    // The caller's table is replaced only after a successful read, so a failed load leaves it as
    // it was.
    table.cells = std::move(cells);
    table.Rebuild();
    return true;
}

QString SavedCell(const QString& cell)
{
    // The reader splits lines before it splits fields: a line break cannot live in a cell.
    QString text = CodePageText(cell);
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QList<t_cell_change> SaveChanges(const DescriptionTable& table)
{
    QList<t_cell_change> changes;
    for (int r = 0; r < table.RowCount(); ++r) {
        const QStringList& row = table.cells.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            const QString saved = SavedCell(row[c]);
            // Only cells that the saved file would hold differently are reported, with both texts.
            if (saved != row[c])
                changes.append({r, c, row[c], saved});
        }
    }
    return changes;
}

QStringList DescriptionTableLines(const DescriptionTable& table)
{
    QStringList lines;
    lines.reserve(table.RowCount());
    for (const QStringList& row : table.cells.rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString& cell : row)
            cells.append(SavedCell(cell));
        lines.append(JoinCsvRow(cells));
    }
    return lines;
}

bool SaveDescriptionTable(const QString& path, const DescriptionTable& table, QString* error)
{
    return WriteTextLines(path, DescriptionTableLines(table), error);
}

std::optional<int> RowOfParam(const DescriptionTable& table, ParamNumber n) { return table.rowMap.Row(n); }

}  // namespace kj65
