#pragma once
// The MIDI system libraries print on standard error by themselves (JACK's metadata store prints
// "BDB2034 unable to allocate memory for mutex" at every client start). Unless the user asked
// for --debug, kj65 sends the process's standard error to the null device and writes its own
// messages to a copy of the real one, so scripts read only what kj65 says.

#include <QFile>
#include <QTextStream>

namespace kj65::cli {

class LibraryOutputFilter {
public:
    // Points err at the real standard error and, unless passThrough, silences fd 2 for the rest
    // of the process. Restores fd 2 when destroyed.
    LibraryOutputFilter(QTextStream& err, bool passThrough);
    ~LibraryOutputFilter();
    LibraryOutputFilter(const LibraryOutputFilter&) = delete;
    LibraryOutputFilter& operator=(const LibraryOutputFilter&) = delete;

private:
    QTextStream& err_;
    QFile realErr_;
    int savedFd_ = -1;
};

}  // namespace kj65::cli
