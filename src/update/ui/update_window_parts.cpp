/*
 * Adapts the update window's widgets to the update core's ports: MemoMessageField writes lines to
 * the memo, BarProgress drives the progress bar and the status label, and FieldsBoardView fills
 * the board fields. BarProgress keeps a script's line count on the bar while a transfer inside
 * that script runs. The order is SetMaximum, then Report, then SetPosition(0): SetMaximum saves
 * the bar's current maximum only while no transfer is marked, Report marks the transfer, and
 * SetPosition(0) ends it and puts the saved maximum back. FieldsBoardView sends its status text
 * through the same BarProgress and darkens the finalized lamp through its callback.
 */
#include "update/ui/update_window_parts.h"

#include "update/update_time.h"
#include "update/update_window_flows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>

#include <climits>

namespace kj65 {

void MemoMessageField::AppendLine(const QString& line)
{
    memo_->appendPlainText(line);
    // The newest line stays in view, as a progress log should.
    QScrollBar* bar = memo_->verticalScrollBar();
    // Moved after every append, so the scroll position follows the last line even when the user
    // scrolled up.
    bar->setValue(bar->maximum());
}

BarProgress::BarProgress(QProgressBar* bar, QLabel* status, QString idleText)
    : bar_(bar), status_(status), idleText_(std::move(idleText))
{
}

void BarProgress::SetMaximum(qint64 maximum)
{
    // Only the first SetMaximum outside a transfer is saved, which is the script's maximum;
    // further calls inside the transfer change the bar but not the saved value.
    if (!inTransfer_)
        outerMaximum_ = bar_->maximum();
    // QProgressBar takes an int, and a maximum of 0 would turn the bar into a busy indicator, so
    // the value is kept in 1..INT_MAX. For example, 0 becomes 1 and 3,000,000,000 bytes becomes
    // INT_MAX.
    bar_->setMaximum(int(qBound<qint64>(1, maximum, qint64(INT_MAX))));
}

void BarProgress::SetPosition(qint64 position)
{
    if (position == 0 && inTransfer_) {
        // The transfer ended: the script around it, if any, shows its lines again.
        inTransfer_ = false;
        startBlock_ = -1;
        bar_->setMaximum(int(qMax<qint64>(1, outerMaximum_)));
    }
    // Clamped to the bar's current maximum, so a position past the end shows a full bar.
    bar_->setValue(int(qBound<qint64>(0, position, qint64(bar_->maximum()))));
}

void BarProgress::Report(const t_transfer_progress& progress)
{
    inTransfer_ = true;
    startBlock_ = progress.startBlock;
    status_->setText(TransferStatusText(progress));
}

void BarProgress::CountDown(const QString& what, int secondsLeft)
{
    status_->setText(secondsLeft > 0 ? CountDownText(what, secondsLeft) : what);
}

void BarProgress::SetStatusText(const QString& text)
{
    status_->setText(text);
}

void BarProgress::Idle()
{
    // While a transfer is marked, the transfer line stays and the hint text does not replace it.
    if (!inTransfer_)
        status_->setText(idleText_);
}

void FieldsBoardView::ShowBoardInfo(const t_BoardInfo& info)
{
    fields_.firmware->setText(info.FirmwareVersionStr);
    // Eight uppercase hex digits with leading zeros, for example 0x1A2B shows as "00001A2B";
    // Clear's placeholder uses the same width.
    fields_.fpga->setText(QStringLiteral("%1").arg(quint32(info.FPGAversion), 8, 16, QLatin1Char('0')).toUpper());
    fields_.serial->setText(QString::number(info.FPGAserial));
    fields_.userName->setText(info.UserName);
    fields_.dsp->setText(info.DSPversionStr);
    fields_.scan->setText(info.ScanVersionStr);
}

void FieldsBoardView::Clear()
{
    // The placeholders have the shapes ShowBoardInfo writes, and the finalized lamp goes dark
    // along with the fields.
    fields_.serial->setText(QStringLiteral("0"));
    fields_.userName->clear();
    fields_.dsp->setText(QStringLiteral("0.0"));
    fields_.scan->setText(QStringLiteral("00.00"));
    fields_.firmware->setText(QStringLiteral("0.000"));
    fields_.fpga->setText(QStringLiteral("00000000"));
    lampDark_();
}

}  // namespace kj65
