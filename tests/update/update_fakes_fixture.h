#pragma once
// The scripted transports playing a module that takes uploads and says "OK" to what its script
// lacks, with a fresh link, update services and engine, and a folder for update files.

#include "fake_transports.h"
#include "link/link.h"
#include "update/activation.h"
#include "update/script_interpreter.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace kj65::test {

// Records what reaches the update window.
struct RecordingProgress : TransferProgress {
    QList<qint64> maxima;
    QList<qint64> positions;
    QList<t_transfer_progress> reports;
    std::function<void(const t_transfer_progress&)> onReport;
    void SetMaximum(qint64 m) override { maxima << m; }
    void SetPosition(qint64 p) override { positions << p; }
    void Report(const t_transfer_progress& p) override
    {
        reports << p;
        if (onReport)
            onReport(p);
    }
};

// Answers questions from a list (then leaves them unanswered) and records them.
struct UpdateAnswers : UpdatePrompter {
    QList<t_answer> answers;
    QStringList questions;
    QStringList boxes;
    QString located;  // what the file dialog returns
    int locateCalls = 0;
    t_answer AskYesNo(const QString& text) override
    {
        questions << text;
        return answers.isEmpty() ? t_answer::unanswered : answers.takeFirst();
    }
    void ShowSyncFailureBox(const QString& text) override { boxes << text; }
    QString LocateDreamDfu(const QString&, const QString&) override
    {
        ++locateCalls;
        return located;
    }
};

struct RecordingBoard : BoardView {
    int shown = 0;
    int lampDark = 0;
    QStringList status;
    void ShowBoardInfo(const t_BoardInfo&) override { ++shown; }
    void SetFinalizedLampDark() override { ++lampDark; }
    void SetStatusText(const QString& text) override { status << text; }
};

// Replies of a module to the board information read (both fakes take them).
QMap<QString, QString> BoardReplies();

// A fresh link with both fakes (neither open), services, engine, activation (restarts without
// delay) and script interpreter, with one folder for update and script files.
struct UpdateRig {
    QTemporaryDir dir;
    QString dreamApp;
    LinkContext ctx;
    FakeFtdi ftdi{ctx};
    FakeMidi midi{ctx};
    Link link{ctx};
    UpdateServices services{ctx.log};
    UploadEngine engine{link, services};
    Activation activation{link, services, dreamApp};
    ScriptInterpreter script{link, services, engine, activation, dir.path()};
    RecordingProgress progress;
    UpdateAnswers prompter;
    RecordingBoard board;
    QStringList log;       // log lines delivered so far; Log() delivers the pending ones
    QStringList messages;  // message field lines

    UpdateRig();
    const QStringList& Log()
    {
        QCoreApplication::processEvents();
        return log;
    }
    void UseFtdi() { ftdi.open = true; midi.open = false; }
    void UseMidi() { ftdi.open = false; midi.open = true; }
    void UseNone() { ftdi.open = false; midi.open = false; }
    // Connects as the port dialog or a silent connect would, the module answering the board read.
    bool ConnectFtdi();
    bool ConnectMidi();
    // A script file of these lines in the folder.
    QString Script(const QString& name, const QStringList& lines);
    // Writes a file of size bytes (a pattern) into the folder; returns its path.
    QString File(const QString& name, qint64 size, int seed = 1);
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// Bytes of a recognisable pattern.
QByteArray Pattern(qint64 size, int seed);

}  // namespace kj65::test
