#pragma once
// The com monitor log: lines from any thread, delivered on the owner's (user-interface) thread
// in the order LogLine was called.

#include <QMutex>
#include <QObject>
#include <QStringList>

namespace kj65 {

class LinkLog : public QObject {
    Q_OBJECT
public:
    explicit LinkLog(QObject* parent = nullptr);

    // Appends one line; an empty text appends an empty line. Callable from any thread.
    void LogLine(const QString& text);
    // Empties the log (the views drop their lines). User-interface thread.
    void ClearLog();

signals:
    // Lines in call order, always on the owner's thread.
    void linesAppended(const QStringList& lines);
    void cleared();

private:
    void Deliver();

    QMutex mutex_;
    QStringList pending_;
    bool deliveryPosted_ = false;
};

}  // namespace kj65
