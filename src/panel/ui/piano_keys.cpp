/*
 * Builds the on-screen piano strip. PianoKeys makes one KeyButton per entry of
 * KeyboardNotes::Keys(), in that order, and lays them out by hand on each resize. Each key reports
 * the mouse entering and leaving it as signals carrying its tag. Black keys are raised so they are
 * drawn over the white keys beside them.
 */
#include "panel/ui/piano_keys.h"

#include "panel/keyboard_notes.h"

namespace kj65 {

namespace {
// A caption counts as black when its second character is '#' or its first is 'B'; every caption
// must have at least one character before its terminator.
bool IsBlackCaption(const char* caption) { return caption[1] == '#' || caption[0] == 'B'; }
constexpr int kWhiteKeys = 12;
}  // namespace

KeyButton::KeyButton(int tag, bool black, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), tag_(tag), black_(black)
{
    setFocusPolicy(Qt::TabFocus);
    const QString colours = black ? QStringLiteral("background:#1b1b1b; color:#e8e8e8; border:1px solid #000;")
                                  : QStringLiteral("background:#fbfaf4; color:#202020; border:1px solid #555;");
    // The top padding is one font height for black keys and three for white ones, which pushes
    // each caption toward the lower end of its key.
    setStyleSheet(QStringLiteral("QPushButton{%1 border-bottom-left-radius:4px; border-bottom-right-radius:4px;"
                                 " padding-top:%2px;} QPushButton:hover{background:%3;}"
                                 " QPushButton:focus{border:2px solid palette(highlight);}")
                      .arg(colours)
                      .arg(fontMetrics().height() * (black ? 1 : 3))
                      .arg(black ? QStringLiteral("#3a5a3a") : QStringLiteral("#cfe8c8")));
    setToolTip(QStringLiteral("Hover mouse over button to send Note ON/OFF"));
    setStatusTip(toolTip());
}

void KeyButton::SetHeldLook(bool held)
{
    QFont f = font();
    f.setBold(held);
    f.setUnderline(held);
    setFont(f);
}

// The base handler runs first; then the key's tag goes out, so listeners can tell which note the
// pointer entered.
void KeyButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    emit entered(tag_);
}

void KeyButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    emit left(tag_);
}

PianoKeys::PianoKeys(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelKeyboard"));
    setMaximumSize(kWhiteKeys * fontMetrics().height() * 3, fontMetrics().height() * 7);
    for (const t_key_button& k : KeyboardNotes::Keys()) {
        auto* key = new KeyButton(k.tag, IsBlackCaption(k.caption), QString::fromLatin1(k.caption), this);
        key->setObjectName(QString::fromLatin1(k.name));
        keys_.append(key);
    }
    for (KeyButton* key : keys_)
        if (key->IsBlack())
            key->raise();  // black keys lie over the white ones
}

QSize PianoKeys::sizeHint() const
{
    const int u = fontMetrics().height();
    return {kWhiteKeys * u * 2, u * 6};
}

QSize PianoKeys::minimumSizeHint() const
{
    const int u = fontMetrics().height();
    return {kWhiteKeys * int(u * 1.5), u * 5};
}

void PianoKeys::resizeEvent(QResizeEvent*)
{
    // Worked example at width 240: a white key is 20 wide and a black key 12. A black key that
    // follows one white key starts at 20 - 6 = 14, centred on the edge between keys. White widths
    // are taken as differences of rounded edges, so the keys leave no gaps.
    const double whiteW = double(width()) / kWhiteKeys;
    const int blackW = int(whiteW * 0.62);
    const int blackH = int(height() * 0.6);
    int white = 0;
    for (KeyButton* key : keys_) {
        if (key->IsBlack()) {
            key->setGeometry(int(white * whiteW - blackW / 2.0), 0, blackW, blackH);
        } else {
            key->setGeometry(int(white * whiteW), 0, int((white + 1) * whiteW) - int(white * whiteW), height());
            ++white;
        }
    }
}

}  // namespace kj65
