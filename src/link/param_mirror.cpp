/*
 * Keeps the mirror as per-parameter atomics so the MIDI input thread and the user-interface thread
 * can read and write single values without a lock, and routes each received value to the hook on
 * the owner's thread. Relaxed ordering keeps each value whole but gives no ordering between values
 * written together.
 */
#include "link/param_mirror.h"

#include <QThread>

namespace kj65 {

namespace {
bool InMirror(ParamNumber p) { return p >= 0 && p < param::Count; }
// ints_ is indexed by the parameter number itself, so only EditPageFirst..EditPageLast is accepted
// even though lower slots exist.
bool InIntMirror(ParamNumber p) { return p >= param::EditPageFirst && p <= param::EditPageLast; }
}  // namespace

ParamMirror::ParamMirror(QObject* parent) : QObject(parent) {}

quint8 ParamMirror::Get(ParamNumber p) const
{
    return InMirror(p) ? bytes_[p].load(std::memory_order_relaxed) : 0;
}

void ParamMirror::Set(ParamNumber p, quint8 value)
{
    if (InMirror(p))
        bytes_[p].store(value, std::memory_order_relaxed);
}

qint32 ParamMirror::GetInt(ParamNumber p) const
{
    return InIntMirror(p) ? ints_[p].load(std::memory_order_relaxed) : 0;
}

void ParamMirror::SetInt(ParamNumber p, qint32 value)
{
    if (InIntMirror(p))
        ints_[p].store(value, std::memory_order_relaxed);
}

bool ParamMirror::StoreReceived(ParamNumber p, int value, bool fullWidth)
{
    if (!InMirror(p))
        return false;
    // The byte keeps the low eight bits: 300 is stored as 44, while SetInt and the hook still get
    // 300.
    Set(p, static_cast<quint8>(value & 0xFF));
    if (fullWidth)
        SetInt(p, value);
    CallHook(p, value);
    return true;
}

void ParamMirror::CallHook(ParamNumber p, int value)
{
    // The hook is read on the owner's thread only, where it is also replaced.
    if (QThread::currentThread() == thread()) {
        if (receivedHook_)
            receivedHook_(p, value);
        return;
    }
    // From the MIDI input thread: always queued, so values reach the windows in arrival order.
    QMetaObject::invokeMethod(
        this, [this, p, value] { if (receivedHook_) receivedHook_(p, value); }, Qt::QueuedConnection);
}

void ParamMirror::SetValueReceivedHook(ValueReceivedHook hook) { receivedHook_ = std::move(hook); }

void ParamMirror::SetValueSourceHook(ValueSourceHook hook) { sourceHook_ = std::move(hook); }

int ParamMirror::SourceValue(ParamNumber p) const { return sourceHook_ ? sourceHook_(p) : Get(p); }

// Calls no hook and leaves both hooks in place.
void ParamMirror::Clear()
{
    for (auto& b : bytes_)
        b.store(0, std::memory_order_relaxed);
    for (auto& i : ints_)
        i.store(0, std::memory_order_relaxed);
}

}  // namespace kj65
