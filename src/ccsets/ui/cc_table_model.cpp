/*
 * Adapts the editor's CC table to a Qt item view and keeps no data of its own. Every call reads
 * the editor's table, with model rows shifted down by one so table row 0 serves as the column
 * titles. Edits go back through the editor's SetCell. The editor's two signals either reset the
 * whole model or mark every cell as changed.
 */
#include "ccsets/ui/cc_table_model.h"

#include "ccsets/cc_set_editor.h"

#include <QFont>

namespace kj65 {

CcTableModel::CcTableModel(CcSetEditor& editor, QObject* parent) : QAbstractTableModel(parent), editor_(editor)
{
    // A replaced table can have a different row count, so views are reset instead of being told
    // that cells changed.
    connect(&editor_, &CcSetEditor::tableReplaced, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&editor_, &CcSetEditor::cellsChanged, this, [this] {
        // With no rows, index(rowCount() - 1, ...) would be invalid, so an empty table sends no
        // dataChanged.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, cc_col::Count - 1));
    });
}

int CcTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : editor_.Table().RowCount() - 1;
}

int CcTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cc_col::Count; }

QVariant CcTableModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A model row r reads table row r + 1. For example, model row 0 shows table row 1, the
        // first row below the titles.
        return editor_.Table().Cell(index.column(), row);
    case Qt::FontRole:
        if (editor_.Table().IsHeaderRow(row)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        break;
    default:
        break;
    }
    return {};
}

bool CcTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Going through the editor's SetCell instead of touching the table lets the editor send
    // cellsChanged, which the constructor turns into dataChanged.
    editor_.SetCell(index.column(), index.row() + 1, value.toString());
    return true;
}

QVariant CcTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return editor_.Table().Cell(section, 0);
    if (orientation == Qt::Horizontal && role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags CcTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only cells from the Channel column onward are editable, and only in rows that are not header
    // rows. setData uses this same check to refuse writes to any other cell.
    if (index.column() >= cc_col::Channel && !editor_.Table().IsHeaderRow(index.row() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}

}  // namespace kj65
