#pragma once
// What the panel's backups ask of the window around them: file choices, questions, the error box,
// the panel's BUSY lamp and its progress bar. Each has a do-nothing default: no file is chosen and
// a question is answered "no" unless a window or kj65 says otherwise.

#include <QString>
#include <QStringList>

#include <optional>

namespace kj65 {

struct t_backup_file_choice {
    bool save = false;
    QString title;
    QString filter;            // "INI", "DAT"
    QString defaultExtension;
    QString proposedPath;      // file name and starting folder
};

class BackupPorts {
public:
    virtual ~BackupPorts() = default;
    virtual std::optional<QString> ChooseFile(const t_backup_file_choice& /*choice*/) { return std::nullopt; }
    // A confirmation box with OK and Cancel; true for OK.
    virtual bool Confirm(const QString& /*question*/) { return false; }
    // Before presets are restored: the question and one line per preset of the file
    // ("k<TAB>name"); true (OK) to send them.
    virtual bool ConfirmRestore(const QString& /*question*/, const QStringList& /*presets*/) { return false; }
    // An error box with an OK button.
    virtual void ShowError(const QString& /*text*/) {}
    // The panel's BUSY lamp; on for at least ms.
    virtual void SetPanelBusy(bool /*on*/, int /*ms*/) {}
    virtual void SetProgressMaximum(int /*maximum*/) {}
    virtual void SetProgress(int /*position*/) {}
};

}  // namespace kj65
