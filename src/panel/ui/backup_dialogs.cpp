/*
 * Qt side of the backups' ports: modal file dialogs and boxes parented to the panel window, plus
 * the busy lamp, passed on to the PanelView, and the progress bar, both held by reference. The
 * backup code calls these while it runs; none of them sends anything to the module.
 */
#include "panel/ui/backup_dialogs.h"

#include "panel/panel_view.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kj65 {

// Returns nullopt when the dialog is cancelled, which Qt reports as an empty path; for example, a
// filter "DAT" becomes "DAT (*.dat *.DAT)".
std::optional<QString> BackupDialogs::ChooseFile(const t_backup_file_choice& choice)
{
    // "INI (*.ini *.INI)": the files of the module's tools come in either case.
    const QString filter = QStringLiteral("%1 (*.%2 *.%3)").arg(choice.filter, choice.filter.toLower(), choice.filter.toUpper());
    // The question "File exists. Replace?" is the core's.
    const QString path = choice.save ? QFileDialog::getSaveFileName(parent_, choice.title, choice.proposedPath, filter,
                                                                    nullptr, QFileDialog::DontConfirmOverwrite)
                                     : QFileDialog::getOpenFileName(parent_, choice.title, choice.proposedPath, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool BackupDialogs::Confirm(const QString& question)
{
    return QMessageBox::question(parent_, QStringLiteral("KJ6.5 Panel"), question, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

// Child widgets are owned by the stack-allocated box and are freed with it when this returns; a
// tab in the preset lines advances by the width of four digits.
bool BackupDialogs::ConfirmRestore(const QString& question, const QStringList& presets)
{
    QDialog box(parent_);
    box.setWindowTitle(QStringLiteral("KJ6.5 Panel"));
    auto* layout = new QVBoxLayout(&box);
    auto* text = new QLabel(question, &box);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* list = new QPlainTextEdit(presets.join(QLatin1Char('\n')), &box);
    list->setObjectName(QStringLiteral("PresetList"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setTabStopDistance(list->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);  // overwriting the start-up preset is not the default
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addWidget(buttons);
    box.resize(420, 360);
    // Closing the box or pressing Escape rejects it, so only an explicit OK returns true.
    return box.exec() == QDialog::Accepted;
}

void BackupDialogs::ShowError(const QString& text)
{
    QMessageBox::critical(parent_, QStringLiteral("KJ6.5 Panel"), text);
}

void BackupDialogs::SetPanelBusy(bool on, int ms)
{
    view_.SetPanelBusy(on, ms);
}

void BackupDialogs::SetProgressMaximum(int maximum)
{
    progress_.setMaximum(maximum);
}

void BackupDialogs::SetProgress(int position)
{
    progress_.setValue(position);
}

}  // namespace kj65
