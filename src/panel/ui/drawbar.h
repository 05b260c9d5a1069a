#pragma once
// A drawbar: a vertical bar pulled down out of the panel. The visible shaft carries the marks 1..8
// over the 0..127 range and the footage's colour; the knob at its end carries the caption. Keys,
// the mouse wheel and dragging move it; 0 is pushed in (top), 127 pulled out fully (bottom).

#include <QAbstractSlider>
#include <QColor>

namespace kj65 {

// The value of the next mark from value, out (towards the player) or in; a value between two
// marks goes to the next one in that direction, the end marks stay where they are.
int NextMarkValue(int value, int minimum, int maximum, bool out);

class Drawbar : public QAbstractSlider {
    Q_OBJECT
public:
    explicit Drawbar(QWidget* parent = nullptr);

    void SetColours(const QColor& shaft, const QColor& marks);
    void SetCaption(const QString& caption);
    // Shorter bars for the envelope and EG rows.
    void SetTravelLines(int lines) { travelLines_ = lines; updateGeometry(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // One notch moves the bar to the next mark, as a player pulls it notch by notch.
    void wheelEvent(QWheelEvent* event) override;

private:
    int Unit() const;  // the font height: the bar scales with the screen's text size
    QRect Travel() const;
    int ValueAt(int y) const;
    int Tip() const;  // y of the shaft's end for the slider position

    QColor shaft_ = QColor(128, 128, 128);
    QColor marks_ = Qt::black;
    QString caption_;
    int travelLines_ = 10;
    int grabOffset_ = 0;  // where the knob was taken, so it does not jump under the mouse
};

}  // namespace kj65
