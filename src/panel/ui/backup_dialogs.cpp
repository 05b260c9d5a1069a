#include "panel/ui/backup_dialogs.h"

#include "panel/panel_view.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>

namespace kj65 {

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
