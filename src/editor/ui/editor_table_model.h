#pragma once
// The parameter table as the grid shows it: one model row per table row below the title row
// (the title row gives the column titles), the Part's colours as item roles, and a delegate
// that draws the value bar of slider rows, marks rows changed here, and reports ENTER in the
// value column.

#include "editor/editor_flows.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace kj65 {

class EditorTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    EditorTableModel(EditorModel& model, const EditorTransfers& transfers, const EditorFlows& flows,
                     const ParamMirror& mirror, QObject* parent = nullptr);

    // Table rows (row 0 is the title row) and model rows.
    static int ModelRow(int tableRow) { return tableRow - 1; }
    static int TableRow(int modelRow) { return modelRow + 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typing into the value column: the text is kept as typed; ENTER sends it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // A new table is in place.
    void Reload();
    // Every cell may look different (values, group, colours).
    void RepaintAll();

private:
    EditorModel& model_;
    const EditorTransfers& transfers_;
    const EditorFlows& flows_;
    const ParamMirror& mirror_;
};

// The grid's cell drawing beyond the item roles, and ENTER in the value editor.
class EditorCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    EditorCellDelegate(const EditorModel& model, const EditorFlows& flows, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // ENTER ended typing in the value cell of this table row (after the text was taken).
    void enterPressed(int tableRow);

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    const EditorModel& model_;
    const EditorFlows& flows_;
};

}  // namespace kj65
