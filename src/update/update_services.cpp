#include "update/update_services.h"

#include "link/link_log.h"

#include <QCoreApplication>

namespace kj65 {

UpdateServices::UpdateServices(LinkLog& log, QObject* parent) : QObject(parent), log_(log) {}

void UpdateServices::BusyMayHaveChanged(bool before)
{
    if (IsBusy() != before)
        emit busyChanged(IsBusy());
    QCoreApplication::processEvents();
}

void UpdateServices::SetBusy(bool busy)
{
    const bool before = IsBusy();
    held_ = busy;
    BusyMayHaveChanged(before);
}

void UpdateServices::Enter()
{
    const bool before = IsBusy();
    if (depth_++ == 0)
        cancel_.store(false);  // a new operation from idle: an old request does not stop it
    BusyMayHaveChanged(before);
}

void UpdateServices::Leave()
{
    const bool before = IsBusy();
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

}  // namespace kj65
