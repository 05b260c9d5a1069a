#include "panel/ui/drawbar.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace kj65 {

namespace {
constexpr int kPositions = 8;  // the marks of a drawbar
}

Drawbar::Drawbar(QWidget* parent) : QAbstractSlider(parent)
{
    setOrientation(Qt::Vertical);
    setRange(0, 127);
    setPageStep(5);
    setInvertedAppearance(true);
    setInvertedControls(true);  // key down and wheel towards the player pull the bar out
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAttribute(Qt::WA_Hover);
}

void Drawbar::SetColours(const QColor& shaft, const QColor& marks)
{
    shaft_ = shaft;
    marks_ = marks;
    update();
}

void Drawbar::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

int Drawbar::Unit() const { return fontMetrics().height(); }

QSize Drawbar::sizeHint() const
{
    const int u = Unit();
    return {int(u * 2.2), u * (travelLines_ + 3)};
}

QSize Drawbar::minimumSizeHint() const
{
    const int u = Unit();
    return {int(u * 2.2), u * (travelLines_ / 2 + 3)};
}

// The shaft's end travels from just below the slot to the bottom, less the knob.
QRect Drawbar::Travel() const
{
    const int u = Unit();
    const int top = u / 2 + 2;
    const int knob = int(u * 1.6);
    return QRect(0, top, width(), std::max(1, height() - top - knob - 2));
}

int Drawbar::Tip() const
{
    const QRect t = Travel();
    const int span = std::max(1, maximum() - minimum());
    return t.top() + int(std::lround(double(sliderPosition() - minimum()) * t.height() / span));
}

int Drawbar::ValueAt(int y) const
{
    const QRect t = Travel();
    const double f = std::clamp(double(y - t.top()) / t.height(), 0.0, 1.0);
    return minimum() + int(std::lround(f * (maximum() - minimum())));
}

void Drawbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int u = Unit();
    const QRect t = Travel();
    const int w = width();
    const int shaftW = std::max(6, int(w * 0.5));
    const int shaftX = (w - shaftW) / 2;
    const int tip = Tip();
    if (!isEnabled())
        p.setOpacity(0.35);

    // The slot in the panel the bar comes out of, and the way it travels: a recessed channel
    // with a tick for each of the eight positions on both sides.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(12, 12, 12));
    p.drawRoundedRect(QRectF(shaftX - 3, 1, shaftW + 6, t.top() + 1), 2, 2);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(QRectF(shaftX, t.top(), shaftW, t.height() + int(u * 1.6)));
    p.setPen(QPen(QColor(150, 140, 120, 150), 1));
    for (int mark = 0; mark <= kPositions; ++mark) {
        const double y = t.top() + double(t.height()) * mark / kPositions + u * 0.8;
        p.drawLine(QPointF(1, y), QPointF(shaftX - 2, y));
        p.drawLine(QPointF(shaftX + shaftW + 2, y), QPointF(w - 1, y));
    }
    p.setPen(Qt::NoPen);

    // The shaft, with a rounded light from the left, and the marks it shows.
    QLinearGradient body(shaftX, 0, shaftX + shaftW, 0);
    body.setColorAt(0, shaft_.lighter(125));
    body.setColorAt(0.5, shaft_);
    body.setColorAt(1, shaft_.darker(140));
    p.setBrush(body);
    p.drawRect(QRectF(shaftX, t.top(), shaftW, tip - t.top()));
    QFont small = font();
    small.setPixelSize(std::max(7, int(u * 0.62)));
    p.setFont(small);
    p.setPen(marks_);
    for (int mark = 1; mark <= kPositions; ++mark) {
        const int y = t.top() + t.height() * mark / kPositions;
        if (y > tip + 1)
            break;
        p.drawLine(QPointF(shaftX + 1, y), QPointF(shaftX + shaftW - 1, y));
        const QRectF cell(shaftX, y - t.height() / double(kPositions), shaftW, t.height() / double(kPositions));
        p.drawText(cell, Qt::AlignCenter, QString::number(mark));
    }

    // The knob: wider than the shaft, the caption on it.
    const int knobH = int(u * 1.6);
    const QRectF knob(2, tip, w - 4, knobH);
    QLinearGradient shine(0, knob.top(), 0, knob.bottom());
    shine.setColorAt(0, shaft_.lighter(150));
    shine.setColorAt(0.45, shaft_);
    shine.setColorAt(1, shaft_.darker(160));
    p.setPen(QPen(shaft_.darker(220), 1));
    p.setBrush(shine);
    p.drawRoundedRect(knob, knobH * 0.35, knobH * 0.35);
    QFont bold = font();
    bold.setBold(true);
    // A caption wider than the knob gets a smaller face rather than losing letters.
    for (int px = QFontInfo(bold).pixelSize(); px > 6 && QFontMetrics(bold).horizontalAdvance(caption_) > knob.width() - 4; --px)
        bold.setPixelSize(px - 1);
    p.setFont(bold);
    p.setPen(marks_);
    p.drawText(knob, Qt::AlignCenter, caption_);

    if (hasFocus()) {
        p.setOpacity(1);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRoundedRect(knob.adjusted(-1, -1, 1, 1), knobH * 0.35, knobH * 0.35);
    }
}

void Drawbar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int y = int(event->position().y());
    const int tip = Tip();
    const bool onKnob = y >= tip && y <= tip + int(Unit() * 1.6);
    grabOffset_ = onKnob ? y - tip : 0;
    setSliderDown(true);
    if (!onKnob)
        setSliderPosition(ValueAt(y));
    event->accept();
}

void Drawbar::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(ValueAt(int(event->position().y()) - grabOffset_));
    event->accept();
}

void Drawbar::mouseReleaseEvent(QMouseEvent* event)
{
    if (isSliderDown())
        setSliderDown(false);
    event->accept();
}

}  // namespace kj65

namespace kj65 {

int NextMarkValue(int value, int minimum, int maximum, bool out)
{
    // The marks are the rounded values of 0..8 eighths of the range; the current mark is found
    // among those values, never from the unrounded fraction (which stays below a mark rounded up
    // and would lead back to it).
    const auto mark = [&](int m) { return minimum + int(std::lround(double(m) * (maximum - minimum) / kPositions)); };
    if (out) {
        for (int m = 0; m <= kPositions; ++m)
            if (mark(m) > value)
                return mark(m);
        return maximum;
    }
    for (int m = kPositions; m >= 0; --m)
        if (mark(m) < value)
            return mark(m);
    return minimum;
}

void Drawbar::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    if (dy == 0) {
        event->ignore();
        return;
    }
    // Towards the player (the wheel turned down) pulls the bar out.
    setValue(NextMarkValue(value(), minimum(), maximum(), dy < 0));
    event->accept();
}

}  // namespace kj65
