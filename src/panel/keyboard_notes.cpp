/*
 * Sends note on and note off through the sink and records, for each key tag, the channel and note
 * it started, so that KeyUp and AllOff end exactly those notes.
 */
#include "panel/keyboard_notes.h"

namespace kj65 {

const QList<t_key_button>& KeyboardNotes::Keys()
{
    static const QList<t_key_button> keys = {
        {29, "Button24", "F"},  {30, "Button23", "F#"}, {31, "Button22", "G"},  {32, "Button21", "G#"},
        {33, "Button18", "A"},  {34, "Button17", "B"},  {35, "Button16", "H"},  {36, "Button1", "C"},
        {37, "Button9", "C#"},  {38, "Button2", "D"},   {39, "Button10", "D#"}, {40, "Button3", "E"},
        {41, "Button4", "F"},   {42, "Button11", "F#"}, {43, "Button5", "G"},   {44, "Button12", "G#"},
        {45, "Button6", "A"},   {46, "Button13", "B"},  {47, "Button7", "H"},   {48, "Button14", "C"},
    };
    return keys;
}

void KeyboardNotes::KeyDown(int tag, int octave, int channel, int velocity)
{
    // Re-pressing a key ends its previous note first. Example: tag 36 at octave 5 gives 36 + 60 -
    // 36 = 60; a note outside 0..127 is neither sent nor recorded.
    KeyUp(tag);
    const int note = NoteOf(tag, octave);
    if (note < 0 || note > 127)
        return;
    sounding_[tag] = {channel, note};
    sink_(channel, note, velocity);
}

void KeyboardNotes::KeyUp(int tag)
{
    const auto it = sounding_.find(tag);
    if (it == sounding_.end())
        return;
    // Copied before the erase, because the entry is gone once it has been erased.
    const t_sounding s = it->second;
    sounding_.erase(it);
    sink_(s.channel, s.note, 0);
}

void KeyboardNotes::AllOff()
{
    // Each KeyUp erases one entry, so the loop ends once every note has been sent its note off.
    while (!sounding_.empty())
        KeyUp(sounding_.begin()->first);
}

}  // namespace kj65
