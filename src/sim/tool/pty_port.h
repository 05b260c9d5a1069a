#pragma once
// A pseudo-terminal in raw mode: the virtual module holds the master side, a host program opens
// the slave side's path as if it were a serial device.

#include <QString>

namespace kj65 {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Opens a new pseudo-terminal; false with errorText set when the system refuses.
    bool Open();
    void Close();
    int MasterFd() const { return master_; }
    QString DevicePath() const { return path_; }
    QString ErrorText() const { return error_; }

private:
    int master_ = -1;
    int slave_ = -1;  // held open, so the master does not see a hang-up while no host is attached
    QString path_;
    QString error_;
};

}  // namespace kj65
