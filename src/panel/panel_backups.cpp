/*
 * Runs the four backup buttons: each asks the ports for a file and passes the path to its backup
 * or restore operation; the save buttons also go through ChooseTarget's replace question. Until
 * SetPorts supplies a window, the do-nothing ports choose no file, so every button returns false.
 */
#include "panel/panel_backups.h"

#include "link/link.h"
#include "presetformat/preset_record.h"
#include "update/update_services.h"

#include <QDir>
#include <QFileInfo>

namespace kj65 {

// restorePresetFolder_ starts at the user folder and afterwards follows the folder chosen in the
// preset restore dialog.
PanelBackups::PanelBackups(Link& link, UpdateServices& services, UploadEngine& engine, ScriptInterpreter& scripts,
                           const QString& userFolder)
    : link_(link), services_(services), engine_(engine), scripts_(scripts), userFolder_(userFolder),
      restorePresetFolder_(userFolder)
{
}

void PanelBackups::Log(const QString& line) { link_.LogLine(line); }

void PanelBackups::Refuse(const QString& message)
{
    services_.AddErrorMessage(message);
    ports_->ShowError(message);  // the message lines are the update window's, which may be hidden
}

bool PanelBackups::MayStart(const QString& what)
{
    // Only the busy flag of the update services is checked; the refusal is logged, with what
    // naming the operation, and no box is shown.
    if (!services_.IsBusy())
        return true;
    Log(QStringLiteral("### ERROR: %1: another transfer is running; try again when it has ended").arg(what));
    return false;
}

QString PanelBackups::ChooseTarget(const t_backup_file_choice& choice)
{
    const std::optional<QString> path = ports_->ChooseFile(choice);
    // A cancelled dialog and an empty path both count as stopping; the panel's busy lamp is
    // switched off.
    if (!path || path->isEmpty()) {
        ports_->SetPanelBusy(false, 0);
        return {};
    }
    if (QFileInfo::exists(*path) && !ports_->Confirm(QStringLiteral("File exists. Replace?")))
        return {};
    return *path;
}

bool PanelBackups::BtnSaveVoicesClick()
{
    const QString path = ChooseTarget({true, QStringLiteral("Save Voices to INI Script:"), QStringLiteral("INI"),
                                       QStringLiteral(".ini"), QDir(userFolder_).filePath(QStringLiteral("drawbar_voices.ini"))});
    // The && means BackupVoices runs only when a path was chosen and accepted.
    return !path.isEmpty() && BackupVoices(path);
}

bool PanelBackups::BtnRestoreVoicesClick()
{
    const std::optional<QString> path =
        ports_->ChooseFile({false, QStringLiteral("Open INI Script:"), QStringLiteral("INI"), QStringLiteral("*.ini"),
                            QDir(userFolder_).filePath(QStringLiteral("drawbar_voices.ini"))});
    // Restores skip ChooseTarget, so there is no overwrite question; any path the ports return,
    // including an empty one, goes to RestoreVoices.
    return path && RestoreVoices(*path);
}

bool PanelBackups::BtnSavePresetsClick(const QString& lastPresetText)
{
    int last = 0;
    // The count is checked before any dialog opens, so bad text never reaches the file choice.
    if (!preset::ParseLastPreset(lastPresetText, last)) {
        ports_->ShowError(QStringLiteral("Please specify number of presets to be saved (1..99)!"));
        return false;
    }
    const QString path = ChooseTarget({true, QStringLiteral("Save DF Presets to DAT file:"), QStringLiteral("DAT"),
                                       QStringLiteral("*.DAT"), QDir(userFolder_).filePath(QStringLiteral("presets.dat"))});
    return !path.isEmpty() && BackupPresets(path, last);
}

bool PanelBackups::BtnRestorePresetsClick()
{
    const std::optional<QString> path =
        ports_->ChooseFile({false, QStringLiteral("Open Preset Block DAT File:"), QStringLiteral("DAT"),
                            QStringLiteral("preset*.DAT"), QDir(restorePresetFolder_).filePath(QStringLiteral("presets.dat"))});
    if (!path)
        return false;
    // The folder is remembered before the restore runs, so even a refused file's folder becomes
    // the next starting folder.
    restorePresetFolder_ = QFileInfo(*path).absolutePath();
    return RestorePresets(*path);
}

}  // namespace kj65
