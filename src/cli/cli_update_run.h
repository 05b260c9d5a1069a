#pragma once
// The update core as kj65 drives it: message lines on standard error as they come, a progress
// line while a transfer runs, questions answered by --yes/--no (or refused), and Ctrl-C asking
// the running transfer or script to stop between blocks.

#include "cli/cli_session.h"
#include "update/activation.h"
#include "update/update_ports.h"
#include "update/update_services.h"
#include "update/update_transcript.h"
#include "update/upload_engine.h"

#include <QElapsedTimer>
#include <QMap>

#include <optional>

namespace kj65::cli {

// The message field: every line on standard error.
class ErrMessageField : public MessageField {
public:
    ErrMessageField(Session& session, class ProgressLine& progress) : session_(session), progress_(progress) {}
    void AppendLine(const QString& line) override;
    // Lines that reported an error ("ERROR..."): steps that only say so in their messages.
    int ErrorLines() const { return errorLines_; }

private:
    Session& session_;
    ProgressLine& progress_;
    int errorLines_ = 0;
};

// Percent, rate and time left of the running transfer and of the whole update, and the restart
// counted down: redrawn in place on a terminal, else a line at every tenth (every ten seconds).
class ProgressLine : public TransferProgress {
public:
    ProgressLine(QTextStream& err, bool terminal) : err_(err), terminal_(terminal) {}
    void SetMaximum(qint64 maximum) override;
    void SetPosition(qint64 position) override;
    void Report(const t_transfer_progress& progress) override;
    void CountDown(const QString& what, int secondsLeft) override;
    // Ends a line drawn in place, so the next text starts on a line of its own.
    void Break();

    static QString Text(const t_transfer_progress& progress);

private:
    QTextStream& err_;
    bool terminal_;
    bool drawn_ = false;
    int lastTenth_ = -1;
    int lastCountDown_ = -1;
};

// Reads "--answer KEY=yes|no" options: each key one of the script questions' keys. False with
// the reason when one is not.
bool ParseAnswers(const QStringList& options, QMap<QString, t_answer>& answers, QString& error);

// The questions of a script or an activation: a question's own --answer first, then --yes or
// --no; each answer given is written out with the question and kept for the closing list.
class AnswerPrompter : public UpdatePrompter {
public:
    AnswerPrompter(Answer answer, QTextStream& err, ProgressLine& progress)
        : answer_(answer), err_(err), progress_(progress) {}
    void SetAnswers(const QMap<QString, t_answer>& byKey) { byKey_ = byKey; }
    t_answer AskYesNo(const QString& text) override;
    t_answer Ask(const t_question& question) override;
    // "load-presets=no (--answer load-presets=no)", one per question answered, in order.
    const QStringList& Used() const { return used_; }
    void ShowSyncFailureBox(const QString& text) override;
    // kj65 locates nothing: the tool comes from --tool or the settings.
    QString LocateDreamDfu(const QString&, const QString&) override { return {}; }

    bool Refused() const { return refused_; }
    bool SyncFailed() const { return syncFailed_; }

private:
    Answer answer_;
    QMap<QString, t_answer> byKey_;
    QStringList used_;
    QTextStream& err_;
    ProgressLine& progress_;
    bool refused_ = false;
    bool syncFailed_ = false;
};

// Everything an update command needs, set up for one run. While it lives, SIGINT and SIGTERM
// request a cancel (a second one ends kj65 at once), and the busy flag is held, so a cancel
// also stops the files of a group that come after the one it interrupted.
class UpdateRun {
public:
    // holdBusy false: the operation run holds the busy flag itself and refuses to start under
    // another hold (the backups, the preset mover). Update runs (holdBusy) keep a transcript in
    // the user's data folder and name it at their end.
    explicit UpdateRun(Session& session, bool holdBusy = true);
    ~UpdateRun();
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    UpdateServices& Services() { return services_; }
    UploadEngine& Engine() { return engine_; }
    Activation& GetActivation() { return activation_; }
    AnswerPrompter& Prompter() { return prompter_; }
    QString& DreamApp() { return dreamApp_; }
    bool Cancelled() const { return services_.CancelRequested(); }
    int ErrorLines() const { return field_.ErrorLines(); }

private:
    Session& session_;
    ProgressLine progress_;
    ErrMessageField field_;
    AnswerPrompter prompter_;
    UpdateServices services_;
    UploadEngine engine_;
    QString dreamApp_;
    Activation activation_;
    std::optional<BusyScope> busy_;
    std::optional<UpdateTranscript> transcript_;
};

}  // namespace kj65::cli
