/*
 * Turns SIGINT and SIGTERM into an ordinary event-loop quit on Unix. The handler writes one byte
 * into a socket pair, and a QSocketNotifier on the other end reads it inside the event loop and
 * calls quit().
 */
#include "common/termination_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kj65 {

#ifdef Q_OS_UNIX
namespace {

int g_pipe[2] = {-1, -1};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): a signal handler reaches only globals

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_pipe[0], &byte, 1);  // async-signal-safe
}

}  // namespace

void QuitOnTerminationSignals(QCoreApplication& app)
{
    // A second call returns early once the pair exists, and if socketpair fails, no handler is
    // installed.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
        // The notifier is disabled after the first byte, so quit() is called only once.
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(g_pipe[1], &byte, 1);
        app.quit();
    });

    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}
#else
void QuitOnTerminationSignals(QCoreApplication&) {}
#endif

}  // namespace kj65
