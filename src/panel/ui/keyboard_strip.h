#pragma once
// The panel's on-screen MIDI keyboard with its octave, channel, velocity and mode controls. In
// hover mode a key sounds while the mouse is over it; in toggle mode a click holds or releases it.

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;

namespace kj65 {

class KeyboardNotes;
class PianoKeys;

class KeyboardStrip : public QGroupBox {
    Q_OBJECT
public:
    KeyboardStrip(KeyboardNotes& notes, QWidget* parent = nullptr);

    // Ends every sounding note and releases every held key.
    void AllNotesOff();
    // LabelKeyboardHint is shown while no MIDI link is open.
    void SetMidiOpen(bool open);

    QScrollBar* ScrollOctave = nullptr;
    QComboBox* ComboBoxKBch = nullptr;
    QScrollBar* ScrollBarDyn = nullptr;
    QCheckBox* CheckBoxToggleKey = nullptr;
    QLabel* LabelKeyboardHint = nullptr;
    QLabel* LabelCstart = nullptr;
    QLabel* LabeC2 = nullptr;
    PianoKeys* Keys = nullptr;

private:
    void KeyDown(int tag);
    void ButtonKbdClick(int tag);
    void ScrollOctaveChange(int octave);

    KeyboardNotes& notes_;
};

}  // namespace kj65
