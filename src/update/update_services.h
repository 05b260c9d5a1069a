#pragma once
// Services every window uses during long work: the program-wide busy flag, the message lines of
// the update window (also written to the log), the upload record and the cancel request of long
// transfers. They work without windows; the update window binds to the signals and hands in its
// message field, progress bar, board view and prompter when it exists.

#include "update/update_ports.h"
#include "update/upload_record.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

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
    // The window's Cancel: the running transfer or script stops at its next block or line and
    // asks whether to cancel (CancelAtBoundary); it goes on only on No. Any thread.
    void RequestCancelQuestion() { askCancel_.store(true); }
    bool CancelQuestionPending() const { return askCancel_.load(); }
    // At a block or line boundary: asks the pending question, saying what the module holds when
    // the update stops here, and tells whether to stop. The first stop keeps those lines for the
    // closing message (StoppedHolding).
    bool StopHere(const std::function<QStringList()>& holdings);
    // What the module held where a cancel stopped the work; empty when nothing was stopped.
    const QStringList& StoppedHolding() const { return stoppedHolding_; }

    // The whole update's plan: the bytes all its transfers send. Transfers report what they
    // sent, so progress can say how much of the whole update is left. 0 when no plan runs.
    qint64 PlannedBytes() const { return plannedBytes_; }
    // Bytes of the plan not yet sent while the running transfer has sent sent of its total; -1
    // without a plan.
    qint64 PlannedBytesLeft(qint64 sent, qint64 total) const;
    void TransferSent(qint64 bytes) { doneBytes_ += bytes; }

    // Waits ms with the event loop running, counting the seconds down on the status line and the
    // progress line.
    void CountDown(int ms, const QString& what);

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
    friend class UpdatePlanScope;
    void Enter();
    void Leave();
    void StartFromIdle();
    void BusyMayHaveChanged(bool before);

    LinkLog& log_;
    bool held_ = false;
    int depth_ = 0;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> askCancel_{false};
    QStringList stoppedHolding_;
    qint64 plannedBytes_ = 0;
    qint64 doneBytes_ = 0;
    MessageField noField_;
    TransferProgress noProgress_;
    BoardView noBoard_;
    UpdatePrompter noPrompter_;
    MessageField* field_ = &noField_;
    TransferProgress* progress_ = &noProgress_;
    BoardView* board_ = &noBoard_;
    UpdatePrompter* prompter_ = &noPrompter_;
};

// Plans the whole update's bytes for one operation, unless a plan around it runs already (a group
// of files inside a full update).
class UpdatePlanScope {
public:
    UpdatePlanScope(UpdateServices& services, qint64 plannedBytes);
    ~UpdatePlanScope();
    UpdatePlanScope(const UpdatePlanScope&) = delete;
    UpdatePlanScope& operator=(const UpdatePlanScope&) = delete;

private:
    friend class UpdateServices;
    UpdateServices& services_;
    bool owns_ = false;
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
