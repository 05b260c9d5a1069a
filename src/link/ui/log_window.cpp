#include "link/ui/log_window.h"

#include "common/window_settings.h"
#include "link/link.h"

#include <QPlainTextEdit>
#include <QSettings>
#include <QVBoxLayout>

namespace kj65 {

namespace {
const t_GeometryKeys kGeometryKeys{QStringLiteral("LogFormTop"), QStringLiteral("LogFormLeft"),
                                   QStringLiteral("LogFormHeight"), QStringLiteral("LogFormWidth")};
}  // namespace

LogWindow::LogWindow(Link& link, QSettings& settings, QWidget* parent)
    : QWidget(parent), link_(link), settings_(settings)
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Log Window"));
    resize(520, 420);

    // A view built for appending plain text: the log grows for the whole run.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setToolTip(QStringLiteral("Message Log window"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setUndoRedoEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);

    // Creation duties: position restored, welcome. The window only shows the log: the link
    // opens, polls and closes without it.
    setGeometry(RestoredGeometry(settings_, kGeometryKeys, geometry()));

    LinkLog& log = link_.Context().log;
    connect(&log, &LinkLog::linesAppended, this, &LogWindow::AppendLines);
    connect(&log, &LinkLog::cleared, this, [this] {
        Memo1->clear();
        memoHasLines_ = false;
    });
    log.LogLine(QStringLiteral("# Welcome to KJ6.5 Com Monitor!"));
    log.LogLine(QString());
}

LogWindow::~LogWindow()
{
    SaveGeometry(settings_, kGeometryKeys, geometry());
    settings_.sync();
}

void LogWindow::AppendLines(const QStringList& lines)
{
    // One insertion per batch keeps a burst of lines cheap; the view then shows the newest.
    // appendPlainText writes into the only block of an empty document: when that block is an
    // empty line of the log, the new lines go after it.
    QString text = lines.join(QLatin1Char('\n'));
    if (memoHasLines_ && Memo1->document()->isEmpty())
        text.prepend(QLatin1Char('\n'));
    Memo1->appendPlainText(text);
    memoHasLines_ = true;
}

}  // namespace kj65
