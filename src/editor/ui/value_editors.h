#pragma once
// The seven value editors of the selected row, lying over its value cell: the slider, the
// ON/OFF tab, eight bit boxes, the drop-down list and the two code lists (and none). Placing an
// editor never reports a value; only what the user does with it does.

#include "editor/description_table.h"

#include <QLabel>
#include <QObject>

#include <array>

class QCheckBox;
class QComboBox;
class QSlider;
class QWidget;

namespace kj65 {

// The ON/OFF tab: a clickable lamp that holds its state.
class TTabPanel : public QLabel {
    Q_OBJECT
public:
    explicit TTabPanel(QWidget* parent = nullptr);
    bool IsOn() const { return on_; }
    void SetOn(bool on);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool on_ = false;
};

// What the editors show for one row.
struct t_editor_place {
    t_edit_type type = t_edit_type::et_none;
    int value = 0;
    int max = 255;                  // the slider's range is 0..max
    QStringList dropDownItems;      // et_dropdown
    int codeEntry = -1;             // et_dropdown_btn, et_dropdown_adc: the entry, -1 for none
};

class ValueEditors : public QObject {
    Q_OBJECT
public:
    // The editors are children of host (the grid's viewport), all hidden.
    explicit ValueEditors(QWidget* host);

    // Shows the editor of the row over cell and hides the others; et_none hides all.
    void Place(const t_editor_place& place, const QRect& cell);
    void HideAll();
    // Which editor is visible, et_none when none is.
    t_edit_type Visible() const;
    // The code-list entries, built once after the lists are read.
    void SetCodeLists(const QStringList& buttonItems, const QStringList& analogItems);

    QSlider* TrackBar1 = nullptr;
    TTabPanel* TabPanel = nullptr;
    std::array<QCheckBox*, 8> CheckBit{};
    QComboBox* ComboBoxDropDown = nullptr;
    QComboBox* ComboBoxButtonAssign = nullptr;
    QComboBox* ComboBoxAnalogAssign = nullptr;

signals:
    // A position the user moved the slider to.
    void trackMoved(int position);
    // The user flipped the tab: 255 for ON, 0 for OFF.
    void tabToggled(int value);
    // The user clicked a bit box: the value of all eight.
    void bitsClicked(int value);
    void dropDownChosen(int index);
    void buttonAssignChosen(int entry);
    void analogAssignChosen(int entry);

private:
    void PlaceBits(int value, const QRect& cell);
    QList<QWidget*> All() const;

    bool placing_ = false;  // the program sets the editors: nothing is reported
};

}  // namespace kj65
