#pragma once
// Services every window uses during long work: the program-wide busy flag, the message lines of
// the update window (also written to the log) and the upload record. They work without windows;
// the update window binds to the signals when it exists.

#include "update/upload_record.h"

#include <QObject>
#include <QString>

namespace kj65 {

class LinkLog;

class UpdateServices : public QObject {
    Q_OBJECT
public:
    explicit UpdateServices(LinkLog& log, QObject* parent = nullptr);

    // Stores the flag, then lets the event loop run once so the BUSY lamps repaint.
    void SetBusy(bool busy);
    bool IsBusy() const { return busy_; }

    // A message line; "# " + text also goes to the log.
    void AddMessage(const QString& text);
    // An error line; "### " + text + " ###" goes to the log.
    void AddErrorMessage(const QString& text);
    // "Please wait, this will take about <n> minutes", message field only.
    void AddWaitMinutes(int minutes);
    // A line for the message field only.
    void AddMessageOnly(const QString& text);

    t_UploadRecord UploadRecord;
    void ClearUploadRecord() { kj65::ClearUploadRecord(UploadRecord); }

signals:
    void busyChanged(bool busy);
    void messageAdded(const QString& line);

private:
    LinkLog& log_;
    bool busy_ = false;
};

}  // namespace kj65
