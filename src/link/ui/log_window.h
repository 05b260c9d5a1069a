#pragma once
// LogWindow (object name "TForm2"): the "Log Window", the com monitor of the device link. It only
// shows the log: closing or destroying it changes nothing about the link.

#include <QWidget>

class QPlainTextEdit;
class QSettings;

namespace kj65 {

class Link;

class LogWindow : public QWidget {
    Q_OBJECT
public:
    LogWindow(Link& link, QSettings& settings, QWidget* parent = nullptr);
    ~LogWindow() override;
    Q_DISABLE_COPY(LogWindow)

    QPlainTextEdit* Memo1 = nullptr;

private:
    void AppendLines(const QStringList& lines);

    Link& link_;
    QSettings& settings_;
    bool memoHasLines_ = true;  // the memo starts with one empty line; ClearLog leaves none
};

}  // namespace kj65
