#pragma once
// The bound controls of the panel, made from their rows of the control map: each widget carries
// its row's object name, range, default and hint, reports a change through one callback and
// takes a shown value by its kind.

#include "panel/control_map.h"

#include <QObject>

#include <functional>
#include <map>

class QWidget;

namespace kj65 {

class PanelControls : public QObject {
    Q_OBJECT
public:
    using Changed = std::function<void(const t_panel_control& c, int value)>;

    explicit PanelControls(Changed changed, QObject* parent = nullptr);

    // The widget of row c (its caption on it or beside it where the kind has one).
    QWidget* Create(const t_panel_control& c, QWidget* parent);
    // The widget bound to param, or null.
    QWidget* Widget(ParamNumber param) const;
    template <class W>
    W* As(ParamNumber param) const { return qobject_cast<W*>(Widget(param)); }
    // Puts value on the control; see PanelView::ShowControl.
    void Show(const t_panel_control& c, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Changed changed_;
    std::map<ParamNumber, QWidget*> widgets_;
};

// The colours of a drawbar's shaft and of the marks on it.
QColor ShaftColour(t_drawbar_colour colour);
QColor MarkColour(t_drawbar_colour colour);

}  // namespace kj65
