/*
 * Keeps a mutex-guarded list of received lines that never grows past kMaxEntries; Sets filters a
 * copy taken from Lines, so the parsing runs without holding the lock.
 */
#include "sim/module_trace.h"

namespace kj65 {

void ModuleTrace::Record(const QByteArray& line)
{
    QMutexLocker lock(&mutex_);
    if (lines_.size() >= kMaxEntries)
        lines_.removeFirst();
    lines_.append(line);
}

QList<QByteArray> ModuleTrace::Lines() const
{
    QMutexLocker lock(&mutex_);
    return lines_;
}

QList<QByteArray> ModuleTrace::Sets() const
{
    QList<QByteArray> sets;
    for (const QByteArray& line : Lines()) {
        const qsizetype eq = line.indexOf('=');
        bool number = false;
        // With no "=" or a leading "=", number stays false, so "12=5" is kept and "WEN=1" is
        // dropped.
        if (eq > 0)
            line.left(eq).toInt(&number);
        if (number)
            sets.append(line);
    }
    return sets;
}

void ModuleTrace::Clear()
{
    QMutexLocker lock(&mutex_);
    lines_.clear();
}

}  // namespace kj65
