#pragma once
// Serves the virtual module's serial side on a pseudo-terminal: bytes from the host reach the
// module, its answers go back, both paced by the wire model when it is on.

#include "pty_port.h"
#include "sim/serial_module.h"
#include "sim/wire_model.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <deque>

namespace kj65 {

class PtyModuleServer : public QObject {
    Q_OBJECT
public:
    PtyModuleServer(PtyPort& pty, SerialModule& module, const WireSettings& wire, QObject* parent = nullptr);

    // Sends what the module changed on its own, when no exchange is under way.
    void ReportChanges();

signals:
    // The disconnect or unplug fault struck: the device is gone.
    void disconnected();

private:
    struct TimedByte {
        qint64 dueUs;
        char byte;
    };
    qint64 NowUs() const { return clock_.nsecsElapsed() / 1000; }
    void ReadHost();
    void Run();  // hands due bytes on in both directions and sets the timer for the next one

    PtyPort& pty_;
    SerialModule& module_;
    WireLane toModule_;
    WireLane toHost_;
    QElapsedTimer clock_;
    QSocketNotifier notifier_;
    QTimer timer_;
    std::deque<TimedByte> toModuleQueue_;
    std::deque<TimedByte> toHostQueue_;
    qint64 nextChatterUs_ = -1;  // the chatty fault's next byte; -1: none
};

}  // namespace kj65
