#pragma once
// Waits that keep the user-interface thread alive: they run an event loop until a deadline or
// until the awaited event, and never spin.

#include <QObject>

#include <atomic>

namespace kj65 {

// Waits ms milliseconds while the event loop runs.
void PumpDelay(int ms);

// A flag raised from any thread (the MIDI input thread) and awaited on the user-interface thread.
class ResponseFlag : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Clear() { set_.store(false); }
    bool IsSet() const { return set_.load(); }
    // Any thread.
    void Raise();
    // Runs the event loop until the flag is set or ms have passed; returns the flag.
    bool Wait(int ms);

signals:
    void raised();

private:
    std::atomic<bool> set_{false};
};

}  // namespace kj65
