#pragma once
// LogWindow (object name "TForm2"): the "Log Window", the com monitor of the device link. It also
// does the link's start-up and shut-down work of every program and runs the 10 ms poll of the
// serial cable.

#include <QWidget>

class QPlainTextEdit;
class QSettings;
class QTimer;

namespace kj65 {

class Link;

class LogWindow : public QWidget {
    Q_OBJECT
public:
    LogWindow(Link& link, QSettings& settings, QWidget* parent = nullptr);
    ~LogWindow() override;

    QPlainTextEdit* Memo1 = nullptr;
    QTimer* Timer1 = nullptr;

private:
    void Timer1Timer();
    void AppendLines(const QStringList& lines);

    Link& link_;
    QSettings& settings_;
    bool memoHasLines_ = true;  // the memo starts with one empty line; ClearLog leaves none
};

}  // namespace kj65
