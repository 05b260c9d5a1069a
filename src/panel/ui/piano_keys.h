#pragma once
// The on-screen keyboard's 20 key buttons, F to the upper C, laid out as a piano's white and
// black keys. The buttons only report the mouse; the window decides what a key plays.

#include <QPushButton>
#include <QWidget>

namespace kj65 {

class KeyButton : public QPushButton {
    Q_OBJECT
public:
    KeyButton(int tag, bool black, const QString& caption, QWidget* parent);
    int Tag() const { return tag_; }
    bool IsBlack() const { return black_; }
    // The toggle mode's held look: bold and underlined.
    void SetHeldLook(bool held);

signals:
    void entered(int tag);
    void left(int tag);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int tag_;
    bool black_;
};

class PianoKeys : public QWidget {
    Q_OBJECT
public:
    explicit PianoKeys(QWidget* parent = nullptr);
    const QList<KeyButton*>& Keys() const { return keys_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<KeyButton*> keys_;
};

}  // namespace kj65
