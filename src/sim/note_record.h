#pragma once
// The notes a module received from the host's keyboard, in order; any thread.

#include <QByteArray>
#include <QList>
#include <QMutex>

namespace kj65 {

struct t_note_received {
    int channel = 0;  // 0..15
    int note = 0;
    int velocity = 0;  // 0 for a note off
    bool operator==(const t_note_received& o) const
    {
        return channel == o.channel && note == o.note && velocity == o.velocity;
    }
};

class NoteRecord {
public:
    // Keeps a note on or note off message (a note on with velocity 0 counts as a note off);
    // returns false for any other message.
    bool Take(const QByteArray& message);
    QList<t_note_received> Notes() const;
    void Clear();

private:
    mutable QMutex mutex_;
    QList<t_note_received> notes_;
};

}  // namespace kj65
