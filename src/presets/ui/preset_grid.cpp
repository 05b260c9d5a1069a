/*
 * Shows one PresetList in a two-column Qt table: grid row i holds list row i + 1, and the title
 * row becomes the name column's header. ListRowAt, FirstSelectedRow, SelectedRun, SelectListRows
 * and RowTop all take or return list rows, so callers never handle grid rows. Mouse and key events
 * go to the optional hooks onPress, onMove, onRelease, onClicked and onKeyUp. When onMove or
 * onRelease returns true, the table's own handling of that event is skipped.
 */
#include "presets/ui/preset_grid.h"

#include "presets/preset_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kj65 {

namespace {
constexpr int kNumberColumnWidth = 34;
}

PresetGrid::PresetGrid(int list, QWidget* parent) : QTableWidget(0, 2, parent), list_(list)
{
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    setColumnWidth(0, kNumberColumnWidth);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Name cells are editable items, but no user action starts an edit; editing has to be opened
    // by code.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A press on a row of a selection keeps the selection, so several entries can be dragged.
    setDragEnabled(true);
    // Qt's own drag and drop stays off; the hooks handle drags.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PresetGrid::ShowList(const PresetList& list, bool active)
{
    filling_ = true;
    // Selection signals are blocked while the items are rebuilt.
    const QSignalBlocker quiet(selectionModel());
    setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("#")));
    auto* title = new QTableWidgetItem(list.Title());
    QFont bold = font();
    bold.setBold(true);
    title->setFont(bold);
    title->setForeground(active ? QColor(0, 128, 0) : QColor(Qt::black));
    setHorizontalHeaderItem(1, title);
    // List row 0 gets no grid row, so RowCount 2 gives one grid row.
    setRowCount(list.RowCount() - 1);
    for (int row = 1; row < list.RowCount(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row));
        number->setFont(bold);
        number->setForeground(QColor(Qt::black));
        // Number cells can be selected but not edited.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row - 1, 0, number);
        auto* name = new QTableWidgetItem(list.Name(row));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        setItem(row - 1, 1, name);
    }
    // The list that is not active shows its names plainly, without a selection highlight.
    setStyleSheet(active ? QString()
                         : QStringLiteral("QTableWidget { selection-background-color: palette(base); "
                                          "selection-color: palette(text); }"));
    filling_ = false;
}

int PresetGrid::ListRowAt(const QPoint& viewportPos) const
{
    const int row = rowAt(viewportPos.y());
    // -1 means outside every row; otherwise the result is a list row.
    return row < 0 ? -1 : row + 1;
}

int PresetGrid::FirstSelectedRow() const
{
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    // With no selection, the current grid row is used; with no current row either, the result is
    // 0, the title row.
    return first < 0 ? currentRow() + 1 : first + 1;
}

int PresetGrid::SelectedRun() const
{
    const int first = FirstSelectedRow() - 1;
    int n = 0;
    // This counts the contiguous selected rows from the first one, so a gap ends the run: grid
    // rows 2, 3 and 5 give 2.
    while (first + n < rowCount() && selectionModel()->isRowSelected(first + n, QModelIndex()))
        ++n;
    return qMax(1, n);
}

void PresetGrid::SelectListRows(int first, int count)
{
    // Signals are blocked so this selection set by code reaches no selection handler.
    const QSignalBlocker quiet(selectionModel());
    clearSelection();
    for (int row = first; row < first + count && row - 1 < rowCount(); ++row)
        selectionModel()->select(model()->index(row - 1, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (first - 1 < rowCount())
        selectionModel()->setCurrentIndex(model()->index(first - 1, 1), QItemSelectionModel::NoUpdate);
}

int PresetGrid::RowTop(int listRow) const
{
    if (rowCount() == 0)
        return 0;
    // A list row past the end maps to the bottom edge of the last grid row.
    if (listRow - 1 >= rowCount())
        return rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1);
    // List row 0 maps to the top of the first grid row.
    return rowViewportPosition(qMax(0, listRow - 1));
}

void PresetGrid::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so the hook sees the selection the press produced.
    QTableWidget::mousePressEvent(event);
    if (onPress)
        onPress(this, event);
}

void PresetGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (onMove && onMove(this, event))
        return;
    QTableWidget::mouseMoveEvent(event);
}

void PresetGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (onRelease && onRelease(this, event))
        return;
    QTableWidget::mouseReleaseEvent(event);
    // onClicked runs only when onRelease did not consume the release.
    if (onClicked)
        onClicked(this);
}

void PresetGrid::keyReleaseEvent(QKeyEvent* event)
{
    QTableWidget::keyReleaseEvent(event);
    if (onKeyUp)
        onKeyUp(this, event);
}

}  // namespace kj65
