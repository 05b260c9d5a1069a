#pragma once
// The one link state record of a program. lastReplyText is written on the MIDI input thread.

#include <QMutex>
#include <QString>

#include <atomic>

namespace kj65 {

class LinkState {
public:
    // The debug switch: requests, replies and frame traces go to the log while it is on.
    std::atomic<bool> DebugMessages{false};
    // Set when parameter 1511 does not read 165; stays set for the run.
    bool EepromMagicInvalid = false;
    // Start parameter of the last value block the module sent on its own over FTDI.
    std::atomic<int> LastBlockStart{0};

    // The last complete line received over FTDI (user-interface thread only).
    QString lastReplyLine;

    QString LastReplyText() const
    {
        QMutexLocker lock(&mutex_);
        return lastReplyText_;
    }
    void SetLastReplyText(const QString& text)
    {
        QMutexLocker lock(&mutex_);
        lastReplyText_ = text;
    }

    void ClearReplies()
    {
        lastReplyLine.clear();
        SetLastReplyText({});
    }

private:
    mutable QMutex mutex_;
    QString lastReplyText_;  // the last text frame received over MIDI
};

}  // namespace kj65
