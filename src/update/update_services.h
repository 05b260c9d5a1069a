#pragma once
// Services every window uses during long work: the program-wide busy flag, the message lines of
// the update window (also written to the log), the upload record and the cancel request of long
// transfers. They work without windows; the update window binds to the signals and hands in its
// message field, progress bar, board view and prompter when it exists.

#include "update/update_ports.h"
#include "update/upload_record.h"

#include <QObject>
#include <QString>

#include <atomic>

namespace kj65 {

class LinkLog;

class UpdateServices : public QObject {
    Q_OBJECT
public:
    explicit UpdateServices(LinkLog& log, QObject* parent = nullptr);

    // The window's own hold on the busy flag (a full update holds it on every timer tick). Core
    // operations use BusyScope instead, so a nested operation never clears the flag of the one
    // around it. Lets the event loop run once so the BUSY lamps repaint.
    void SetBusy(bool busy);
    bool IsBusy() const { return held_ || depth_ > 0; }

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

    // Asks the running transfer or script to stop at the next block or line. Any thread. The
    // request is forgotten when the next operation starts from idle.
    void RequestCancel() { cancel_.store(true); }
    bool CancelRequested() const { return cancel_.load(); }

    // The window parts; null restores the do-nothing default. Not owned.
    void SetMessageField(MessageField* field) { field_ = field ? field : &noField_; }
    void SetProgress(TransferProgress* progress) { progress_ = progress ? progress : &noProgress_; }
    void SetBoardView(BoardView* view) { board_ = view ? view : &noBoard_; }
    void SetPrompter(UpdatePrompter* prompter) { prompter_ = prompter ? prompter : &noPrompter_; }
    TransferProgress& Progress() const { return *progress_; }
    BoardView& Board() const { return *board_; }
    UpdatePrompter& Prompter() const { return *prompter_; }

signals:
    void busyChanged(bool busy);
    void messageAdded(const QString& line);

private:
    friend class BusyScope;
    void Enter();
    void Leave();
    void BusyMayHaveChanged(bool before);

    LinkLog& log_;
    bool held_ = false;
    int depth_ = 0;
    std::atomic<bool> cancel_{false};
    MessageField noField_;
    TransferProgress noProgress_;
    BoardView noBoard_;
    UpdatePrompter noPrompter_;
    MessageField* field_ = &noField_;
    TransferProgress* progress_ = &noProgress_;
    BoardView* board_ = &noBoard_;
    UpdatePrompter* prompter_ = &noPrompter_;
};

// Holds the busy flag for one operation; nested scopes keep it until the outermost one ends.
class BusyScope {
public:
    explicit BusyScope(UpdateServices& services) : services_(services) { services_.Enter(); }
    ~BusyScope() { services_.Leave(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    UpdateServices& services_;
};

}  // namespace kj65
