#pragma once
// SIGINT and SIGTERM end the event loop the normal way, so every window is destroyed and writes
// its settings. The handler only writes a byte to a pipe; the event loop reads it and quits.

class QCoreApplication;

namespace kj65 {

// Installs the handlers (Unix; elsewhere nothing). Call once, with the application that runs.
void QuitOnTerminationSignals(QCoreApplication& app);

}  // namespace kj65
