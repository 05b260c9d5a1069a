#pragma once
// The module's factory voices: registrations every manual can recall as voices 16..39 and that
// no store overwrites.

#include <QByteArray>

namespace kj65::factory_voices {

inline constexpr int kCount = 24;

// The 16 bytes of factory voice index (0..kCount-1) of manual (0 upper, 1 lower, 2 pedal) in the
// layout of the voice block: twelve drawbars and mixtures, then the pedal's four B3/H100 drawbars.
// Empty for an index outside.
QByteArray Voice(int manual, int index);

}  // namespace kj65::factory_voices
