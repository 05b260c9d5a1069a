#pragma once
// The CC table as the grid shows it: model row r is table row r + 1 (row 0 holds the titles,
// which become the column headers). Channel, controller, range and mode cells of function rows
// are editable; header rows are drawn bold.

#include <QAbstractTableModel>

namespace kj65 {

class CcSetEditor;

class CcTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CcTableModel(CcSetEditor& editor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CcSetEditor& editor_;
};

}  // namespace kj65
