/*
 * Builds the row editors as hidden children of one host widget and lays one of them over a value
 * cell at a time. Place sets the range, value or current entry while placing_ is true, which keeps
 * the slider's valueChanged from becoming trackMoved. The tab, the bit boxes and the lists report
 * only user actions (mouse press, clicked, activated), which programmatic changes do not emit.
 * Each editor turns a user action into one signal carrying the new value or index. SetCodeLists
 * fills the two code lists once, and Place then only picks an entry in them.
 */
#include "editor/ui/value_editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QSlider>

namespace kj65 {

namespace {

constexpr int kSliderArrowStep = 2;
constexpr int kSliderPageStep = 1;
constexpr int kSliderTicks = 5;
constexpr int kDropDownLines = 32;
constexpr int kCodeListLines = 16;
// The value the tab reports for ON; OFF reports 0.
constexpr int kSwitchOn = 255;

// The cell without its left fifth, where the number stays readable.
QRect RightOfNumber(const QRect& cell)
{
    // For a 100-pixel-wide cell this drops 20 pixels on the left, so the editor starts 20 pixels
    // in.
    return cell.adjusted(cell.width() / 5, 0, 0, 0);
}

QComboBox* MakeList(QWidget* host, const char* name, int lines)
{
    auto* box = new QComboBox(host);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    // The lists are not editable, so only listed entries can be chosen.
    box->setMaxVisibleItems(lines);
    return box;
}

}  // namespace

// ---- ON/OFF tab -------------------------------------------------------------------------------

TTabPanel::TTabPanel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setToolTip(QStringLiteral("Click to toggle value"));
    setStatusTip(toolTip());
    setCursor(Qt::PointingHandCursor);
    // Starting OFF also sets the OFF text and style.
    SetOn(false);
}

void TTabPanel::SetOn(bool on)
{
    on_ = on;
    // ON: lime, cream text, lowered; OFF: dark green, gray text, raised.
    setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    setStyleSheet(on ? QStringLiteral("background: rgb(0,255,0); color: rgb(255,251,240); font-weight: bold;"
                                      "border: 2px inset rgb(0,160,0);")
                     : QStringLiteral("background: rgb(0,64,0); color: gray; font-weight: bold;"
                                      "border: 2px outset rgb(0,96,0);"));
}

void TTabPanel::mousePressEvent(QMouseEvent* event)
{
    // Only the left button emits clicked. The tab's state is not changed here but by whoever
    // handles the signal.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

// ---- Editors ----------------------------------------------------------------------------------

ValueEditors::ValueEditors(QWidget* host) : QObject(host)
{
    TrackBar1 = new QSlider(Qt::Horizontal, host);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setSingleStep(kSliderArrowStep);
    TrackBar1->setPageStep(kSliderPageStep);
    TrackBar1->setTickInterval(kSliderTicks);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setToolTip(QStringLiteral("Drag to change value"));
    TrackBar1->setStatusTip(TrackBar1->toolTip());
    TrackBar1->setAutoFillBackground(true);
    // valueChanged also fires when Place sets the range or value. placing_ keeps those changes out
    // of trackMoved, while a user drag passes on every position.
    connect(TrackBar1, &QSlider::valueChanged, this, [this](int v) {
        if (!placing_)
            emit trackMoved(v);
    });

    TabPanel = new TTabPanel(host);
    TabPanel->setObjectName(QStringLiteral("TabPanel"));
    connect(TabPanel, &TTabPanel::clicked, this, [this] {
        // The tab flips itself before reporting, so the signal carries the new state: clicking an
        // OFF tab emits 255.
        TabPanel->SetOn(!TabPanel->IsOn());
        emit tabToggled(TabPanel->IsOn() ? kSwitchOn : 0);
    });

    for (int bit = 0; bit < 8; ++bit) {
        auto* box = new QCheckBox(host);
        box->setObjectName(QStringLiteral("CheckBit%1").arg(bit));
        box->setToolTip(bit == 0 ? QStringLiteral("Bit 0 (LSB)")
                                 : bit == 7 ? QStringLiteral("Bit 7 (MSB)") : QStringLiteral("Bit %1").arg(bit));
        box->setStatusTip(box->toolTip());
        // clicked comes from the user only; setting the boxes from a value reports nothing.
        connect(box, &QCheckBox::clicked, this, [this] {
            // The whole byte is rebuilt from all eight boxes, not just the clicked one: with bits
            // 0 and 3 checked, the value is 1|8 = 9.
            int value = 0;
            for (int b = 0; b < 8; ++b)
                value |= CheckBit[size_t(b)]->isChecked() ? 1 << b : 0;
            emit bitsClicked(value);
        });
        CheckBit[size_t(bit)] = box;
    }

    ComboBoxDropDown = MakeList(host, "ComboBoxDropDown", kDropDownLines);
    ComboBoxButtonAssign = MakeList(host, "ComboBoxButtonAssign", kCodeListLines);
    ComboBoxAnalogAssign = MakeList(host, "ComboBoxAnalogAssign", kCodeListLines);
    // activated comes from the user only.
    connect(ComboBoxDropDown, &QComboBox::activated, this, &ValueEditors::dropDownChosen);
    connect(ComboBoxButtonAssign, &QComboBox::activated, this, &ValueEditors::buttonAssignChosen);
    connect(ComboBoxAnalogAssign, &QComboBox::activated, this, &ValueEditors::analogAssignChosen);

    HideAll();
}

QList<QWidget*> ValueEditors::All() const
{
    // The five single editors come first, then the eight bit boxes, for thirteen widgets in all.
    QList<QWidget*> all{TrackBar1, TabPanel, ComboBoxDropDown, ComboBoxButtonAssign, ComboBoxAnalogAssign};
    for (QCheckBox* box : CheckBit)
        all.append(box);
    return all;
}

void ValueEditors::HideAll()
{
    for (QWidget* w : All())
        w->hide();
}

t_edit_type ValueEditors::Visible() const
{
    // isVisibleTo the parent tests the widget's own shown state, which is true even while the host
    // is hidden. Checks run in a fixed order and the first visible editor wins.
    if (TrackBar1->isVisibleTo(TrackBar1->parentWidget()))
        return t_edit_type::et_track;
    if (TabPanel->isVisibleTo(TabPanel->parentWidget()))
        return t_edit_type::et_button;
    // Only bit 0 is tested for the bit editor, because Place shows or hides the eight boxes
    // together.
    if (CheckBit[0]->isVisibleTo(CheckBit[0]->parentWidget()))
        return t_edit_type::et_bits;
    if (ComboBoxDropDown->isVisibleTo(ComboBoxDropDown->parentWidget()))
        return t_edit_type::et_dropdown;
    if (ComboBoxButtonAssign->isVisibleTo(ComboBoxButtonAssign->parentWidget()))
        return t_edit_type::et_dropdown_btn;
    if (ComboBoxAnalogAssign->isVisibleTo(ComboBoxAnalogAssign->parentWidget()))
        return t_edit_type::et_dropdown_adc;
    return t_edit_type::et_none;
}

void ValueEditors::SetCodeLists(const QStringList& buttonItems, const QStringList& analogItems)
{
    placing_ = true;
    ComboBoxButtonAssign->clear();
    ComboBoxButtonAssign->addItems(buttonItems);
    // An empty list gets index -1 and shows no entry; otherwise the first entry is shown.
    ComboBoxButtonAssign->setCurrentIndex(buttonItems.isEmpty() ? -1 : 0);
    ComboBoxAnalogAssign->clear();
    ComboBoxAnalogAssign->addItems(analogItems);
    ComboBoxAnalogAssign->setCurrentIndex(analogItems.isEmpty() ? -1 : 0);
    placing_ = false;
}

void ValueEditors::Place(const t_editor_place& place, const QRect& cell)
{
    placing_ = true;
    QWidget* shown = nullptr;
    switch (place.type) {
    case t_edit_type::et_none:
        break;
    case t_edit_type::et_track:
        // A negative max becomes the range 0..0. QSlider clamps the value into the range, so value
        // 300 with max 255 shows 255.
        TrackBar1->setRange(0, std::max(0, place.max));
        TrackBar1->setValue(place.value);
        TrackBar1->setGeometry(RightOfNumber(cell));
        shown = TrackBar1;
        break;
    case t_edit_type::et_dropdown:
        ComboBoxDropDown->clear();
        ComboBoxDropDown->addItems(place.dropDownItems);
        // An index outside the items shows no entry: with 3 items and value 5, the index is -1.
        ComboBoxDropDown->setCurrentIndex(place.value >= 0 && place.value < place.dropDownItems.size() ? place.value : -1);
        ComboBoxDropDown->setGeometry(RightOfNumber(cell));
        shown = ComboBoxDropDown;
        break;
    case t_edit_type::et_dropdown_btn:
        // codeEntry -1 shows no entry. The lists keep the items SetCodeLists gave them.
        ComboBoxButtonAssign->setCurrentIndex(place.codeEntry);
        ComboBoxButtonAssign->setGeometry(RightOfNumber(cell));
        shown = ComboBoxButtonAssign;
        break;
    case t_edit_type::et_dropdown_adc:
        ComboBoxAnalogAssign->setCurrentIndex(place.codeEntry);
        ComboBoxAnalogAssign->setGeometry(RightOfNumber(cell));
        shown = ComboBoxAnalogAssign;
        break;
    case t_edit_type::et_button:
        // Any positive value shows ON, so 1 and 255 both light the tab.
        TabPanel->SetOn(place.value > 0);
        // The tab takes the middle third of the cell, one pixel in from top and bottom: a 90×20
        // cell at (0,0) gives (30,1,30,18).
        TabPanel->setGeometry(cell.left() + cell.width() / 3, cell.top() + 1, cell.width() / 3, cell.height() - 2);
        shown = TabPanel;
        break;
    case t_edit_type::et_bits:
        // PlaceBits shows the boxes itself, so shown stays null in this case.
        PlaceBits(place.value, cell);
        break;
    }
    // Every editor except the shown one is hidden, and the bit boxes are spared only for et_bits.
    // With et_none, all thirteen are hidden.
    for (QWidget* w : All()) {
        const bool bit = qobject_cast<QCheckBox*>(w) != nullptr;
        if (w != shown && !(bit && place.type == t_edit_type::et_bits))
            w->hide();
    }
    // raise puts the editor above its siblings in the host.
    if (shown) {
        shown->show();
        shown->raise();
    }
    placing_ = false;
}

void ValueEditors::PlaceBits(int value, const QRect& cell)
{
    // Square boxes two thirds of the cell high, bit 7 first from a quarter of the cell's width,
    // a little more room between bit 4 and bit 3; closer together where the cell is narrow.
    const int size = std::max(8, cell.height() * 2 / 3);
    const int top = cell.top() + (cell.height() - size) / 2;
    const int room = cell.right() - (cell.left() + cell.width() / 4);
    // room*8/66 is room divided by 8.25, so that eight steps plus the quarter-step gap fit in
    // room. The step is capped at size+6 and kept at least half a box. For a 120×24 cell at (0,0):
    // size is 16, top is 4, room is 119-30 = 89, and step is max(8, min(22, 10)) = 10.
    const int step = std::max(size / 2, std::min(size + 6, room * 8 / 66));
    int x = cell.left() + cell.width() / 4;
    for (int bit = 7; bit >= 0; --bit) {
        QCheckBox* box = CheckBit[size_t(bit)];
        // Bit n of value sets box n. setChecked does not emit clicked, so nothing is reported.
        box->setChecked((value >> bit) & 1);
        // The box width never exceeds the step: in the 120×24 example each box is 10 wide, at x =
        // 30, 40, 50, 60, then 72, 82, 92, 102.
        box->setGeometry(x, top, std::min(size + 4, step), size);
        box->show();
        box->raise();
        x += step;
        // After bit 4 the x position jumps an extra quarter step, which opens the gap before bit
        // 3.
        if (bit == 4)
            x += step / 4;
    }
}

}  // namespace kj65
