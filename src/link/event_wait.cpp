/*
 * Both waits run a local event loop, so queued signals and repaints keep being handled while they
 * wait.
 */
#include "link/event_wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace kj65 {

void PumpDelay(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void ResponseFlag::Raise()
{
    set_.store(true);
    emit raised();  // queued to the waiting loop when raised from another thread
}

bool ResponseFlag::Wait(int ms)
{
    // A flag that is already set returns at once. An ms of 0 or less only reports the flag.
    if (IsSet() || ms <= 0)
        return IsSet();
    QEventLoop loop;
    // The connection is queued so the quit reaches this loop even when raised comes from another
    // thread. A raise before this connect is caught by the loop condition.
    connect(this, &ResponseFlag::raised, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The loop runs again if an unrelated quit wakes it early, and the timer always gets at least
    // 1 ms.
    while (!IsSet() && !deadline.hasExpired()) {
        timer.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));  // at most ms
        loop.exec();
    }
    return IsSet();
}

}  // namespace kj65
