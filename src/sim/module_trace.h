#pragma once
// What the virtual module received from the host, in arrival order: every command line as it
// was interpreted and every value a binary value frame set (as "<n>=<v>"). Tests read it to see
// exactly what a window sent. Any thread: the MIDI side runs on its wire thread.

#include <QByteArray>
#include <QList>
#include <QMutex>

namespace kj65 {

class ModuleTrace {
public:
    // The oldest entries go once the trace holds this many; a long transfer cannot grow it.
    static constexpr int kMaxEntries = 20000;

    void Record(const QByteArray& line);
    QList<QByteArray> Lines() const;
    // The lines that set a parameter ("<n>=<v>" with a number before the "=").
    QList<QByteArray> Sets() const;
    void Clear();

private:
    mutable QMutex mutex_;
    QList<QByteArray> lines_;
};

}  // namespace kj65
