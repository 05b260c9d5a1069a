#pragma once
// Waits for tests on a busy machine: wait until a condition holds, with a deadline so generous
// that only a fault reaches it, or drive a timer by hand. A test never sleeps a fixed time and
// then asserts: how long a sleep lasts on a loaded machine decides nothing.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <functional>

namespace kj65::test {

// Long enough for a sanitized build on a fully loaded machine; ends as soon as the condition holds.
constexpr int kGenerousWaitMs = 30000;

// Runs the event loop for ms milliseconds.
inline void Pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs step and then the event loop for a few milliseconds until done holds or ms have passed;
// returns done.
inline bool WaitUntil(const std::function<bool()>& done, int ms = kGenerousWaitMs,
                      const std::function<void()>& step = {})
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        if (step)
            step();
        Pump(5);
    }
    return true;
}

// Lets a timer fire once, now, on the calling thread: the test is the clock of a window's tick.
inline void Tick(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }

}  // namespace kj65::test
