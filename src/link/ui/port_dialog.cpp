/*
 * Builds the modal "Select USB Device" dialog: two check lists for MIDI input and output ports, a
 * checkbox choosing FTDI instead, and a three-column table of FTDI devices. ChoosePorts runs Fill,
 * then exec, then ReadBack on OK, so choice changes only when the user accepts.
 * CheckBoxUseFTDIClick keeps the two sides exclusive, enabling either the table or the two lists.
 * When the dialog is shown, FormActivate selects the table's last row, replacing the row Fill
 * selected whenever the table has rows.
 */
#include "link/ui/port_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kj65 {

namespace {

// Widths for the three header columns, in the order of their labels.
constexpr int kColumnWidths[] = {100, 100, 250};
const QColor kDisabledText(128, 128, 128);  // medium grey while the FTDI list is not in use

// Items become checkable only in FillCheckList, which sets the flag on each item.
QListWidget* MakeCheckList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    return list;
}

// Clears the list first. A name without a matching entry in checked starts unchecked: three names
// with checked {true} check only the first.
void FillCheckList(QListWidget* list, const QStringList& names, const QList<bool>& checked)
{
    list->clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i < checked.size() && checked[i] ? Qt::Checked : Qt::Unchecked);
    }
}

// One mark per row in list order, so index i matches the name at index i that FillCheckList was
// given.
QList<bool> CheckMarks(const QListWidget* list)
{
    QList<bool> marks;
    for (int i = 0; i < list->count(); ++i)
        marks.append(list->item(i)->checkState() == Qt::Checked);
    return marks;
}

}  // namespace

PortDialog::PortDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tdeviceselectbox"));
    setWindowTitle(QStringLiteral("Select USB Device"));
    setModal(true);

    Label22 = new QLabel(QStringLiteral("MIDI Input Devices:"), this);
    Label22->setObjectName(QStringLiteral("Label22"));
    lbxInputDevices = MakeCheckList(QStringLiteral("lbxInputDevices"), this);
    Label26 = new QLabel(QStringLiteral("MIDI Ouput Devices:"), this);
    Label26->setObjectName(QStringLiteral("Label26"));
    lbxOutputDevices = MakeCheckList(QStringLiteral("lbxOutputDevices"), this);

    CheckBoxUseFTDI = new QCheckBox(QStringLiteral("Use FTDI device instead of MIDI SysEx"), this);
    CheckBoxUseFTDI->setObjectName(QStringLiteral("CheckBoxUseFTDI"));
    Label1 = new QLabel(QStringLiteral("Select FTDI Cable or  FT232R device:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("USB Device"), QStringLiteral("FTDI Serial"), QStringLiteral("Description")});
    for (int c = 0; c < 3; ++c)
        ListView1->setColumnWidth(c, kColumnWidths[c]);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));  // grid lines

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* midi = new QHBoxLayout;
    // Each pair becomes one column with its label above its list, and the input column comes
    // first.
    for (auto [label, list] : {std::pair{Label22, lbxInputDevices}, std::pair{Label26, lbxOutputDevices}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(label);
        column->addWidget(list);
        midi->addLayout(column);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(midi);
    layout->addWidget(CheckBoxUseFTDI);
    layout->addWidget(Label1);
    layout->addWidget(ListView1);
    layout->addLayout(buttons);
    resize(500, 420);

    // clicked fires only on user clicks, not on setChecked, so Fill and the constructor update the
    // enabled state themselves.
    connect(CheckBoxUseFTDI, &QCheckBox::clicked, this, &PortDialog::CheckBoxUseFTDIClick);
    // A double-click on a device row accepts the dialog, the same as OK.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The checkbox starts unchecked, so the FTDI table starts disabled and the MIDI lists enabled.
    CheckBoxUseFTDIClick();
}

void PortDialog::Fill(const PortChoice& choice)
{
    ListView1->clear();
    for (qsizetype i = 0; i < choice.ftdiDevices.size(); ++i) {
        const FtdiDeviceEntry& d = choice.ftdiDevices[i];
        // Rows are named by their index in ftdiDevices, matching the index that ReadBack returns
        // in ftdiSelectedRow.
        new QTreeWidgetItem(ListView1, {QStringLiteral("Device %1").arg(i), d.serialNumber, d.description});
    }
    // A row of -1, or any out-of-range row, leaves no selection.
    if (choice.ftdiSelectedRow >= 0 && choice.ftdiSelectedRow < ListView1->topLevelItemCount())
        ListView1->setCurrentItem(ListView1->topLevelItem(choice.ftdiSelectedRow));
    else
        ListView1->clearSelection();
    FillCheckList(lbxInputDevices, choice.inputs, choice.inputChecked);
    FillCheckList(lbxOutputDevices, choice.outputs, choice.outputChecked);
    CheckBoxUseFTDI->setChecked(choice.useFtdi);
    // Needed because setChecked above does not emit clicked.
    CheckBoxUseFTDIClick();
}

void PortDialog::ReadBack(PortChoice& choice) const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // Single selection allows at most one row; -1 when none is selected.
    choice.ftdiSelectedRow = selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
    choice.useFtdi = CheckBoxUseFTDI->isChecked();
    choice.inputChecked = CheckMarks(lbxInputDevices);
    choice.outputChecked = CheckMarks(lbxOutputDevices);
}

bool PortDialog::ChoosePorts(PortChoice& choice)
{
    Fill(choice);
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        ReadBack(choice);
    return ok;
}

void PortDialog::ShowError(const QString& text)
{
    // Parented to the dialog's parent and titled like the dialog.
    QMessageBox::critical(parentWidget(), windowTitle(), text);
}

void PortDialog::showEvent(QShowEvent* event)
{
    // The base runs first, so the dialog is shown before the table's selection and focus change.
    QDialog::showEvent(event);
    FormActivate();
}

void PortDialog::FormActivate()
{
    const int rows = ListView1->topLevelItemCount();
    if (rows > 0) {
        QTreeWidgetItem* last = ListView1->topLevelItem(rows - 1);
        ListView1->setCurrentItem(last);
        ListView1->setFocus();
        ListView1->scrollToItem(last);
    }
    CheckBoxUseFTDIClick();
}

void PortDialog::CheckBoxUseFTDIClick()
{
    const bool ftdi = CheckBoxUseFTDI->isChecked();
    ListView1->setEnabled(ftdi);
    QPalette p = ListView1->palette();
    // The text colour is set explicitly, so the table reads grey while the FTDI side is off and in
    // the window's text colour while it is on.
    p.setColor(QPalette::Text, ftdi ? palette().color(QPalette::Active, QPalette::WindowText) : kDisabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    ListView1->setPalette(p);
    // The MIDI lists are disabled exactly when the FTDI table is enabled.
    lbxInputDevices->setEnabled(!ftdi);
    lbxOutputDevices->setEnabled(!ftdi);
}

}  // namespace kj65
