/*
 * Connects the update core to a terminal session. ErrMessageField, ProgressLine and AnswerPrompter
 * implement the core's message, progress and prompt interfaces by writing to the session's
 * standard error. UpdateRun builds these three alongside the services, engine and activation, and
 * registers them with the services. All three share one ProgressLine, and each calls its Break
 * before writing, so a line drawn in place is ended first. While an UpdateRun lives, the global
 * services pointer and the SIGINT/SIGTERM handlers let a signal request a cancel; the constructor
 * sets both up and the destructor undoes them in reverse order.
 */
#include "cli/cli_update_run.h"

#include "link/link.h"
#include "update/script_interpreter.h"
#include "update/update_time.h"

#include <QtGlobal>

#include <atomic>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace kj65::cli {

// ---- Ctrl-C -----------------------------------------------------------------------------------

namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): what the signal handler reaches
std::atomic<UpdateServices*> g_services{nullptr};

#ifdef Q_OS_UNIX
// The handlers to put back when kj65 no longer cancels on a signal.
struct sigaction g_oldInt = {};   // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): see above
struct sigaction g_oldTerm = {};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): see above

void OnSignal(int signal)
{
    // The pointer is null outside an UpdateRun. Under a run, a first signal only sets the cancel
    // request and returns, so the run goes on until the core acts on it.
    UpdateServices* services = g_services.load();
    if (services && !services->CancelRequested()) {
        services->RequestCancel();  // an atomic store: safe in a handler
        return;
    }
    // The second one ends kj65 the way the signal always does.
    (void)std::signal(signal, SIG_DFL);  // in a handler there is nobody to tell
    (void)std::raise(signal);
}

void InstallCancelHandlers()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets a system call the signal interrupted resume instead of failing with EINTR,
    // and the empty mask blocks no extra signals during the handler.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_oldInt);
    ::sigaction(SIGTERM, &action, &g_oldTerm);
}

void RestoreHandlers()
{
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
}
#else
// Without Unix signals nothing is installed, so a signal keeps its default effect and never
// requests a cancel.
void InstallCancelHandlers() {}
void RestoreHandlers() {}
#endif

}  // namespace

// ---- ErrMessageField ----------------------------------------------------------------------------

void ErrMessageField::AppendLine(const QString& line)
{
    // A progress line drawn in place is ended first, so the message does not run on after the
    // progress text.
    progress_.Break();
    // The match is case-sensitive and only at the start: "ERROR: x" counts, "error: x" or "step
    // ERROR" does not.
    if (line.startsWith(QLatin1String("ERROR")))
        ++errorLines_;
    session_.ShowMessage(line);
}

// ---- ProgressLine -------------------------------------------------------------------------------

QString ProgressLine::Text(const t_transfer_progress& p)
{
    // Example: percent 42 with 420000 of 1000000 bytes sent at 58000 bytes per second gives " 42%
    // 420000/1000000 bytes, 58.0 kB/s", and (1000000 - 420000) / 58000 = 10 seconds left; the
    // percent is padded to width 3.
    QString text = QStringLiteral("%1% %2/%3 bytes").arg(p.percent, 3).arg(p.bytesSent).arg(p.bytesTotal);
    // A rate of zero or less leaves out both the rate and the time left, which would divide by it.
    if (p.bytesPerSecond > 0) {
        const double left = double(p.bytesTotal - p.bytesSent) / p.bytesPerSecond;
        text += QStringLiteral(", %1 kB/s, %2 left").arg(p.bytesPerSecond / 1000.0, 0, 'f', 1).arg(DurationText(left));
    }
    if (p.updateSecondsLeft >= 0)
        text += QStringLiteral("; whole update %1 left").arg(DurationText(p.updateSecondsLeft));
    return text;
}

void ProgressLine::SetMaximum(qint64)
{
    // A new transfer ends any line drawn in place and resets lastTenth_, so off a terminal its
    // first report prints even when it falls in the same tenth as the last report of the previous
    // transfer.
    Break();
    lastTenth_ = -1;
}

void ProgressLine::SetPosition(qint64 position)
{
    if (position == 0)  // the end of a transfer
        Break();
}

void ProgressLine::Report(const t_transfer_progress& p)
{
    if (terminal_) {
        err_ << '\r' << Text(p) << "\x1b[K";
        err_.flush();
        drawn_ = true;
        return;
    }
    // Percents 0..9 share tenth 0 and 100 makes tenth 10, so a transfer whose percent only rises
    // prints at most eleven lines.
    const int tenth = p.percent / 10;
    if (tenth == lastTenth_)
        return;
    lastTenth_ = tenth;
    err_ << Text(p) << '\n';
    err_.flush();
}

void ProgressLine::CountDown(const QString& what, int secondsLeft)
{
    // Zero or less ends the countdown: the in-place line is closed and lastCountDown_ is reset, so
    // the next countdown prints its first line even off a terminal.
    if (secondsLeft <= 0) {
        Break();
        lastCountDown_ = -1;
        return;
    }
    const QString text = CountDownText(what, secondsLeft);
    if (terminal_) {
        err_ << '\r' << text << "\x1b[K";
        drawn_ = true;
    } else if (lastCountDown_ < 0 || secondsLeft % 10 == 0) {
        // Off a terminal a line every ten seconds shows that the wait goes on.
        err_ << text << '\n';
    }
    lastCountDown_ = secondsLeft;
    err_.flush();
}

void ProgressLine::Break()
{
    // Off a terminal every line already ends in a newline and drawn_ is never set, so this only
    // ends a line drawn in place.
    if (!drawn_)
        return;
    err_ << '\n';
    err_.flush();
    drawn_ = false;
}

// ---- AnswerPrompter -----------------------------------------------------------------------------

t_answer AnswerPrompter::AskYesNo(const QString& text)
{
    progress_.Break();
    switch (answer_) {
    case Answer::yes:
        err_ << "kj65: " << text << " -- yes (--yes)\n";
        return t_answer::yes;
    case Answer::no:
        err_ << "kj65: " << text << " -- no (--no)\n";
        return t_answer::no;
    case Answer::none:
        break;
    }
    err_ << "kj65: the module's update asks: " << text << "\nkj65: not answered; give --yes or --no\n";
    // The refusal is only recorded here; Refused() reports it afterwards.
    refused_ = true;
    return t_answer::unanswered;
}

t_answer AnswerPrompter::Ask(const t_question& question)
{
    progress_.Break();
    const QString key = QLatin1String(question.key);
    t_answer answer = t_answer::unanswered;
    QString source;
    // A key's own --answer wins over --yes or --no: with --no and load-presets=yes both given, the
    // load-presets question gets yes.
    if (byKey_.contains(key)) {
        answer = byKey_.value(key);
        source = QStringLiteral("--answer %1=%2").arg(key, QLatin1String(answer == t_answer::yes ? "yes" : "no"));
    } else if (answer_ != Answer::none) {
        answer = answer_ == Answer::yes ? t_answer::yes : t_answer::no;
        source = answer == t_answer::yes ? QStringLiteral("--yes") : QStringLiteral("--no");
    }
    if (answer == t_answer::unanswered) {
        err_ << "kj65: the module's update asks (" << key << "): " << question.text << "\nkj65: not answered; give --answer "
             << key << "=yes|no, --yes or --no\n";
        refused_ = true;
        return answer;
    }
    const QString word = answer == t_answer::yes ? QStringLiteral("yes") : QStringLiteral("no");
    err_ << "kj65: question " << key << ": " << question.text << " -- " << word << " (" << source << ")\n";
    used_ << QStringLiteral("%1=%2 (%3)").arg(key, word, source);
    return answer;
}

bool ParseAnswers(const QStringList& options, QMap<QString, t_answer>& answers, QString& error)
{
    QStringList keys;
    for (const t_question& q : script_question::kAll)
        keys << QLatin1String(q.key);
    for (const QString& option : options) {
        const QString key = option.section(QLatin1Char('='), 0, 0);
        const QString value = option.section(QLatin1Char('='), 1);
        if (!keys.contains(key) || (value != QLatin1String("yes") && value != QLatin1String("no"))) {
            error = QStringLiteral("--answer takes KEY=yes or KEY=no with KEY one of %1: %2").arg(keys.join(QStringLiteral(", ")), option);
            return false;
        }
        answers.insert(key, value == QLatin1String("yes") ? t_answer::yes : t_answer::no);
    }
    return true;
}

void AnswerPrompter::ShowSyncFailureBox(const QString& text)
{
    progress_.Break();
    err_ << "kj65: " << text << '\n';
    syncFailed_ = true;
}

// ---- UpdateRun ----------------------------------------------------------------------------------

UpdateRun::UpdateRun(Session& session, bool holdBusy)
    : session_(session),
      progress_(session.Err(), session.ErrIsTerminal()),
      field_(session, progress_),
      prompter_(session.Options().answer, session.Err(), progress_),
      services_(session.GetLink().Context().log),
      engine_(session.GetLink(), services_),
      activation_(session.GetLink(), services_, dreamApp_)
{
    if (holdBusy)
        busy_.emplace(services_);
    services_.SetMessageField(&field_);
    services_.SetProgress(&progress_);
    services_.SetPrompter(&prompter_);
    if (holdBusy)
        transcript_.emplace(services_, UpdateTranscript::DefaultFolder(), session.GetLink().BoardInfo);
    // The pointer is published before the handlers go in, so a signal that arrives right after
    // installation already finds the services.
    g_services.store(&services_);
    InstallCancelHandlers();
}

UpdateRun::~UpdateRun()
{
    transcript_.reset();
    // The handlers go back before the pointer is cleared, so OnSignal is never left installed with
    // a null pointer, where a first signal would end kj65 at once.
    RestoreHandlers();
    g_services.store(nullptr);
    progress_.Break();
}

}  // namespace kj65::cli
