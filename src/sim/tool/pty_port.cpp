/*
 * Creates a pseudo-terminal pair, sets both sides to raw mode and the master to non-blocking, and
 * keeps the slave's path for a host to open. Close releases both descriptors and can be called any
 * number of times.
 */
#include "pty_port.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kj65 {

namespace {
// A terminal whose settings cannot be read is left as it is; raw mode is best effort.
void RawMode(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return;
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
}
}  // namespace

PtyPort::~PtyPort() { Close(); }

bool PtyPort::Open()
{
    // Any failing step sets error_ from errno and closes whatever was already opened.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = qt_error_string(errno);
        Close();
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        error_ = qt_error_string(errno);
        Close();
        return false;
    }
    path_ = QString::fromLocal8Bit(name);
    // Failing to open the slave is not an error here; the path is still reported and the master
    // still works.
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ >= 0)
        RawMode(slave_);
    RawMode(master_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyPort::Close()
{
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    // Resetting to -1 lets a second Close or the destructor skip descriptors already closed.
    master_ = slave_ = -1;
}

}  // namespace kj65
