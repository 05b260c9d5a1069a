#pragma once
// The update core a panel's backups run on: an upload engine for the preset restore, and the
// script runner (with its activation) for the voice restore, beside the backups themselves.

#include "panel/panel_backups.h"
#include "update/activation.h"
#include "update/script_interpreter.h"
#include "update/upload_engine.h"

#include <QString>

namespace kj65 {

class PanelBackupTools {
public:
    PanelBackupTools(Link& link, UpdateServices& services, const QString& updatesFolder, const QString& userFolder)
        : engine_(link, services),
          activation_(link, services, dreamApp_),
          scripts_(link, services, engine_, activation_, updatesFolder),
          backups_(link, services, engine_, scripts_, userFolder)
    {
    }

    PanelBackups& Backups() { return backups_; }

private:
    QString dreamApp_;  // a voice script never starts the DSP tool
    UploadEngine engine_;
    Activation activation_;
    ScriptInterpreter scripts_;
    PanelBackups backups_;
};

}  // namespace kj65
