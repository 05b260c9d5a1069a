/*
 * Turns control-map rows into widgets by their kind and sends each user change through the single
 * Changed callback, along with the row, so the receiver knows which parameter moved. Every created
 * widget is recorded by its param, and Widget and Show look it up there. Create must therefore run
 * for a row before the window can show a value on it or enable it. Check boxes also get this
 * object as an event filter, so the mouse wheel can check and uncheck them.
 */
#include "panel/ui/panel_controls.h"

#include "panel/ui/drawbar.h"
#include "panel/ui/tab_switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>

namespace kj65 {

QColor ShaftColour(t_drawbar_colour colour)
{
    // Grey, and any value not listed, falls through to the default grey below.
    switch (colour) {
    case t_drawbar_colour::brown:
        return {112, 58, 28};
    case t_drawbar_colour::white:
        return {238, 234, 222};
    case t_drawbar_colour::black:
        return {30, 30, 30};
    case t_drawbar_colour::red:
        return {160, 28, 24};
    case t_drawbar_colour::blue:
        return {40, 72, 140};
    case t_drawbar_colour::grey:
        break;
    }
    return {120, 120, 116};
}

QColor MarkColour(t_drawbar_colour colour)
{
    // Dark marks on the white shaft and light marks on every other colour, for contrast.
    return colour == t_drawbar_colour::white ? QColor(20, 20, 20) : QColor(245, 240, 225);
}

PanelControls::PanelControls(Changed changed, QObject* parent) : QObject(parent), changed_(std::move(changed)) {}

QWidget* PanelControls::Create(const t_panel_control& c, QWidget* parent)
{
    // The lambdas capture the row's address, so the row must outlive its widget.
    const t_panel_control* row = &c;
    QWidget* w = nullptr;
    switch (c.kind) {
    case t_panel_kind::slider: {
        auto* bar = new Drawbar(parent);
        bar->setRange(c.min, c.max);
        // The default is set before valueChanged is connected, so creating a control sends
        // nothing.
        bar->setValue(c.def);
        bar->SetColours(ShaftColour(c.colour), MarkColour(c.colour));
        // A caption longer than four characters is left off the knob.
        bar->SetCaption(c.caption.size() <= 4 ? c.caption : QString());
        connect(bar, &QAbstractSlider::valueChanged, this, [this, row](int v) { changed_(*row, v); });
        w = bar;
        break;
    }
    case t_panel_kind::trackbar: {
        auto* track = new QSlider(Qt::Horizontal, parent);
        track->setRange(c.min, c.max);
        track->setValue(c.def);
        track->setPageStep(5);
        track->setFocusPolicy(Qt::StrongFocus);
        connect(track, &QSlider::valueChanged, this, [this, row](int v) { changed_(*row, v); });
        w = track;
        break;
    }
    case t_panel_kind::spin: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(c.min, c.max);
        spin->setValue(c.def);
        spin->setKeyboardTracking(false);  // a typed number goes out once, when it is complete
        spin->setFocusPolicy(Qt::WheelFocus);
        connect(spin, &QSpinBox::valueChanged, this, [this, row](int v) { changed_(*row, v); });
        w = spin;
        break;
    }
    case t_panel_kind::check: {
        // Busbar boxes carry no text; their title sits in the row's label column.
        auto* box = new QCheckBox(c.role == t_panel_role::busbar ? QString() : c.caption, parent);
        // Any positive default means checked; a toggle sends kTabOn or 0.
        box->setChecked(c.def > 0);
        box->installEventFilter(this);  // the wheel checks and unchecks it
        connect(box, &QCheckBox::toggled, this, [this, row](bool on) { changed_(*row, on ? panel::kTabOn : 0); });
        w = box;
        break;
    }
    case t_panel_kind::tab: {
        auto* tab = new TabSwitch(c.caption, parent);
        connect(tab, &TabSwitch::flipped, this, [this, row](bool on) { changed_(*row, on ? panel::kTabOn : 0); });
        w = tab;
        break;
    }
    case t_panel_kind::combo: {
        auto* combo = new QComboBox(parent);
        combo->addItems(c.items);
        combo->setCurrentIndex(c.def);
        combo->setFocusPolicy(Qt::WheelFocus);
        // Only the user's choice is sent; an index the program sets raises nothing.
        connect(combo, &QComboBox::activated, this, [this, row](int index) { changed_(*row, index); });
        w = combo;
        break;
    }
    }
    w->setObjectName(c.name);
    w->setToolTip(c.hint);
    w->setStatusTip(c.hint);
    // A second Create for the same param replaces its entry, so Widget returns the newest widget.
    widgets_[c.param] = w;
    return w;
}

QWidget* PanelControls::Widget(ParamNumber param) const
{
    const auto it = widgets_.find(param);
    return it == widgets_.end() ? nullptr : it->second;
}

void PanelControls::Show(const t_panel_control& c, int value)
{
    QWidget* w = Widget(c.param);
    if (!w)
        return;
    switch (c.kind) {
    case t_panel_kind::slider:
    case t_panel_kind::trackbar:
        static_cast<QAbstractSlider*>(w)->setValue(value);  // clamped to its range
        break;
    case t_panel_kind::spin:
        static_cast<QSpinBox*>(w)->setValue(value);
        break;
    case t_panel_kind::check:
        // Checks and tabs treat any positive value as on; spin boxes clamp the value to their
        // range.
        static_cast<QCheckBox*>(w)->setChecked(value > 0);
        break;
    case t_panel_kind::tab:
        static_cast<TabSwitch*>(w)->SetOn(value > 0);
        break;
    case t_panel_kind::combo: {
        auto* combo = static_cast<QComboBox*>(w);
        // A value outside the list clears the selection (index -1) instead of keeping the old
        // choice.
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
        break;
    }
    }
}

bool PanelControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        // Only enabled boxes react. For them the wheel event is always consumed, so scrolling over
        // a box never scrolls the page behind it. Wheel up checks, wheel down unchecks, and a
        // purely horizontal turn changes nothing.
        if (auto* box = qobject_cast<QCheckBox*>(watched); box && box->isEnabled()) {
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (dy != 0)
                box->setChecked(dy > 0);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kj65
