#pragma once
// The backups' file dialogs and boxes on the panel, and the panel's BUSY lamp and progress bar
// while a backup runs.

#include "panel/backup_ports.h"

class QProgressBar;
class QWidget;

namespace kj65 {

class PanelView;

class BackupDialogs : public BackupPorts {
public:
    BackupDialogs(QWidget* parent, PanelView& view, QProgressBar& progress)
        : parent_(parent), view_(view), progress_(progress)
    {
    }
    std::optional<QString> ChooseFile(const t_backup_file_choice& choice) override;
    bool Confirm(const QString& question) override;
    // The question above the list of presets, OK and Cancel.
    bool ConfirmRestore(const QString& question, const QStringList& presets) override;
    void ShowError(const QString& text) override;
    void SetPanelBusy(bool on, int ms) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgress(int position) override;

private:
    QWidget* parent_;
    PanelView& view_;
    QProgressBar& progress_;
};

}  // namespace kj65
