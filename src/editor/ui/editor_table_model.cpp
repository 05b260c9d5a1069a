/*
 * Presents the description table to a grid view: model row m is table row m+1, because table row 0
 * holds the column titles, which headerData returns instead. data turns each row's save
 * destination, the transfers' current row and group, the flows' changed marks and the mirrored
 * value of parameter 1498 into fonts, colours and tool tips. Only the value column of non-header
 * rows is editable, and setData stores the trimmed text into the cell without sending it. The
 * delegate paints a proportional bar behind slider descriptions and a strip on changed rows, and
 * on ENTER commits the text, closes the editor and reports the table row recorded when the editor
 * was made.
 */
#include "editor/ui/editor_table_model.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace kj65 {

namespace {

// Read from the parameter mirror and passed with a row's destination to DestinationLook, so the
// value column's colour follows that mirrored value as well as the row.
constexpr ParamNumber kPresetMask = 1498;
const QColor kGroupNumber(32, 192, 48);
const QColor kBarColour(208, 208, 208);
const QColor kSilver(192, 192, 192);
const QColor kHeaderBackground(232, 236, 244);
const QColor kChangedMark(255, 140, 0);
// Width in pixels of the strip painted at the left edge of the number cell of rows the flows
// report changed.
constexpr int kChangedMarkWidth = 4;

// Maps a destination look to a text colour; plain, and any value the switch does not name, falls
// through to black.
QColor LookColour(t_dest_look look)
{
    switch (look) {
    case t_dest_look::red:
        return Qt::red;
    case t_dest_look::fuchsia:
        return QColor(255, 0, 255);
    case t_dest_look::teal:
        return QColor(0, 128, 128);
    case t_dest_look::plain:
        break;
    }
    return Qt::black;
}

// Starts from the application font, so bold cells differ from the others only in weight.
QFont BoldFont()
{
    QFont f = QApplication::font();
    f.setBold(true);
    return f;
}

}  // namespace

EditorTableModel::EditorTableModel(EditorModel& model, const EditorTransfers& transfers, const EditorFlows& flows,
                                   const ParamMirror& mirror, QObject* parent)
    : QAbstractTableModel(parent), model_(model), transfers_(transfers), flows_(flows), mirror_(mirror)
{
}

int EditorTableModel::rowCount(const QModelIndex& parent) const
{
    // One model row fewer than the table because the title row becomes the header; max keeps an
    // empty table (0 rows) from giving -1.
    return parent.isValid() ? 0 : std::max(0, model_.table.RowCount() - 1);
}

int EditorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : desc_col::Count;
}

QVariant EditorTableModel::data(const QModelIndex& index, int role) const
{
    const DescriptionTable& table = model_.table;
    const int row = TableRow(index.row());
    const int col = index.column();
    // Indexes that map to row 0 or past the last table row give no data.
    if (row < 1 || row >= table.RowCount())
        return {};
    const t_sg_item& item = table.items[row];
    const bool header = item.row_type == t_savedest::save_header;
    switch (role) {
    case Qt::DisplayRole:
        if (header && col == desc_col::Value)
            return QStringLiteral(" ");  // a header row never shows a value
        return table.Cell(col, row);
    case Qt::EditRole:
        return table.Cell(col, row);
    case Qt::FontRole:
        // Header rows are bold in every column; the value cell of a row with a save destination is
        // bold except on the current row.
        if (header || (col == desc_col::Value && item.row_type != t_savedest::save_none && row != transfers_.CurrentRow()))
            return BoldFont();
        return {};
    case Qt::ForegroundRole:
        if (header)
            return QColor(Qt::black);
        // Number cells of rows inside the transfers' current group turn green, but only while the
        // group has rows; start and end are table rows.
        if (col == desc_col::Number && row >= transfers_.Group().start && row <= transfers_.Group().end &&
            transfers_.Group().HasRows())
            return kGroupNumber;
        // Checked before the destination colour, so rows with no save destination show grey from
        // the value column on and never take a look colour.
        if (col >= desc_col::Value && item.row_type == t_savedest::save_none)
            return kSilver;
        // The current row keeps the default colour; other value cells are coloured by their
        // destination and the mirrored parameter 1498.
        if (col == desc_col::Value && row != transfers_.CurrentRow())
            return LookColour(DestinationLook(item.row_type, mirror_.Get(kPresetMask)));
        return {};
    case Qt::BackgroundRole:
        if (header)
            return kHeaderBackground;
        return {};
    case Qt::ToolTipRole:
        if (col == desc_col::Number && flows_.IsChanged(row))
            return QStringLiteral("Changed here; not yet stored to or read back from the KJ6.5");
        // Both the help and the description column show the help text as their tool tip.
        if (col == desc_col::Help || col == desc_col::Description)
            return table.Cell(desc_col::Help, row);
        return {};
    default:
        return {};
    }
}

QVariant EditorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Column titles come from the cells of table row 0.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return model_.table.Cell(section, 0);
    if (orientation == Qt::Horizontal && role == Qt::FontRole)
        return BoldFont();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags EditorTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only value cells of non-header rows open an editor.
    if (index.column() == desc_col::Value && !model_.table.IsHeaderRow(TableRow(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool EditorTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = TableRow(index.row());
    // Anything but EditRole in the value column of a parameter row returns false, so the view
    // keeps the old text.
    if (role != Qt::EditRole || index.column() != desc_col::Value || row < 1 || row >= model_.table.RowCount())
        return false;
    // Only the cell text changes; the row's items and the module are untouched, and the value is
    // sent only when ENTER is handled.
    model_.table.cells.rows[row][desc_col::Value] = value.toString().trimmed();
    emit dataChanged(index, index);
    return true;
}

void EditorTableModel::Reload()
{
    // An empty reset makes attached views drop every index and ask for row counts again, which a
    // newly loaded table needs.
    beginResetModel();
    endResetModel();
}

void EditorTableModel::RepaintAll()
{
    // One range over all cells asks the views to repaint everything; skipped when there are no
    // rows, since index(-1, ...) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
}

// ---- Delegate ---------------------------------------------------------------------------------

EditorCellDelegate::EditorCellDelegate(const EditorModel& model, const EditorFlows& flows, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), flows_(flows)
{
}

void EditorCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = EditorTableModel::TableRow(index.row());
    const DescriptionTable& table = model_.table;
    // Cells outside the parameter rows get the default painting.
    if (row < 1 || row >= table.RowCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const t_sg_item& item = table.items[row];
    if (index.column() == desc_col::Description && item.edit_type == t_edit_type::et_track &&
        item.row_type != t_savedest::save_header) {
        // The value bar: the share of the maximum behind the description.
        const QRect inner = option.rect.adjusted(1, 3, -1, -3);
        painter->fillRect(option.rect, option.palette.button());
        // Integer arithmetic: an inner width of 202 and a scaled value of 50 give a bar 202 * 50 /
        // 101 = 100 pixels wide.
        painter->fillRect(QRect(inner.left(), inner.top(), inner.width() * item.scaled_value / 101, inner.height()),
                          kBarColour);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The bar is already painted, so the item's own background is dropped to keep it from
        // covering the bar.
        opt.backgroundBrush = Qt::NoBrush;
        // Selection becomes a translucent overlay and the selected state is removed, so the
        // style's opaque highlight does not hide the bar.
        if (opt.state & QStyle::State_Selected) {
            painter->fillRect(option.rect, QColor(0, 120, 215, 60));
            opt.state &= ~QStyle::State_Selected;
        }
        // The text starts 2 pixels in from the cell's left edge.
        opt.rect = option.rect.adjusted(2, 0, 0, 0);
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    // Painted after the cell content, so the changed mark lies on top of it in every column style.
    if (index.column() == desc_col::Number && flows_.IsChanged(row))
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), kChangedMarkWidth, option.rect.height()),
                          kChangedMark);
}

QWidget* EditorCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The editor keeps its table row as a property, which eventFilter reads back when it reports
    // ENTER.
    if (editor)
        editor->setProperty("tableRow", EditorTableModel::TableRow(index.row()));
    return editor;
}

bool EditorCellDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* widget = qobject_cast<QWidget*>(editor);
        if (widget && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // The text goes into the cell now (the default would take it later), then ENTER
            // sends it; the key goes no further.
            emit commitData(widget);
            emit closeEditor(widget, QAbstractItemDelegate::NoHint);
            emit enterPressed(widget->property("tableRow").toInt());
            // Returning true stops the key here, so neither the default filter nor the view
            // handles it.
            return true;
        }
    }
    // Every other key and event gets the default editor handling.
    return QStyledItemDelegate::eventFilter(editor, event);
}

}  // namespace kj65
