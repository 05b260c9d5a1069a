/*
 * Builds the on-screen keyboard's controls and connects each piano key to KeyboardNotes. The
 * octave, channel index and velocity are read at the moment a key goes down, so changing them
 * affects only later notes. In hover mode a key's entered and left signals start and end its note.
 * In toggle mode only clicks act: each click asks KeyboardNotes whether the note is sounding,
 * flips it, and repaints every button with that tag. Switching modes ends all notes first, so
 * nothing held in one mode is left hanging in the other.
 */
#include "panel/ui/keyboard_strip.h"

#include "panel/keyboard_notes.h"
#include "panel/ui/piano_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>

namespace kj65 {

namespace {

// Makes a focusable horizontal bar with a page step of 1, so a click in the trough moves it by a
// single value. The minimum width of seven text lines keeps it usable at large font sizes.
QScrollBar* HorizontalBar(const char* name, int min, int max, int value, QWidget* parent)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(min, max);
    bar->setValue(value);
    bar->setPageStep(1);
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setMinimumWidth(bar->fontMetrics().height() * 7);
    return bar;
}

}  // namespace

KeyboardStrip::KeyboardStrip(KeyboardNotes& notes, QWidget* parent)
    : QGroupBox(QStringLiteral("MIDI Keyboard"), parent), notes_(notes)
{
    ScrollOctave = HorizontalBar("ScrollOctave", KeyboardNotes::kOctaveMin, KeyboardNotes::kOctaveMax,
                                 KeyboardNotes::kOctaveDefault, this);
    ScrollOctave->setStatusTip(QStringLiteral("MIDI Oktave"));
    // Velocity spans 1..127, and its page step of 8 gives coarse moves.
    ScrollBarDyn = HorizontalBar("ScrollBarDyn", 1, 127, KeyboardNotes::kVelocityDefault, this);
    ScrollBarDyn->setPageStep(8);
    ScrollBarDyn->setStatusTip(QStringLiteral("MIDI Velocity"));
    ComboBoxKBch = new QComboBox(this);
    ComboBoxKBch->setObjectName(QStringLiteral("ComboBoxKBch"));
    // Items read 1..kChannels, but KeyDown passes currentIndex, so the first item is channel index
    // 0.
    for (int ch = 1; ch <= KeyboardNotes::kChannels; ++ch)
        ComboBoxKBch->addItem(QString::number(ch));
    ComboBoxKBch->setStatusTip(QStringLiteral("Keyboard Ch"));
    CheckBoxToggleKey = new QCheckBox(QStringLiteral("Note Button Toggle"), this);
    CheckBoxToggleKey->setObjectName(QStringLiteral("CheckBoxToggleKey"));
    LabelKeyboardHint = new QLabel(QStringLiteral("Keyboard only works with MIDI or USB MIDI connection!"), this);
    LabelKeyboardHint->setObjectName(QStringLiteral("LabelKeyboardHint"));
    LabelKeyboardHint->setStyleSheet(QStringLiteral("color:#ffb040;"));
    LabelKeyboardHint->setWordWrap(true);
    LabelCstart = new QLabel(this);
    LabelCstart->setObjectName(QStringLiteral("LabelCstart"));
    LabeC2 = new QLabel(this);
    LabeC2->setObjectName(QStringLiteral("LabeC2"));
    Keys = new PianoKeys(this);

    auto* settingsBox = new QWidget(this);
    settingsBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* settings = new QGridLayout(settingsBox);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->addWidget(new QLabel(QStringLiteral("MIDI Oktave"), this), 0, 0);
    settings->addWidget(ScrollOctave, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("Keyboard Ch"), this), 1, 0);
    settings->addWidget(ComboBoxKBch, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("MIDI Velocity"), this), 2, 0);
    settings->addWidget(ScrollBarDyn, 2, 1);
    settings->addWidget(CheckBoxToggleKey, 3, 0, 1, 2);
    auto* notesRow = new QHBoxLayout;
    notesRow->addWidget(new QLabel(QStringLiteral("MIDI Note"), this));
    notesRow->addWidget(LabelCstart);
    notesRow->addWidget(new QLabel(QStringLiteral("/"), this));
    notesRow->addWidget(LabeC2);
    notesRow->addStretch(1);
    settings->addLayout(notesRow, 4, 0, 1, 2);
    settings->addWidget(LabelKeyboardHint, 5, 0, 1, 2);
    auto* row = new QHBoxLayout(this);
    row->addWidget(settingsBox);
    row->addWidget(Keys, 1);
    row->addStretch(0);

    // Fills the note labels once for the starting octave, because valueChanged fires only on later
    // changes.
    ScrollOctaveChange(ScrollOctave->value());
    connect(ScrollOctave, &QScrollBar::valueChanged, this, &KeyboardStrip::ScrollOctaveChange);
    // Every mode switch ends all notes and clears the held look, whichever mode left them
    // sounding.
    connect(CheckBoxToggleKey, &QCheckBox::toggled, this, [this] { AllNotesOff(); });
    for (KeyButton* key : Keys->Keys()) {
        // Entered and left are ignored in toggle mode; there the clicked handler acts instead.
        connect(key, &KeyButton::entered, this, [this](int tag) {
            if (!CheckBoxToggleKey->isChecked())
                KeyDown(tag);
        });
        connect(key, &KeyButton::left, this, [this](int tag) {
            if (!CheckBoxToggleKey->isChecked())
                notes_.KeyUp(tag);
        });
        // The key is captured so its tag is read at click time; ButtonKbdClick does nothing
        // outside toggle mode.
        connect(key, &QPushButton::clicked, this, [this, key] { ButtonKbdClick(key->Tag()); });
    }
}

void KeyboardStrip::KeyDown(int tag)
{
    notes_.KeyDown(tag, ScrollOctave->value(), ComboBoxKBch->currentIndex(), ScrollBarDyn->value());
}

void KeyboardStrip::ButtonKbdClick(int tag)
{
    if (!CheckBoxToggleKey->isChecked())
        return;
    // A key that is not sounding is pressed and held; a sounding one is released.
    const bool hold = !notes_.Sounding(tag);
    if (hold)
        KeyDown(tag);
    else
        notes_.KeyUp(tag);
    // Every button with this tag takes the new look, not only the one clicked.
    for (KeyButton* key : Keys->Keys())
        if (key->Tag() == tag)
            key->SetHeldLook(hold);
}

void KeyboardStrip::ScrollOctaveChange(int octave)
{
    // For example, octave 4 shows 48 / 60: the first note of that octave and the first of the
    // next.
    LabelCstart->setText(QString::number(12 * octave));
    LabeC2->setText(QString::number(12 * octave + 12));
}

void KeyboardStrip::AllNotesOff()
{
    notes_.AllOff();
    for (KeyButton* key : Keys->Keys())
        key->SetHeldLook(false);
}

void KeyboardStrip::SetMidiOpen(bool open) { LabelKeyboardHint->setVisible(!open); }

}  // namespace kj65
