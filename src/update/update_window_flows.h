#pragma once
// The flows of the update/finalize window: connect, board information, reinit and reboot, the
// single-file and SD-card updates, the full update, finalize, scripts, the EEPROM dump, the
// temporary scan core and the DSP cancel. They call the upload engine, the activation and the
// script interpreter; what the user decides comes through UpdateWindowPrompter, so tests answer
// with scripted replies.

#include "update/activation.h"
#include "update/script_interpreter.h"
#include "update/update_ports.h"
#include "update/update_window_items.h"
#include "update/upload_engine.h"

#include <QString>

namespace kj65 {

class Link;
class UpdateServices;

// The questions and file dialogs of the window. The defaults decline everything.
class UpdateWindowPrompter : public UpdatePrompter {
public:
    // A box with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const QString& /*text*/) { return false; }
    // A warning box with an OK button.
    virtual void ShowWarning(const QString& /*text*/) {}
    // The chosen file, or empty when the dialog was cancelled.
    virtual QString ChooseOpenFile(const t_file_dialog& /*dialog*/) { return {}; }
    virtual QString ChooseSaveFile(const t_file_dialog& /*dialog*/) { return {}; }
};

// The folders the window takes its files from, and the one its update transcripts go to (none
// kept when empty).
struct t_update_folders {
    QString updates;
    QString scripts;
    QString user;
    QString transcripts;
};

// A ScanCore file holds at most this many 32-bit words.
inline constexpr int kScanCoreMaxWords = 4096;

// The status bar's line for a running transfer: file, kilobytes sent, rate and time remaining,
// then the time the whole update has left when it was planned ("| update: 4:10 left").
QString TransferStatusText(const t_transfer_progress& progress);

class UpdateWindowFlows {
public:
    // dreamApp: the DSP tool's path, kept by the window in the settings.
    UpdateWindowFlows(Link& link, UpdateServices& services, const t_update_folders& folders, QString& dreamApp);

    // Also becomes the prompter of the core operations. Not owned; null restores the default.
    void SetPrompter(UpdateWindowPrompter* prompter);

    // The wait of ReInit for the module's reload. Tests shorten it.
    int reinitMs = 6000;

    UploadEngine& Engine() { return engine_; }
    Activation& GetActivation() { return activation_; }
    const t_update_folders& Folders() const { return folders_; }

    void Connect();
    void Disconnect();
    bool BoardInfo();
    void ReInit();
    void ReBoot();
    void InitPresets();
    // Refused (false, with the reason) when the name holds a quote or a control character.
    bool SendUserName(const QString& text);
    // Tag 1..12; false when it failed, was cancelled or nothing was connected.
    bool SingleFileUpload(int tag, bool useShadow);
    void SdUpdate(int tag);
    // True only when every step succeeded and the summary was written.
    bool FullUpdate(t_device_type type, bool useShadow);
    void Finalize(t_device_type type, bool useShadow);
    void ExecuteIni(bool useShadow);
    // True when the EEPROM image was read and written to the chosen file.
    bool SaveEeprom();
    // Over the serial cable only; false when nothing was sent.
    bool SendScanCore();
    void CancelDfu();
    // The Cancel button: the running transfer or script stops at its next block or line and asks
    // there whether to cancel, saying what the module then holds; it goes on only on No. False
    // when nothing runs.
    bool RequestCancel();

private:
    // preflight false: the caller checked the script's files already.
    bool ConfigScript(t_device_type type, bool useShadow, bool preflight = true);
    bool RunScript(const QString& path, bool useShadow, bool preflight = true);
    void ReloadStep();
    void WriteSummary(bool failed);
    // After work a cancel stopped: what the module holds now.
    void SayWhatTheModuleHolds();
    QString OpenFile(const t_single_file_item& item);

    Link& link_;
    UpdateServices& services_;
    t_update_folders folders_;
    UpdateWindowPrompter defaultPrompter_;
    UpdateWindowPrompter* prompter_ = &defaultPrompter_;
    UploadEngine engine_;
    Activation activation_;
};

}  // namespace kj65
