#pragma once
// The on-screen keyboard's notes: each key remembers the note and channel it started, so its
// note off always ends that note, whatever the octave, page or channel became meanwhile.

#include <QList>

#include <functional>
#include <map>

namespace kj65 {

struct t_key_button {
    int tag;  // note offset: tag + 12 x octave - 36 is the note
    const char* name;
    const char* caption;
};

class KeyboardNotes {
public:
    // Sends one note message: velocity 0 is a note off.
    using NoteSink = std::function<void(int channel, int note, int velocity)>;

    static constexpr int kOctaveMin = 1;
    static constexpr int kOctaveMax = 9;
    static constexpr int kOctaveDefault = 5;
    static constexpr int kChannels = 6;
    static constexpr int kVelocityDefault = 64;

    // The 20 key buttons from F to the upper C ("B" is B flat, "H" B natural).
    static const QList<t_key_button>& Keys();
    static int NoteOf(int tag, int octave) { return tag + 12 * octave - 36; }

    explicit KeyboardNotes(NoteSink sink) : sink_(std::move(sink)) {}

    // Starts the key's note; a key that still sounds is ended first.
    void KeyDown(int tag, int octave, int channel, int velocity);
    // Ends the note the key started; nothing when it is silent.
    void KeyUp(int tag);
    bool Sounding(int tag) const { return sounding_.count(tag) > 0; }
    // Ends every sounding note (disconnect, switching hover and toggle, closing).
    void AllOff();
    // Forgets the sounding notes without sending (the link is gone).
    void Forget() { sounding_.clear(); }

private:
    struct t_sounding {
        int channel;
        int note;
    };
    NoteSink sink_;
    std::map<int, t_sounding> sounding_;  // by tag
};

}  // namespace kj65
