#pragma once
// What the update core asks of the program around it: the update window's message field, its
// transfer progress bar and board view, and the user's decisions. Each has a do-nothing default,
// so kj65, the panel program and the tests drive the same code as the update window.

#include "link/board_info.h"

#include <QString>

namespace kj65 {

// The update window's message field.
class MessageField {
public:
    virtual ~MessageField() = default;
    virtual void AppendLine(const QString& /*line*/) {}
};

// How far a long transfer has come, after every block.
struct t_transfer_progress {
    qint64 bytesSent = 0;
    qint64 bytesTotal = 0;
    int percent = 0;
    double bytesPerSecond = 0;  // 0 until a block has gone out
    QString fileName;           // of the file being sent
    int startBlock = 0;         // its first flash block
    // The whole update this transfer belongs to, when it was planned: bytes still to send, this
    // transfer's rest included, and the time they take; -1 without a plan.
    qint64 updateBytesLeft = -1;
    double updateSecondsLeft = -1;
};

// The update window's transfer progress bar, and kj65's progress line.
class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // The bar: its maximum when a transfer or script starts, the position while it runs and 0 at
    // its end.
    virtual void SetMaximum(qint64 /*maximum*/) {}
    virtual void SetPosition(qint64 /*position*/) {}
    // After every block of a transfer.
    virtual void Report(const t_transfer_progress& /*progress*/) {}
    // Once a second while the module restarts (what: "Reset/Boot..."), and with 0 seconds at
    // the end of the wait.
    virtual void CountDown(const QString& /*what*/, int /*secondsLeft*/) {}
};

// The update window's read-only board fields and its status bar.
class BoardView {
public:
    virtual ~BoardView() = default;
    virtual void ShowBoardInfo(const t_BoardInfo& /*info*/) {}
    virtual void SetFinalizedLampDark() {}
    virtual void SetStatusText(const QString& /*text*/) {}
};

enum class t_answer { yes, no, unanswered };

// A question of a script step: a short key that names it on kj65's command line, and its text.
struct t_question {
    const char* key;
    const char* text;
};

// What the user decides during an update. Without anyone to ask (no window, kj65 without --yes
// or --no) a question stays unanswered and the step that asked it fails.
class UpdatePrompter {
public:
    virtual ~UpdatePrompter() = default;
    // A warning box with Yes and No buttons.
    virtual t_answer AskYesNo(const QString& /*text*/) { return t_answer::unanswered; }
    // A question that has a key; a window asks its text like any other.
    virtual t_answer Ask(const t_question& question) { return AskYesNo(QString::fromLatin1(question.text)); }
    // The modal error box after a failed sync; returns when the user confirmed it.
    virtual void ShowSyncFailureBox(const QString& /*text*/) {}
    // The open-file dialog in the folder of current; the chosen file, or empty when cancelled.
    virtual QString LocateDreamDfu(const QString& /*current*/, const QString& /*title*/) { return {}; }
};

}  // namespace kj65
