/*
 * Carries a module through the steps after an upload over one Link, reporting each step through
 * UpdateServices. ActivateUpdates sends the EEPROM and firmware activation lines, waits for the
 * restart in WaitForReboot (which on MIDI closes the ports, counts down and reconnects through
 * ReconnectSameModule, checking the serial number) and then rereads the board with
 * RefreshBoardInfo. The boardRead_ flag set by that read is what SendFinalize checks before it
 * writes the owner name back, so a board read has to come before finalizing. StartDreamDfu puts
 * the module into DFU mode and runs the external tool, reopening MIDI afterwards. Confirmed and
 * Accepted turn each LinkResult into a bool plus at most one error message.
 */
#include "update/activation.h"

#include "link/event_wait.h"
#include "link/link.h"
#include "update/external_tool.h"
#include "update/update_services.h"

#include <QFileInfo>

namespace kj65 {

namespace {

// Timeout for the WEN lines and the 1369 lines, and the settle delay when reconnecting after the
// DSP tool.
constexpr int kShortMs = 100;
// Timeout for the SysEx mode line and for the firmware version query before an activation.
constexpr int kSysExModeMs = 200;
// Sent after every reconnect to the same module, and again after a failed sync.
const QString kSysExModeOn = QStringLiteral("9995=1");

}  // namespace

// An empty name is accepted. Latin-1 letters such as "ü" (0xFC) pass; a quote, anything below
// 0x20, DEL, or any character above 0xFF fails.
bool IsSendableOwnerName(const QString& name)
{
    for (QChar c : name)
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0xFF)
            return false;
    return true;
}

Activation::Activation(Link& link, UpdateServices& services, QString& dreamApp)
    : link_(link), services_(services), dreamApp_(dreamApp)
{
}

bool Activation::SendSequence(const QStringList& lines, int timeoutMs)
{
    bool all = true;
    for (const QString& line : lines)
        all = Confirmed(line, timeoutMs) && all;
    return all;
}

bool Activation::Accepted(const LinkResult& result, const QString& line)
{
    if (result)
        return true;
    // An error answer with text quotes the module's own words; a timeout, a send failure or a bare
    // error falls back to Describe().
    if (result.outcome == Outcome::module_error && !result.reply.isEmpty())
        services_.AddErrorMessage(QStringLiteral("ERROR: KJ6 responded ") + result.reply);
    else
        services_.AddErrorMessage(QStringLiteral("ERROR: %1 not confirmed: %2").arg(line, result.Describe()));
    return false;
}

bool Activation::Confirmed(const QString& line, int timeoutMs)
{
    return Accepted(link_.Command(line, timeoutMs), line);
}

void Activation::SysExModeOn()
{
    // Refused or unanswered, the module keeps its MIDI mode: the next exchange reports the link.
    link_.Command(kSysExModeOn, kSysExModeMs);
}

t_reconnect Activation::ReconnectSameModule(int serialBefore, int settleMs)
{
    // The ports are found by their full names: a second module whose ports also hold "KJ6" is
    // never taken for this one.
    const bool reopened = link_.ReopenMidiPorts(times.portsBack);
    // The settle pause is only taken when the ports came back. "Trying Sync..." is logged either
    // way.
    if (reopened)
        PumpDelay(settleMs);
    services_.AddMessage(QStringLiteral("Trying Sync..."));
    if (!reopened || !link_.VerifyLink(3))
        return t_reconnect::sync_failed;
    if (serialBefore < 0) {
        link_.LogLine(QStringLiteral("### WARNING: The serial number was not known before the restart, it is not compared."));
        return t_reconnect::same_module;
    }
    // A serial that reads as unknown (negative) never equals a known serialBefore, so it is
    // treated as another module.
    const int serialNow = link_.ReadModuleSerial();
    if (serialNow == serialBefore)
        return t_reconnect::same_module;
    // Nothing more may reach that instrument: no activation, finalizing or preset init.
    services_.AddErrorMessage(
        QStringLiteral("ERROR: Another module answers on MIDI ports \"%1\"/\"%2\" after the restart: serial %3, "
                       "not %4 as before. Update stopped, link closed.")
            .arg(link_.OpenedMidiInput(), link_.OpenedMidiOutput(),
                 serialNow < 0 ? QStringLiteral("unknown") : QString::number(serialNow), QString::number(serialBefore)));
    // Closing the link here keeps the caller's later steps from reaching the other instrument.
    link_.Disconnect();
    return t_reconnect::other_module;
}

bool Activation::RefreshBoardInfo()
{
    BusyScope busy(services_);
    t_BoardInfo& b = link_.BoardInfo;
    // These fields are cleared first, so values from an earlier read do not stay in BoardInfo when
    // this read leaves them unset.
    b.UserName.clear();
    b.FPGAversion = 0;
    b.FPGAserial = 0;
    b.OrganType = 0;
    // SendFinalize checks this flag before it writes UserName back.
    boardRead_ = link_.ReadBoardInfo();
    if (!boardRead_) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Sync failed!"));
        services_.Board().SetFinalizedLampDark();
    } else {
        services_.Board().ShowBoardInfo(b);
        services_.AddMessageOnly(QString());
        for (const QString& line : BoardSummaryLines(b))
            services_.AddMessage(line);
        services_.AddMessageOnly(QString());
    }
    services_.AddMessageOnly(QString());
    return boardRead_;
}

bool Activation::WaitForReboot(int ms)
{
    BusyScope busy(services_);
    services_.Board().SetStatusText(QStringLiteral("Reset/Boot..."));
    // The shown wait adds two seconds to the countdown, for example 18000 ms gives "approx. 20
    // sec.".
    services_.AddMessage(QStringLiteral("Reboot, takes approx. %1 sec.").arg(ms / 1000 + 2));
    bool back = true;
    switch (link_.Kind()) {
    case LinkKind::MidiSysEx: {
        // The serial number is taken while the ports are still open, so ReconnectSameModule has
        // something to compare against.
        const int serialBefore = link_.ModuleSerial();
        link_.CloseMidiPorts();
        services_.AddMessage(QStringLiteral("Closing MIDI port(s)"));
        services_.CountDown(ms, QStringLiteral("Reset/Boot..."));
        switch (ReconnectSameModule(serialBefore, times.settle)) {
        case t_reconnect::same_module:
            SysExModeOn();
            services_.AddMessage(QStringLiteral("Sync OK. Re-opened MIDI port(s)"));
            break;
        case t_reconnect::sync_failed:
            ShowSyncFailure();
            back = false;
            break;
        case t_reconnect::other_module:
            // The link is already closed, so no SysEx mode line is sent.
            return false;
        }
        SysExModeOn();
        break;
    }
    case LinkKind::FtdiSerial:
        // The serial link stays open through the restart; only the countdown is shown.
        services_.CountDown(ms, QStringLiteral("Reset/Boot..."));
        break;
    // Without a link nothing is waited for, and the result is true.
    case LinkKind::None:
        break;
    }
    return back;
}

bool Activation::ActivateUpdates()
{
    BusyScope busy(services_);
    t_UploadRecord& rec = services_.UploadRecord;
    // Cleared on every call, whatever else happens below.
    rec.FpgaUploaded = false;
    bool ok = true;
    if (rec.EepromUploaded) {
        services_.AddMessage(QStringLiteral("Activate new EEPROM content"));
        // A negative checksum means none was recorded, so no activation line is sent.
        if (rec.EepromChecksum < 0) {
            services_.AddErrorMessage(QStringLiteral("ERROR: No EEPROM checksum, EEPROM not activated."));
            ok = false;
        } else {
            ok = Confirmed(QStringLiteral("8501=%1").arg(rec.EepromChecksum), 1000) && ok;
        }
    }
    bool firmwareActivated = false;
    QString firmwareBefore;
    if (rec.FirmwareUploaded) {
        services_.AddMessage(QStringLiteral("Activate new Firmware and Reboot"));
        if (rec.FirmwareChecksum < 0) {
            services_.AddErrorMessage(QStringLiteral("ERROR: No firmware checksum, firmware not activated."));
            ok = false;
        } else {
            // Over MIDI the activation line gets no reply: the versions before and after the
            // restart tell whether the module took the new firmware.
            // Unanswered, the version before is reported as unknown.
            if (const LinkResult r = link_.Query(param::FirmwareVersion, kSysExModeMs))
                firmwareBefore = r.reply.trimmed();
            firmwareActivated = true;
            const QString activation = QStringLiteral("8500=%1").arg(rec.FirmwareChecksum);
            services_.AddMessage(QStringLiteral("KJ6.5 copies FW to controller"));
            if (link_.Kind() == LinkKind::MidiSysEx) {
                // The activation line is wrapped in WEN=1, 1369=3 and WEN=0, and 1369=0 is sent
                // afterwards even when the activation was never sent.
                ok = SendSequence({QStringLiteral("WEN=1"), QStringLiteral("1369=3"), QStringLiteral("WEN=0")}, kShortMs) && ok;
                // Send does not wait for a reply; only a failure to send is reported here.
                if (const LinkResult sent = link_.Send(activation); !sent) {
                    // Never sent, the module does not restart: there is nothing to wait for.
                    services_.AddErrorMessage(QStringLiteral("ERROR: %1 not sent: %2").arg(activation, sent.Describe()));
                    ok = false;
                } else {
                    ok = WaitForReboot(times.afterFirmware) && ok;
                }
                ok = SendSequence({QStringLiteral("WEN=1"), QStringLiteral("1369=0"), QStringLiteral("WEN=0")}, kShortMs) && ok;
            } else {
                // Over the serial link the activation line is confirmed, and the restart is waited
                // for even when it was not.
                ok = Confirmed(activation, 2000) && ok;
                ok = WaitForReboot(times.afterFirmware) && ok;
            }
        }
    }
    services_.AddMessageOnly(QStringLiteral("Done."));
    // When the link is closed, for example after another module answered, RefreshBoardInfo is
    // skipped and boardRead_ keeps its earlier value.
    const bool boardRead = link_.IsConnected() && RefreshBoardInfo();
    if (firmwareActivated) {
        if (boardRead) {
            ReportFirmwareVersions(firmwareBefore);
        } else {
            services_.AddErrorMessage(QStringLiteral("ERROR: Board not read after the firmware activation, "
                                                     "the firmware it runs is not known."));
            ok = false;
        }
    }
    rec.ActivationPending = false;  // ended whatever the module answered
    return ok;
}

void Activation::ReportFirmwareVersions(const QString& before)
{
    const QString after = link_.BoardInfo.FirmwareVersionStr.trimmed();
    // The comparison below uses the raw before value, so a before that is unknown never triggers
    // the warning unless after is empty as well.
    const QString was = before.isEmpty() ? QStringLiteral("unknown") : before;
    services_.AddMessage(QStringLiteral("Firmware before activation: %1, now: %2").arg(was, after));
    // The same version may have been flashed again on purpose: a warning, not a failure.
    if (after == before)
        services_.AddErrorMessage(
            QStringLiteral("WARNING: Firmware version unchanged after the activation: was %1, is %2.").arg(was, after));
}

bool Activation::SendFinalize()
{
    BusyScope busy(services_);
    services_.AddMessage(QStringLiteral("Finalizing..."));
    const QString& owner = link_.BoardInfo.UserName;
    bool ownerWritten = false;
    // When the owner name is left out, ownerWritten stays false and the call returns false, but
    // FIN=1 is still sent.
    if (!boardRead_) {
        // A failed read leaves no owner name: writing it would erase the module's.
        services_.AddErrorMessage(QStringLiteral("ERROR: Board information not read, owner name not written."));
    } else if (!IsSendableOwnerName(owner)) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Owner name holds a quote or control character, not written."));
    } else {
        // A refused WEN=1 shows in the owner line's "write protected" answer.
        link_.Command(QStringLiteral("WEN=1"), kShortMs);
        ownerWritten = Confirmed(QStringLiteral("USR=\"%1\"").arg(owner), 200);
        // A WEN=0 that is not confirmed leaves writing enabled until the module restarts; the
        // finalized flag below does not depend on it.
        link_.Command(QStringLiteral("WEN=0"), kShortMs);
    }
    PumpDelay(200);
    // The finalized flag is sent in every case, with pauses before and after the line.
    const bool finalized = Confirmed(QStringLiteral("FIN=1"), 2000);
    PumpDelay(500);
    return ownerWritten && finalized;
}

bool Activation::StartDreamDfu()
{
    if (!IsDreamDfuTool(dreamApp_)) {
        const QString chosen = services_.Prompter().LocateDreamDfu(
            dreamApp_, QStringLiteral("Please locate DreamDFU.exe Updater Application:"));
        // Cancelling the prompt (an empty choice) keeps the previous path, which is checked again
        // below.
        if (!chosen.isEmpty())
            dreamApp_ = chosen;
    }
    if (!IsDreamDfuTool(dreamApp_)) {
        // Name where it was looked for; an empty path would leave the user nothing to check.
        services_.AddErrorMessage(QStringLiteral("ERROR: %1 not found!")
                                      .arg(dreamApp_.isEmpty() ? QStringLiteral("DreamDFU.exe (no path set)") : dreamApp_));
        return false;
    }
    services_.AddMessageOnly(QString());
    services_.AddMessage(QStringLiteral("Setting DFU mode on KJ6.5"));
    for (const char* line : {"to update DSP Firmware or Soundbank", "with DreamDFU.exe utility.", "",
                             "######### IMPORTANT #########", "Please close DreamDFU Application",
                             "after DSP/DFU update is done.", "##########################", ""})
        services_.AddMessageOnly(QString::fromLatin1(line));
    if (link_.Kind() == LinkKind::FtdiSerial)
        services_.AddMessage(QStringLiteral("Connect KJ6.5 to USB port!"));
    // Without a link the tool runs without DFU mode lines and without any MIDI reopening
    // afterwards.
    if (!link_.IsConnected())
        return RunAndWait(services_, dreamApp_, false);
    const bool wasMidi = link_.Kind() == LinkKind::MidiSysEx;
    const int serialBefore = link_.ModuleSerial();
    // The board info is refreshed first, because the FirmwareVersion check below reads it.
    link_.VerifyLink(3);
    // The tool itself finds out whether the DSP is in update mode; a refusal is reported here.
    if (link_.BoardInfo.FirmwareVersion < 5.5)
        Confirmed(QStringLiteral("UPD5=1"), 200);
    Confirmed(QStringLiteral("UPD9=1"), 200);
    if (link_.Kind() == LinkKind::MidiSysEx)
        link_.Disconnect();
    const bool ran = RunAndWait(services_, dreamApp_, wasMidi);
    if (wasMidi) {
        services_.AddMessageOnly(QStringLiteral("Re-Open MIDI Port(s)..."));
        PumpDelay(times.beforeReopen);
        switch (ReconnectSameModule(serialBefore, kShortMs)) {
        case t_reconnect::same_module:
            break;
        // The result of the tool is still returned after a sync failure; only another module
        // answering makes this return false.
        case t_reconnect::sync_failed:
            ShowSyncFailure();
            break;
        case t_reconnect::other_module:
            return false;
        }
        SysExModeOn();
    }
    return ran;
}

void Activation::ShowSyncFailure()
{
    link_.Disconnect();
    services_.AddMessage(QString());
    services_.AddErrorMessage(QStringLiteral("ERROR: Sync failed. MIDI ports closed."));
    for (const char* line : {"On some PCs (mostly with USB 3.0 ports), it is", "mandatory to disconnect USB Cable from KJ6 device",
                             "after reboot for min. 5 seconds. Power cycle KJ6.5,", "reconnect USB cable and start over."})
        services_.AddMessage(QString::fromLatin1(line));
    // The box waits for the user, then Connect(false) opens the port dialog so the link can be
    // chosen again.
    services_.Prompter().ShowSyncFailureBox(QStringLiteral(
        "WARNING: Sync failed. Disconnect USB Cable from KJ6 device for min. 5 seconds. Power cycle KJ6.5, reconnect "
        "USB cable. Click OK when done."));
    link_.Connect(false);
}

}  // namespace kj65
