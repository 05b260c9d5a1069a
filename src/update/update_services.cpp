#include "update/update_services.h"

#include "link/link_log.h"

#include <QCoreApplication>

namespace kj65 {

UpdateServices::UpdateServices(LinkLog& log, QObject* parent) : QObject(parent), log_(log) {}

void UpdateServices::SetBusy(bool busy)
{
    const bool changed = busy_ != busy;
    busy_ = busy;
    if (changed)
        emit busyChanged(busy);
    QCoreApplication::processEvents();
}

void UpdateServices::AddMessage(const QString& text)
{
    emit messageAdded(text);
    log_.LogLine(QStringLiteral("# ") + text);
}

void UpdateServices::AddErrorMessage(const QString& text)
{
    emit messageAdded(text);
    log_.LogLine(QStringLiteral("### ") + text + QStringLiteral(" ###"));
}

void UpdateServices::AddWaitMinutes(int minutes)
{
    emit messageAdded(QStringLiteral("Please wait, this will take about %1 minutes").arg(minutes));
}

void UpdateServices::AddMessageOnly(const QString& text) { emit messageAdded(text); }

}  // namespace kj65
