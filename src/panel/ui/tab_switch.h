#pragma once
// An organ tab: a lit rocker that is on (lime, grey text) or off (dark green, silver text).
// A click, Space or Return flips it; the wheel turns it on (up) or off (down).

#include <QWidget>

namespace kj65 {

class TabSwitch : public QWidget {
    Q_OBJECT
public:
    explicit TabSwitch(const QString& caption, QWidget* parent = nullptr);

    bool IsOn() const { return on_; }
    // Sets the state without a signal (a value shown from the module).
    void SetOn(bool on);
    QString Caption() const { return caption_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user flipped it; on is the new state, already drawn.
    void flipped(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Flip(bool on);

    QString caption_;
    bool on_ = false;
    bool touched_ = false;  // before the first change a tab is drawn a shade darker
};

}  // namespace kj65
