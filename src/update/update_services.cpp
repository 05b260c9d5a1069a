/*
 * Keeps the update's shared run state: a busy state changed by SetBusy's hold and by Enter/Leave's
 * nesting depth, the two cancel flags, and the byte plan used for time estimates. Every change of
 * the busy state goes through BusyMayHaveChanged. Messages go to the field, to the messageAdded
 * signal and, except for wait notes, to the log with a marker. Long operations call StopHere
 * between blocks or script lines to ask about and honour a cancel. UpdatePlanScope sets the plan
 * for the duration of its lifetime.
 */
#include "update/update_services.h"

#include "link/event_wait.h"
#include "link/link_log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace kj65 {

UpdateServices::UpdateServices(LinkLog& log, QObject* parent) : QObject(parent), log_(log) {}

void UpdateServices::BusyMayHaveChanged(bool before)
{
    if (IsBusy() != before)
        emit busyChanged(IsBusy());
    // Events are pumped on every call, changed or not, so the window repaints and handles pending
    // clicks during long synchronous work.
    QCoreApplication::processEvents();
}

void UpdateServices::StartFromIdle()
{
    // A new operation from idle: an old request does not stop it.
    cancel_.store(false);
    askCancel_.store(false);
    stoppedHolding_.clear();
}

void UpdateServices::SetBusy(bool busy)
{
    const bool before = IsBusy();
    // The flags are reset only on the step from idle to busy. A cancel asked during a running
    // operation is therefore not lost when a nested call sets busy again.
    if (busy && !before)
        StartFromIdle();
    held_ = busy;
    BusyMayHaveChanged(before);
}

void UpdateServices::Enter()
{
    const bool before = IsBusy();
    if (!before)
        StartFromIdle();
    ++depth_;
    BusyMayHaveChanged(before);
}

void UpdateServices::Leave()
{
    const bool before = IsBusy();
    // A Leave at depth 0 leaves the depth at 0.
    if (depth_ > 0)
        --depth_;
    BusyMayHaveChanged(before);
}

void UpdateServices::AddMessage(const QString& text)
{
    AddMessageOnly(text);
    log_.LogLine(QStringLiteral("# ") + text);
}

void UpdateServices::AddErrorMessage(const QString& text)
{
    AddMessageOnly(text);
    log_.LogLine(QStringLiteral("### ") + text + QStringLiteral(" ###"));
}

void UpdateServices::AddWaitMinutes(int minutes)
{
    AddMessageOnly(QStringLiteral("Please wait, this will take about %1 minutes").arg(minutes));
}

void UpdateServices::AddMessageOnly(const QString& text)
{
    field_->AppendLine(text);
    emit messageAdded(text);
}

bool UpdateServices::StopHere(const std::function<QStringList()>& holdings)
{
    // exchange consumes the request, so each request asks once. No question is asked when the
    // update is already cancelled.
    if (askCancel_.exchange(false) && !cancel_.load()) {
        // Nothing goes to the module while the question is open: the caller waits here, between
        // two blocks or two script lines.
        const QStringList lines = holdings();
        const QString text = QStringLiteral("Cancel the update?\n\nIf it stops here:\n- ") +
                             lines.join(QStringLiteral("\n- ")) +
                             QStringLiteral("\n\nYes stops the update now; No goes on with it.");
        if (prompter_->AskYesNo(text) == t_answer::yes)
            cancel_.store(true);
        else
            AddMessage(QStringLiteral("Not cancelled, the update goes on."));
    }
    if (!cancel_.load())
        return false;
    // The holdings are kept from the first stop only; later stop points reached while unwinding do
    // not overwrite them.
    if (stoppedHolding_.isEmpty())
        stoppedHolding_ = holdings();
    return true;
}

qint64 UpdateServices::PlannedBytesLeft(qint64 sent, qint64 total) const
{
    if (plannedBytes_ <= 0)
        return -1;
    // A transfer the plan did not foresee still counts with what it has left.
    return qMax(qMax<qint64>(0, total - sent), plannedBytes_ - doneBytes_ - sent);
}

void UpdateServices::CountDown(int ms, const QString& what)
{
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        const qint64 left = deadline.remainingTime();
        // The seconds are rounded up: 2500 ms left shows 3. The delay is then 2500 − 2000 = 500
        // ms, after which 2000 ms left shows 2.
        const int seconds = int((left + 999) / 1000);
        progress_->CountDown(what, seconds);
        // Wake at the next whole second, so the count steps once a second.
        PumpDelay(int(left - qint64(seconds - 1) * 1000));
    }
    progress_->CountDown(what, 0);
}

UpdatePlanScope::UpdatePlanScope(UpdateServices& services, qint64 plannedBytes) : services_(services)
{
    // An existing plan is never replaced, and a non-positive size sets none. Only the scope that
    // set the plan owns it and clears it in its destructor.
    if (services_.plannedBytes_ > 0 || plannedBytes <= 0)
        return;
    owns_ = true;
    services_.plannedBytes_ = plannedBytes;
    services_.doneBytes_ = 0;
}

UpdatePlanScope::~UpdatePlanScope()
{
    if (!owns_)
        return;
    services_.plannedBytes_ = 0;
    services_.doneBytes_ = 0;
}

}  // namespace kj65
