/*
 * Carries out the update window's commands over the link: connecting and board reads, reload and
 * reboot, single-file and SD-card updates, INI scripts, the full update, finalizing and the EEPROM
 * and ScanCore functions. Transfers go through engine_; confirmed commands, reboots and board
 * reads go through activation_. Every line shown goes through services_, which also carries the
 * busy flag, the upload record and the cancel question. Questions and dialogs go to prompter_.
 * Operations hold busy with a BusyScope, while flows that wait for the user hold the window's flag
 * with HeldBusy or ScriptRun. Uploads and scripts record their lines in an UpdateTranscript.
 */
#include "update/update_window_flows.h"

#include "link/event_wait.h"
#include "link/link.h"
#include "update/module_holdings.h"
#include "update/script_check.h"
#include "update/update_services.h"
#include "update/update_time.h"
#include "update/update_transcript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace kj65 {

namespace {

// Connect warns when the firmware version read is below this: 5.52 warns, 5.53 does not.
constexpr double kDeprecatedFirmware = 5.53;
// SaveEeprom writes this many bytes, taken from offset 0 of the link's read buffer, to the file.
constexpr int kEepromBytes = 4096;

// The window's own hold on the busy flag for a flow that waits for the user in between; released
// on every way out.
class HeldBusy {
public:
    // Takes the window's own hold through SetBusy, which is a single flag and is not counted like
    // BusyScope, so it suits outermost flows such as SaveEeprom that span dialogs.
    explicit HeldBusy(UpdateServices& services) : services_(services) { services_.SetBusy(true); }
    ~HeldBusy() { services_.SetBusy(false); }
    HeldBusy(const HeldBusy&) = delete;
    HeldBusy& operator=(const HeldBusy&) = delete;

private:
    UpdateServices& services_;
};

// The full update holds the window locked while its script runs.
class ScriptRun {
public:
    // Marks the record's script as running and holds the window's busy flag until End or the
    // destructor. End may run early, and the destructor then sets the same values again.
    explicit ScriptRun(UpdateServices& services) : services_(services)
    {
        services_.UploadRecord.ScriptRunning = true;
        services_.SetBusy(true);
    }
    ~ScriptRun() { End(); }
    void End()
    {
        services_.UploadRecord.ScriptRunning = false;
        services_.SetBusy(false);
    }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

private:
    UpdateServices& services_;
};

// With log set, each line goes through AddMessage and so also to the log; without it, each line
// goes to the message field only.
void WriteLines(UpdateServices& services, std::initializer_list<const char*> lines, bool log)
{
    for (const char* line : lines) {
        if (log)
            services.AddMessage(QString::fromLatin1(line));
        else
            services.AddMessageOnly(QString::fromLatin1(line));
    }
}

}  // namespace

// Example: 4096 of 8192 bytes at 1100 bytes/s gives "name 4.1/8.2 kB, 1.1 kB/s, 0:04 left", where
// DurationText rounds the 3.72 s up. A negative updateSecondsLeft leaves the update part out, and
// a rate of 0 leaves out the transfer's own time.
QString TransferStatusText(const t_transfer_progress& p)
{
    // Short enough for the status bar of the narrow window: kilobytes, one decimal below 10.
    const int decimals = p.bytesTotal < 10000 ? 1 : 0;
    QString text = QStringLiteral("%1 %2/%3 kB")
                       .arg(p.fileName)
                       .arg(double(p.bytesSent) / 1000.0, 0, 'f', decimals)
                       .arg(double(p.bytesTotal) / 1000.0, 0, 'f', decimals);
    if (p.bytesPerSecond > 0) {
        const double left = double(p.bytesTotal - p.bytesSent) / p.bytesPerSecond;
        text += QStringLiteral(", %1 kB/s, %2 left").arg(p.bytesPerSecond / 1000.0, 0, 'f', 1).arg(DurationText(left));
    }
    if (p.updateSecondsLeft >= 0)
        text += QStringLiteral(" | update: %1 left").arg(DurationText(p.updateSecondsLeft));
    return text;
}

UpdateWindowFlows::UpdateWindowFlows(Link& link, UpdateServices& services, const t_update_folders& folders,
                                     QString& dreamApp)
    : link_(link), services_(services), folders_(folders), engine_(link, services), activation_(link, services, dreamApp)
{
}

void UpdateWindowFlows::SetPrompter(UpdateWindowPrompter* prompter)
{
    // prompter_ falls back to the flows' own default, while services_ receives the pointer as
    // given and keeps its own do-nothing default for null.
    prompter_ = prompter ? prompter : &defaultPrompter_;
    services_.SetPrompter(prompter);
}

// ---- Connection and board ----------------------------------------------------------------------

void UpdateWindowFlows::Connect()
{
    {
        BusyScope busy(services_);
        link_.ClearLog();
        link_.Connect(false);
        // The warning needs a connection and a successful board read, so a firmware version from a
        // failed read is never compared.
        if (link_.IsConnected() && activation_.RefreshBoardInfo() &&
            link_.BoardInfo.FirmwareVersion < kDeprecatedFirmware) {
            prompter_->ShowWarning(QStringLiteral(
                "WARNING: Firmware deprecated, some info may be invalid. Please select All/Auto Update resp. SD Card "
                "Update from Update/Finalize window or run KJ6.5 Updater application."));
            link_.LogLine(QStringLiteral("### WARNING: Firmware deprecated, params invalid."));
            link_.LogLine(QStringLiteral("### Please run KJ6.5 Update."));
        }
    }
    // Cleared after the busy scope has ended, whatever the connection attempt gave.
    services_.UploadRecord.ScriptRunning = false;
}

void UpdateWindowFlows::Disconnect()
{
    link_.Disconnect();
}

bool UpdateWindowFlows::BoardInfo()
{
    return activation_.RefreshBoardInfo();
}

void UpdateWindowFlows::ReInit()
{
    services_.AddMessageOnly(QString());
    BusyScope busy(services_);
    // Starts true, so without a connection the method still says "Done." and only reads the board.
    bool answered = true;
    if (link_.IsConnected()) {
        services_.AddMessage(QStringLiteral("Reload Init Values"));
        const LinkResult sent = link_.Send(QStringLiteral("RLD=1"));
        if (!sent)
            link_.LogLine(QStringLiteral("### ERROR: RLD=1 not sent: ") + sent.Describe());
        PumpDelay(reinitMs);
        // A failed send short-circuits, so the link is verified only after RLD=1 went out; either
        // failure gives the error line.
        answered = sent && link_.VerifyLink(3);
    }
    if (answered)
        services_.AddMessageOnly(QStringLiteral("Done."));
    else
        services_.AddErrorMessage(QStringLiteral("ERROR: The module did not answer after the reload!"));
    activation_.RefreshBoardInfo();
}

void UpdateWindowFlows::ReBoot()
{
    BusyScope busy(services_);
    if (const LinkResult sent = link_.Send(QStringLiteral("RST=1")); !sent) {
        services_.AddErrorMessage(QStringLiteral("ERROR: RST=1 not sent: ") + sent.Describe());
        return;  // no restart to wait for
    }
    // Waits the activation's after-reset time for the module to restart before reading the board
    // again.
    activation_.WaitForReboot(activation_.times.afterReset);
    activation_.RefreshBoardInfo();
}

void UpdateWindowFlows::InitPresets()
{
    BusyScope busy(services_);
    services_.AddMessage(QStringLiteral("Init Presets..."));
    services_.AddMessageOnly(QStringLiteral("Please wait,  this will take about 10 seconds"));
    // Only the module's confirmation says the presets were initialized.
    if (link_.Command(QStringLiteral("DFI=1"), 10000))
        services_.AddMessage(QStringLiteral("Presets initialized."));
    else
        services_.AddErrorMessage(QStringLiteral("ERROR: Presets not initialized!"));
    // Runs after either answer, keeping busy for another second.
    PumpDelay(1000);
}

bool UpdateWindowFlows::SendUserName(const QString& text)
{
    BusyScope busy(services_);
    services_.AddMessageOnly(QString());
    // A disconnected link returns false with only the blank line and no error message.
    if (!link_.IsConnected())
        return false;
    const QString name = text.trimmed();
    // Checked after trimming, so " Organ 1 " is sent as Organ 1.
    if (!IsSendableOwnerName(name)) {
        services_.AddErrorMessage(
            QStringLiteral("ERROR: The new user name holds a quote or control character, not sent."));
        return false;
    }
    // A refused WEN=1 shows in the name line's "write protected" answer; the board read below
    // shows the name the module holds whatever became of WEN=0.
    link_.Command(QStringLiteral("WEN=1"), 100);
    // The result is that of the USR line alone; the answers to WEN=1 and WEN=0 do not change it.
    const bool sent = activation_.Confirmed(QStringLiteral("USR=\"%1\"").arg(name), 200);
    link_.Command(QStringLiteral("WEN=0"), 100);
    PumpDelay(200);
    activation_.RefreshBoardInfo();
    return sent;
}

// ---- Single files and the SD card ---------------------------------------------------------------

QString UpdateWindowFlows::OpenFile(const t_single_file_item& item)
{
    t_file_dialog dialog;
    dialog.folder = folders_.updates;
    dialog.filters = OpenFilters();
    dialog.filterEntry = item.filterEntry;
    dialog.title = QString::fromLatin1(item.title);
    dialog.defaultExt = QString::fromLatin1(item.defaultExt);
    dialog.fileName = QString::fromLatin1(item.fileName);
    // An empty before text adds nothing. The standard CC item logs it, and the others show it in
    // the message field only.
    if (item.before[0] != '\0') {
        if (item.op == t_single_op::standard_cc)
            services_.AddMessage(QString::fromLatin1(item.before));
        else
            services_.AddMessageOnly(QString::fromLatin1(item.before));
    }
    return prompter_->ChooseOpenFile(dialog);
}

void UpdateWindowFlows::ReloadStep()
{
    // Goes to the log only; the callers have already shown their own OK line.
    link_.LogLine(QStringLiteral("# Reload Init Values"));
    // Unconfirmed, the board read below still shows what the module holds.
    activation_.Confirmed(QStringLiteral("RLD=1"), 3000);
    PumpDelay(500);
    activation_.RefreshBoardInfo();
}

bool UpdateWindowFlows::SingleFileUpload(int tag, bool useShadow)
{
    services_.AddMessageOnly(QString());
    if (!link_.IsConnected())
        return false;
    // The last row with the tag wins. An unknown tag leaves item null, so ok stays false and the
    // failure lines follow.
    const t_single_file_item* item = nullptr;
    for (const t_single_file_item& row : SingleFileItems())
        if (row.tag == tag)
            item = &row;
    bool ok = false;
    std::optional<UpdateTranscript> transcript;
    if (item) {
        QString path;
        if (item->op != t_single_op::dsp)
            path = OpenFile(*item);
        // Every operation but dsp needs a chosen file; a cancelled dialog returns an empty path
        // and ends in the failure lines.
        if (!path.isEmpty() || item->op == t_single_op::dsp) {
            // The transcript opens only when something will be sent and lives until the method
            // returns, so the closing OK or failure lines below are in it too.
            transcript.emplace(services_, folders_.transcripts, link_.BoardInfo);
            // The busy scope ends with this block, before the closing lines are added.
            BusyScope busy(services_);
            switch (item->op) {
            case t_single_op::firmware:
                ok = engine_.UploadFirmware(path);
                if (ok)
                    WriteLines(services_, {"Firmware Update OK", "PLEASE NOTE:", "New Firmware might need parameter",
                                           "adjustments or initialization."}, false);
                break;
            case t_single_op::eeprom:
                ok = engine_.UploadEeprom(path);
                if (ok)
                    WriteLines(services_, {"EEPROM Update OK", "PLEASE NOTE:", "EEPROM defaults for MIDI Expander loaded -",
                                           "might not be appropriate for your device."}, false);
                break;
            case t_single_op::fpga:
                ok = engine_.UploadFpga(path, useShadow);
                if (ok)
                    services_.AddMessageOnly(QStringLiteral("FPGA Update OK"));
                break;
            case t_single_op::scan_driver:
                ok = engine_.UploadScanDriver(path, useShadow);
                if (ok) {
                    services_.AddMessageOnly(QStringLiteral("Scan Driver Update OK"));
                    ReloadStep();
                }
                break;
            case t_single_op::wavesets:
                ok = engine_.UploadAllWavesets(path);
                break;
            case t_single_op::taperings:
                ok = engine_.UploadAllTaperings(path);
                break;
            case t_single_op::fir:
                ok = engine_.UploadFirCoefficients(path);
                break;
            case t_single_op::presets:
                ok = engine_.UploadPresets(path);
                break;
            case t_single_op::dsp:
                // A tool that was not found or did not start updated nothing.
                ok = activation_.StartDreamDfu();
                if (ok)
                    ReloadStep();
                break;
            case t_single_op::standard_cc:
                ok = engine_.UploadStandardCcSets(path);
                break;
            case t_single_op::custom_cc_a:
                ok = engine_.UploadCcSet(path, 9);
                break;
            case t_single_op::custom_cc_b:
                ok = engine_.UploadCcSet(path, 10);
                break;
            }
            // The Finalize reminder follows only the firmware and EEPROM uploads, after their own
            // OK lines.
            if (ok && (item->op == t_single_op::firmware || item->op == t_single_op::eeprom))
                WriteLines(services_, {"", "##########################", "Click \"Finalize\" to activate updates.",
                                       "##########################", ""}, false);
        }
    }
    if (ok) {
        services_.AddMessage(QStringLiteral("File upload to KJ6.5 OK."));
    } else {
        // Lists the module's holdings only when a cancel stopped the work; a plain failure gets
        // the warning alone.
        SayWhatTheModuleHolds();
        services_.AddErrorMessage(QStringLiteral("WARNING: Update failed or cancelled!"));
    }
    return ok;
}

void UpdateWindowFlows::SdUpdate(int tag)
{
    const t_sd_item* item = nullptr;
    for (const t_sd_item& row : SdItems())
        if (row.tag == tag)
            item = &row;
    // An unknown tag or the user's Cancel returns without a message.
    if (!item || !prompter_->AskOkCancel(QStringLiteral(
                     "Confirm KJ6 Update from SD card. Check Message field for further instructions.")))
        return;
    services_.AddMessageOnly(QStringLiteral("Check KJ6 Display for current action."));
    BusyScope busy(services_);
    // The module's answer is all the program learns of the SD-card update: without it nothing
    // started, and "Done." would say otherwise.
    if (!link_.IsConnected() || !link_.Command(QStringLiteral("UPD%1=1").arg(tag - 1), item->timeoutMs)) {
        services_.AddErrorMessage(QStringLiteral("ERROR: SD card update not started!"));
        return;
    }
    // The MIDI reconnect hint is for tags up to 5 over USB-MIDI only, and tags up to 3 also get
    // the ReInit hint below.
    if (link_.Kind() == LinkKind::MidiSysEx && tag <= 5)
        WriteLines(services_, {"If using USB MIDI, please close", "and re-open MIDI connection",
                               "after DSP/DFU update is done."}, false);
    services_.AddMessage(QStringLiteral("Done."));
    if (tag <= 3)
        services_.AddMessage(QStringLiteral("Click \"ReInit\" to refresh values."));
}

// ---- Scripts, full update and finalize ----------------------------------------------------------

bool UpdateWindowFlows::RunScript(const QString& path, bool useShadow, bool preflight)
{
    // A non-empty refusal is shown as the error line and no script runs.
    if (const QString refusal = ScriptRefusal(path); !refusal.isEmpty()) {
        services_.AddErrorMessage(refusal);
        return false;
    }
    ScriptInterpreter script(link_, services_, engine_, activation_, folders_.updates);
    script.SetUseShadow(useShadow);
    script.SetPreflight(preflight);
    return script.RunScript(path);
}

bool UpdateWindowFlows::ConfigScript(t_device_type type, bool useShadow, bool preflight)
{
    // An empty name means there is no standard configuration for this device type, which leads to
    // the custom setup text and question.
    const QString script = ConfigScriptFor(type);
    if (!script.isEmpty())
        return RunScript(QDir(folders_.scripts).filePath(script), useShadow, preflight);
    WriteLines(services_, {"", "######## CUSTOM SETUP ########", "A custom built organ was detected.",
                           "KJ6.5 Updater cannot check for custom", "settings. System Inits did not change.",
                           "Please use KJ6.5 Editor to review your", "organ setup or run custom config file.",
                           "##########################"}, true);
    // Declining the custom script is not a failure: any answer but yes returns true.
    if (prompter_->AskYesNo(QStringLiteral("Non-standard KJ6.5 device detected. Do you want to run a custom "
                                           "configuration file for your device?")) != t_answer::yes)
        return true;
    t_file_dialog dialog{folders_.scripts, OpenFilters(), 3, QStringLiteral("Open INI Script:"),
                         QStringLiteral("*.ini"), QStringLiteral("*.ini")};
    const QString path = prompter_->ChooseOpenFile(dialog);
    // A cancelled file dialog counts as success; otherwise the chosen script's result is returned.
    return path.isEmpty() || RunScript(path, useShadow);
}

void UpdateWindowFlows::WriteSummary(bool failed)
{
    for (const QString& line : UpdateSummaryLines(services_.UploadRecord, failed))
        services_.AddMessage(line);
}

bool UpdateWindowFlows::FullUpdate(t_device_type type, bool useShadow)
{
    // Opened before the board read, so all lines of the update are recorded; Finish renames the
    // file when that read brings the serial number.
    UpdateTranscript transcript(services_, folders_.transcripts, link_.BoardInfo);
    services_.ClearUploadRecord();
    // Without a board read the saved board information would hold zeros, and the scripts would
    // take them for the module's (the custom CC sets would be overwritten).
    if (!activation_.RefreshBoardInfo())
        return false;
    PumpDelay(100);
    if (link_.State().EepromMagicInvalid) {
        services_.AddMessage(QString());
        services_.AddErrorMessage(QStringLiteral("INFO: System Inits \"Magic Flag\" invalid."));
        bool corrected = true;
        // Each line is sent even after a failed one, because Confirmed is evaluated before
        // corrected. corrected stays true only if all three were confirmed.
        for (const char* line : {"WEN=1", "1511=165", "FIN=1"})
            corrected = activation_.Confirmed(QString::fromLatin1(line), 500) && corrected;
        PumpDelay(500);
        // WEN=0 goes out whatever the three lines gave, and its answer is not counted.
        activation_.Confirmed(QStringLiteral("WEN=0"), 500);
        if (corrected)
            WriteLines(services_, {"This has been corrected, but please check", "System Inits group with KJ6.5 Configurator",
                                   "after update has finished."}, true);
        else
            services_.AddErrorMessage(QStringLiteral("ERROR: The magic flag was not corrected, check the System Inits group."));
    }
    if (!link_.BoardInfo.IsFinalized) {
        services_.AddErrorMessage(QStringLiteral("Board not Finalized!"));
        if (prompter_->AskYesNo(QStringLiteral("The board is not finalized. Continue with the update anyway?")) !=
            t_answer::yes)
            return false;
    }
    // Taken before the cable question, so a No releases busy and clears ScriptRunning through the
    // destructor.
    ScriptRun run(services_);
    if (prompter_->AskYesNo(QStringLiteral("Please remove all MIDI DIN cables from KJ6.5! Click OK when done, "
                                           "otherwise cancel. A full update will take up to 30 minutes. Continue?")) !=
        t_answer::yes)
        return false;
    // Saved only after the board read above and the user's yes, so the saved copy is this update's
    // read.
    link_.SavedBoardInfo = link_.BoardInfo;
    // Every file of both scripts is checked before the first one is sent; a custom organ's
    // script is checked when the user has chosen it.
    const QString updateScript = QDir(folders_.scripts).filePath(QStringLiteral("update_script.ini"));
    QStringList scripts{updateScript};
    if (!ConfigScriptFor(type).isEmpty())
        scripts << QDir(folders_.scripts).filePath(ConfigScriptFor(type));
    ScriptInterpreter preflight(link_, services_, engine_, activation_, folders_.updates);
    preflight.SetUseShadow(useShadow);
    qint64 plannedBytes = 0;
    // A refusal is shown, and by the short-circuit below preflight is skipped. Either way the
    // update fails before any file is sent.
    const QString refusal = ScriptRefusal(scripts);
    if (!refusal.isEmpty())
        services_.AddErrorMessage(refusal);
    // Preflight checks the files of the listed scripts and fills plannedBytes for the plan below.
    if (!refusal.isEmpty() || !preflight.Preflight(scripts, &plannedBytes)) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Update failed!"));
        services_.ClearUploadRecord();
        return false;
    }
    // One plan covers both scripts, so progress shows how much of the whole update is left across
    // them.
    UpdatePlanScope plan(services_, plannedBytes);
    // A step that failed where the script went on leaves the configuration still to do.
    bool ok = RunScript(updateScript, useShadow, false);
    // A cancel skips the configuration. A plain failure does not, since ConfigScript is called
    // before ok is combined.
    if (!services_.CancelRequested())
        ok = ConfigScript(type, useShadow, false) && ok;
    // Read before the board read so the closing line tells a cancel from a failure.
    const bool cancelled = services_.CancelRequested();
    link_.LogLine(QString());
    PumpDelay(100);
    // The board is read even after a failure, and a failed read fails the update.
    ok = activation_.RefreshBoardInfo() && ok;
    if (!ok) {
        // The summary says what was written and what was not; "Update done!" never follows.
        WriteSummary(true);
        services_.AddErrorMessage(cancelled ? QStringLiteral("ERROR: Update cancelled!")
                                            : QStringLiteral("ERROR: Update failed!"));
        SayWhatTheModuleHolds();
        services_.ClearUploadRecord();
        return false;
    }
    WriteSummary(false);
    // Releases busy and ScriptRunning before the closing lines; on the failure path the destructor
    // does it after them.
    run.End();
    services_.AddMessageOnly(QString());
    services_.AddMessage(QStringLiteral("Update done!"));
    services_.ClearUploadRecord();
    return true;
}

void UpdateWindowFlows::Finalize(t_device_type type, bool useShadow)
{
    services_.AddMessageOnly(QString());
    UpdateTranscript transcript(services_, folders_.transcripts, link_.BoardInfo);
    // A pending activation needs the user's OK and a successful activation before finalizing;
    // Cancel returns with nothing sent.
    if (services_.UploadRecord.ActivationPending) {
        if (!prompter_->AskOkCancel(
                QStringLiteral("Firmware/EEPROM not activated. Click OK to ReBoot KJ6.5 and activate firmware.")))
            return;
        if (!activation_.ActivateUpdates()) {
            services_.AddErrorMessage(QStringLiteral("ERROR: Activation failed, board not finalized."));
            return;
        }
    }
    // Past activation, the method ends in every case with the record cleared, a board read and
    // "Done."
    activation_.SendFinalize();
    ConfigScript(type, useShadow);
    services_.ClearUploadRecord();
    activation_.RefreshBoardInfo();
    services_.AddMessageOnly(QStringLiteral("Done."));
}

void UpdateWindowFlows::ExecuteIni(bool useShadow)
{
    // Cleared before the dialog, so even a cancelled dialog leaves an empty record.
    services_.ClearUploadRecord();
    t_file_dialog dialog{folders_.scripts, OpenFilters(), 3, QStringLiteral("Open INI Script:"), QStringLiteral("*.ini"),
                         QStringLiteral("*.ini")};
    const QString path = prompter_->ChooseOpenFile(dialog);
    if (path.isEmpty())
        return;
    // A transcript is started only once a script has been chosen.
    UpdateTranscript transcript(services_, folders_.transcripts, link_.BoardInfo);
    if (!RunScript(path, useShadow))
        SayWhatTheModuleHolds();
}

// ---- Advanced ------------------------------------------------------------------------------------

bool UpdateWindowFlows::SaveEeprom()
{
    services_.AddMessageOnly(QString());
    t_file_dialog dialog{folders_.user, SaveFilters(), 5, QStringLiteral("Save EEPROM content to BIN file:"),
                         QStringLiteral("*.BIN"), QStringLiteral("eeprom_new.bin")};
    // Held across both dialogs and the read; every return releases it.
    HeldBusy busy(services_);
    const QString path = prompter_->ChooseSaveFile(dialog);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) && !prompter_->AskOkCancel(QStringLiteral("File exists. Replace?")))
        return false;
    services_.AddMessage(QStringLiteral("Saving EEPROM to BIN file (advanced func)..."));
    if (!link_.Read(t_block_request::eeprom)) {
        services_.AddErrorMessage(QStringLiteral("ERROR: EEPROM read failed, no file written."));
        return false;
    }
    link_.LogLine(QStringLiteral("# EEPROM content received, Write to BIN File ") + path);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray image = link_.Context().data.Read(0, kEepromBytes);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
        services_.AddErrorMessage(QStringLiteral("ERROR: %1 could not be written: %2").arg(path, file.errorString()));
        return false;
    }
    services_.AddMessage(QStringLiteral("Done."));
    return true;
}

bool UpdateWindowFlows::SendScanCore()
{
    BusyScope busy(services_);
    // The busy scope is taken first, and any link other than the serial cable returns false
    // without a message.
    if (link_.Kind() != LinkKind::FtdiSerial)
        return false;  // an "FTDI only!" function
    t_file_dialog dialog{folders_.updates, OpenFilters(), 1, QStringLiteral("Open DAT File:"), QStringLiteral("*.DAT"), {}};
    const QString path = prompter_->ChooseOpenFile(dialog);
    if (path.isEmpty())
        return false;
    services_.AddMessageOnly(QString());
    services_.AddMessage(QStringLiteral("Send temporary ScanCore DAT file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        services_.AddErrorMessage(QStringLiteral("ERROR: %1 could not be read.").arg(path));
        return false;
    }
    // Only whole 4-byte words count. A 10-byte file gives 2 words and its last 2 bytes are not
    // sent, and a 3-byte file gives 0 words and is refused.
    const qint64 words = file.size() / 4;
    // The module's loader takes 1..4096 words; a longer core would not fit its buffer.
    if (words < 1 || words > kScanCoreMaxWords) {
        services_.AddErrorMessage(QStringLiteral("ERROR: A ScanCore file holds 1 to %1 words; %2 holds %3, nothing sent.")
                                      .arg(kScanCoreMaxWords)
                                      .arg(QFileInfo(path).fileName())
                                      .arg(words));
        return false;
    }
    const QByteArray bytes = file.read(words * 4);
    services_.AddMessage(QStringLiteral("%1 Longwords read").arg(words));
    // The bar runs from 0 to words - 1 and moves only on indexes divisible by 8, e.g. 0, 8 and 16
    // for a 20-word core.
    services_.Progress().SetMaximum(words - 1);
    const LinkResult sent = link_.SendScanCore(bytes, [this](qint64 i) {
        if (i % 8 == 0)
            services_.Progress().SetPosition(i);
    });
    if (!sent)
        services_.AddErrorMessage(QStringLiteral("ERROR: The ScanCore was not sent whole: ") + sent.Describe());
    // The board is read and the bar reset whether or not the core went out whole.
    activation_.RefreshBoardInfo();
    services_.Progress().SetPosition(0);
    return sent.Ok();
}

void UpdateWindowFlows::CancelDfu()
{
    services_.AddMessageOnly(QString());
    services_.AddErrorMessage(QStringLiteral("WARNING: DFU Update cancelled."));
    services_.AddMessage(QStringLiteral("DSP is reset to MIDI USB mode."));
    // The messages come first, and the command's answer is not used.
    activation_.Confirmed(QStringLiteral("UPD9=0"), 500);
}

bool UpdateWindowFlows::RequestCancel()
{
    // Does nothing when no operation is busy or a cancel is already requested. Otherwise it only
    // sets the question, and the running work asks at its next block or line boundary.
    if (!services_.IsBusy() || services_.CancelRequested())
        return false;
    services_.RequestCancelQuestion();
    services_.AddMessage(QStringLiteral("Cancel: the update pauses after the block being sent and asks."));
    return true;
}

void UpdateWindowFlows::SayWhatTheModuleHolds()
{
    // An empty list means no cancel stopped the work, so nothing is added.
    if (services_.StoppedHolding().isEmpty())
        return;
    services_.AddErrorMessage(QStringLiteral("Update cancelled. What the module holds now:"));
    for (const QString& line : services_.StoppedHolding())
        services_.AddMessage(QStringLiteral("- ") + line);
}

}  // namespace kj65
