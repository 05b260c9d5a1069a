#include "cli/cli_library_output.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kj65::cli {

LibraryOutputFilter::LibraryOutputFilter(QTextStream& err, bool passThrough) : err_(err)
{
#ifdef Q_OS_UNIX
    if (passThrough)
        return;
    err_.flush();
    (void)fflush(stderr);  // nothing to do if it fails: the filter still takes over
    savedFd_ = dup(STDERR_FILENO);
    const int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedFd_ < 0 || nullFd < 0 || !realErr_.open(savedFd_, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (nullFd >= 0)
            close(nullFd);
        if (savedFd_ >= 0)
            close(savedFd_);
        savedFd_ = -1;
        return;  // everything keeps going to standard error as it is
    }
    dup2(nullFd, STDERR_FILENO);
    close(nullFd);
    err_.setDevice(&realErr_);
#else
    Q_UNUSED(passThrough);
#endif
}

LibraryOutputFilter::~LibraryOutputFilter()
{
#ifdef Q_OS_UNIX
    if (savedFd_ < 0)
        return;
    err_.flush();
    dup2(savedFd_, STDERR_FILENO);
    err_.setDevice(nullptr);
    realErr_.close();
    close(savedFd_);
#endif
}

}  // namespace kj65::cli
