/*
 * Carries bytes between a pseudo-terminal and the serial module on one monotonic clock, in
 * microseconds. ReadHost stamps each byte from the host with its arrival time on the toModule_
 * lane and queues it. Run feeds every due byte to the module and queues the answers on the toHost_
 * lane, shifted by the late fault's delay. It also adds chatter bytes, writes whatever is due to
 * the terminal and re-arms the single-shot timer for the earliest pending byte. ReportChanges
 * queues bytes the module sends unasked, and Run hands them on in the same way.
 */
#include "pty_module_server.h"

#include <unistd.h>

#include <algorithm>

namespace kj65 {

namespace {
constexpr qint64 kRetryUs = 1000;
// Chatter period in microseconds, the same clock unit the queues use.
constexpr qint64 kChatterEveryUs = qint64(kChatterEveryMs) * 1000;
}  // namespace

PtyModuleServer::PtyModuleServer(PtyPort& pty, SerialModule& module, const WireSettings& wire, QObject* parent)
    : QObject(parent),
      pty_(pty),
      module_(module),
      toModule_(wire),
      toHost_(wire),
      notifier_(pty.MasterFd(), QSocketNotifier::Read)
{
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PtyModuleServer::Run);
    connect(&notifier_, &QSocketNotifier::activated, this, &PtyModuleServer::ReadHost);
    // The zero-delay start lets Run begin chatter before any host byte arrives.
    timer_.start(0);  // a chatty module speaks before the host does
}

void PtyModuleServer::ReadHost()
{
    char buffer[4096];
    const ssize_t n = ::read(pty_.MasterFd(), buffer, sizeof buffer);
    // Zero or a negative result (no data yet on the non-blocking descriptor, or an error) queues
    // nothing.
    if (n <= 0)
        return;
    const qint64 now = NowUs();
    for (ssize_t i = 0; i < n; ++i)
        toModuleQueue_.push_back({toModule_.Arrival(now), buffer[i]});
    Run();
}

void PtyModuleServer::ReportChanges()
{
    const qint64 now = NowUs();
    for (char b : module_.TakeReports())
        toHostQueue_.push_back({toHost_.Arrival(now), b});
    Run();
}

void PtyModuleServer::Run()
{
    const qint64 now = NowUs();
    while (!toModuleQueue_.empty() && toModuleQueue_.front().dueUs <= now) {
        const TimedByte in = toModuleQueue_.front();
        toModuleQueue_.pop_front();
        // The module gets the byte's due time in milliseconds, not the time Run happens to
        // execute.
        const QByteArray answer = module_.Feed(in.byte, in.dueUs / 1000);
        // With the late fault the answer leaves later: a 500 ms delay adds 500000 µs before the
        // host lane paces it.
        const qint64 sent = in.dueUs + module_.TakeDelayMs() * 1000;  // the late fault
        for (char a : answer)
            toHostQueue_.push_back({toHost_.Arrival(sent), a});
    }
    // Once the module is gone the terminal is closed and the timer is not re-armed, so Run does no
    // more work.
    if (module_.Gone()) {
        notifier_.setEnabled(false);
        pty_.Close();
        emit disconnected();
        return;
    }
    if (!module_.Chatters()) {
        // Resetting to -1 makes chatter that is switched on again start one full period later, not
        // at once.
        nextChatterUs_ = -1;
    } else {
        if (nextChatterUs_ < 0)
            nextChatterUs_ = now + kChatterEveryUs;
        // The loop catches up after a late turn: each missed period still gets its own chatter
        // byte, with its own time.
        for (; nextChatterUs_ <= now; nextChatterUs_ += kChatterEveryUs)
            toHostQueue_.push_back({toHost_.Arrival(nextChatterUs_), SerialModule::kChatterByte});
    }
    QByteArray out;
    while (!toHostQueue_.empty() && toHostQueue_.front().dueUs <= now) {
        out.append(toHostQueue_.front().byte);
        toHostQueue_.pop_front();
    }
    qsizetype written = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(pty_.MasterFd(), out.constData() + written, size_t(out.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    // The terminal's buffer is full while the host does not read: keep the rest for the next turn.
    for (qsizetype i = out.size() - 1; i >= written; --i)
        toHostQueue_.push_front({now + kRetryUs, out[i]});
    // If this stays -1, nothing is pending and the timer stays off until ReadHost or ReportChanges
    // calls Run again.
    qint64 next = nextChatterUs_;
    for (const auto* q : {&toModuleQueue_, &toHostQueue_})
        if (!q->empty())
            next = next < 0 ? q->front().dueUs : std::min(next, q->front().dueUs);
    if (next >= 0)
        timer_.start(int(std::max<qint64>(0, (next - NowUs() + 999) / 1000)));
}

}  // namespace kj65
