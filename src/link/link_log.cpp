/*
 * Collects log lines from any thread under a mutex and hands them to the owner's thread in
 * batches. A call from another thread posts at most one queued Deliver until that Deliver runs. A
 * call on the owner's thread delivers at once, together with any lines queued earlier. Deliver
 * swaps the pending list out under the lock and emits it outside the lock.
 */
#include "link/link_log.h"

#include <QThread>

namespace kj65 {

LinkLog::LinkLog(QObject* parent) : QObject(parent) {}

void LinkLog::LogLine(const QString& text)
{
    bool post = false;
    {
        QMutexLocker lock(&mutex_);
        pending_.append(text);
        if (QThread::currentThread() != thread() && !deliveryPosted_)
            post = deliveryPosted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, &LinkLog::Deliver, Qt::QueuedConnection);
    else if (QThread::currentThread() == thread())
        Deliver();  // also hands over lines another thread queued before this one
}

void LinkLog::ClearLog()
{
    {
        QMutexLocker lock(&mutex_);
        pending_.clear();
    }
    emit cleared();
}

void LinkLog::Deliver()
{
    QStringList lines;
    {
        QMutexLocker lock(&mutex_);
        lines.swap(pending_);
        deliveryPosted_ = false;
    }
    if (!lines.isEmpty())
        emit linesAppended(lines);
}

}  // namespace kj65
