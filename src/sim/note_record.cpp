/*
 * Turns raw three-byte MIDI note messages into t_note_received entries kept under a mutex, and
 * hands out copies or clears them.
 */
#include "sim/note_record.h"

namespace kj65 {

namespace {
constexpr quint8 kNoteOff = 0x80;
constexpr quint8 kNoteOn = 0x90;
constexpr quint8 kKindMask = 0xF0;
}  // namespace

bool NoteRecord::Take(const QByteArray& message)
{
    if (message.size() != 3)
        return false;
    const quint8 status = quint8(message[0]);
    const quint8 kind = status & kKindMask;
    if (kind != kNoteOn && kind != kNoteOff)
        return false;
    // A note off keeps velocity 0 whatever its third byte holds, so it compares equal to a note on
    // with velocity 0.
    const int velocity = kind == kNoteOn ? quint8(message[2]) : 0;
    QMutexLocker lock(&mutex_);
    notes_.append({status & 0x0F, quint8(message[1]), velocity});
    return true;
}

QList<t_note_received> NoteRecord::Notes() const
{
    QMutexLocker lock(&mutex_);
    return notes_;
}

void NoteRecord::Clear()
{
    QMutexLocker lock(&mutex_);
    notes_.clear();
}

}  // namespace kj65
