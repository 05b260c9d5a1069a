#pragma once
// The update window's parts as the update core sees them: the message field, the progress bar
// with the status bar's transfer line, and the board fields.

#include "update/update_ports.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace kj65 {

class MemoMessageField : public MessageField {
public:
    explicit MemoMessageField(QPlainTextEdit* memo) : memo_(memo) {}
    void AppendLine(const QString& line) override;

private:
    QPlainTextEdit* memo_;
};

// The bar follows the running transfer; a script's line count comes back when a transfer inside
// it ends. The status line shows the transfer's file, bytes, rate and time remaining and the
// whole update's time left (kept until the next transfer reports), and counts a restart down.
class BarProgress : public TransferProgress {
public:
    BarProgress(QProgressBar* bar, QLabel* status, QString idleText);
    void SetMaximum(qint64 maximum) override;
    void SetPosition(qint64 position) override;
    void Report(const t_transfer_progress& progress) override;
    void CountDown(const QString& what, int secondsLeft) override;

    // The first flash block of the transfer running now, -1 when none runs.
    int RunningStartBlock() const { return inTransfer_ ? startBlock_ : -1; }
    void SetStatusText(const QString& text);
    // The long work ended: the status line shows the hint text again.
    void Idle();

private:
    QProgressBar* bar_;
    QLabel* status_;
    QString idleText_;
    qint64 outerMaximum_ = 0;
    bool inTransfer_ = false;
    int startBlock_ = -1;
};

struct t_board_fields {
    QLineEdit* firmware;
    QLineEdit* fpga;
    QLineEdit* serial;
    QLineEdit* userName;
    QLineEdit* dsp;
    QLineEdit* scan;
};

class FieldsBoardView : public BoardView {
public:
    FieldsBoardView(t_board_fields fields, std::function<void()> lampDark, BarProgress& progress)
        : fields_(fields), lampDark_(std::move(lampDark)), progress_(progress) {}
    void ShowBoardInfo(const t_BoardInfo& info) override;
    void SetFinalizedLampDark() override { lampDark_(); }
    void SetStatusText(const QString& text) override { progress_.SetStatusText(text); }
    // ClearBoardView.
    void Clear();

private:
    t_board_fields fields_;
    std::function<void()> lampDark_;
    BarProgress& progress_;
};

}  // namespace kj65
