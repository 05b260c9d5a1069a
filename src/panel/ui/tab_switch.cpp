/*
 * Draws an organ tab in one of three looks (on, off, and a darker off shown until the first
 * change) and turns mouse presses, Space/Return/Enter and wheel turns into flips. Every user
 * action goes through Flip, which sets the state through SetOn, repaints and then emits flipped;
 * SetOn alone changes the state with no signal. touched_ only ever goes from false to true, on any
 * SetOn call.
 */
#include "panel/ui/tab_switch.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace kj65 {

namespace {
const QColor kOn(0, 255, 0);           // lime
const QColor kOnText(128, 128, 128);   // grey
const QColor kOff(0, 80, 0);
const QColor kUntouched(0, 72, 0);
const QColor kOffText(192, 192, 192);  // silver
}  // namespace

TabSwitch::TabSwitch(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize TabSwitch::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    // Width is the caption plus one line height, but never under four line heights; height is 2.4
    // lines. With a 15-pixel line and a 40-pixel caption: max(55, 60) = 60 by int(36.0) = 36.
    return {std::max(fm.horizontalAdvance(caption_) + fm.height(), fm.height() * 4), int(fm.height() * 2.4)};
}

void TabSwitch::SetOn(bool on)
{
    // Set before the equality test, so a call that keeps the state still ends the untouched look;
    // the early return then skips update(), and the new shade shows at the next repaint.
    touched_ = true;
    if (on_ == on)
        return;
    on_ = on;
    update();
}

void TabSwitch::Flip(bool on)
{
    SetOn(on);
    update();
    // Emitted after the state is set, so a slot that reads IsOn() already sees the new value.
    emit flipped(on);
}

void TabSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.4);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor base = on_ ? kOn : touched_ ? kOff : kUntouched;
    QLinearGradient g(0, r.top(), 0, r.bottom());
    // Off colours get a stronger top-to-bottom gradient (140/130) than the lime on colour
    // (110/115).
    g.setColorAt(0, base.lighter(on_ ? 110 : 140));
    g.setColorAt(1, base.darker(on_ ? 115 : 130));
    p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(0, 0, 0), hasFocus() ? 2 : 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(on_ ? kOnText.darker(150) : kOffText);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

void TabSwitch::mousePressEvent(QMouseEvent*)
{
    // Taking focus on a press lets later Space/Return reach this tab and draws the 2-pixel focus
    // border.
    setFocus(Qt::MouseFocusReason);
    Flip(!on_);
}

void TabSwitch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Flip(!on_);
    else
        QWidget::keyPressEvent(event);
}

void TabSwitch::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    // The wheel only flips when its direction disagrees with the state: up while off turns on,
    // down while on turns off, and up while on does nothing.
    if (dy != 0 && (dy > 0) != on_)
        Flip(dy > 0);
    // Accepted even when nothing flips, so the wheel never reaches the parent widget.
    event->accept();
}

}  // namespace kj65
