#include "apps/ui/drawbar_picture.h"

#include <QPainter>

namespace kj65 {

namespace {

// Nine drawbars as a Hammond organ colours them: brown sub-octaves, white, black mutations.
const QColor kBarColours[] = {QColor(0x8b, 0x4a, 0x2b), QColor(0x8b, 0x4a, 0x2b), Qt::white,
                              Qt::white,                Qt::black,                Qt::white,
                              Qt::black,                Qt::black,                Qt::white};
// How far each bar is pulled, in eighths: the classic 88 8000 000 registration.
const int kPulled[] = {8, 8, 8, 0, 0, 0, 0, 0, 0};

}  // namespace

QPixmap DrawbarPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 64.0;
    p.scale(s, s);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x2a, 0x1e));  // the organ's wooden cheek block
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 6, 6);
    p.setBrush(QColor(0x1c, 0x1c, 0x1c));
    p.drawRect(QRectF(6, 8, 52, 6));  // the slot rail

    const qreal barWidth = 4.4;
    for (int i = 0; i < 9; ++i) {
        const qreal x = 7 + i * 5.6;
        const qreal length = 8 + kPulled[i] * 4.0;
        p.setBrush(QColor(0x99, 0x99, 0x99));
        p.drawRect(QRectF(x + 1.2, 10, barWidth - 2.4, length));  // the shaft
        p.setBrush(kBarColours[i]);
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 0.6));
        p.drawRoundedRect(QRectF(x, 10 + length, barWidth, 8), 1.5, 1.5);  // the knob
        p.setPen(Qt::NoPen);
    }
    return pixmap;
}

}  // namespace kj65
