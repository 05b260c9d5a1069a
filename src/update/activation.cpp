#include "update/activation.h"

#include "link/event_wait.h"
#include "link/link.h"
#include "update/external_tool.h"
#include "update/update_services.h"

#include <QFileInfo>

namespace kj65 {

namespace {

constexpr int kShortMs = 100;
constexpr int kSysExModeMs = 200;
const QString kSysExModeOn = QStringLiteral("9995=1");

}  // namespace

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

void Activation::SendSequence(const QStringList& lines, int timeoutMs)
{
    for (const QString& line : lines)
        link_.SendCommand(line, timeoutMs);
}

void Activation::Responded(const QString& reply)
{
    if (reply.contains(QLatin1String("ERR")))
        services_.AddErrorMessage(QStringLiteral("ERROR: KJ6 responded ") + reply);
}

bool Activation::RefreshBoardInfo()
{
    BusyScope busy(services_);
    t_BoardInfo& b = link_.BoardInfo;
    b.UserName.clear();
    b.FPGAversion = 0;
    b.FPGAserial = 0;
    b.OrganType = 0;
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
    services_.AddMessage(QStringLiteral("Reboot, takes approx. %1 sec.").arg(ms / 1000 + 2));
    switch (link_.Kind()) {
    case LinkKind::MidiSysEx:
        // The module's USB device goes away while it restarts; the ports are opened again by
        // the module's port names, which need not come back in the same order.
        link_.Midi()->MidiClose();
        services_.AddMessage(QStringLiteral("Closing MIDI port(s)"));
        services_.CountDown(ms, QStringLiteral("Reset/Boot..."));
        link_.Connect(true);
        PumpDelay(times.settle);
        services_.AddMessage(QStringLiteral("Trying Sync..."));
        if (link_.VerifyLink(3)) {
            link_.SendCommand(kSysExModeOn, kSysExModeMs);
            services_.AddMessage(QStringLiteral("Sync OK. Re-opened MIDI port(s)"));
        } else {
            ShowSyncFailure();
        }
        link_.SendCommand(kSysExModeOn, kSysExModeMs);
        break;
    case LinkKind::FtdiSerial:
        services_.CountDown(ms, QStringLiteral("Reset/Boot..."));
        break;
    case LinkKind::None:
        break;
    }
    return true;
}

bool Activation::ActivateUpdates()
{
    BusyScope busy(services_);
    t_UploadRecord& rec = services_.UploadRecord;
    rec.FpgaUploaded = false;
    if (rec.EepromUploaded) {
        services_.AddMessage(QStringLiteral("Activate new EEPROM content"));
        if (rec.EepromChecksum < 0) {
            services_.AddErrorMessage(QStringLiteral("ERROR: No EEPROM checksum, EEPROM not activated."));
        } else {
            QString reply;
            link_.SendCommand(QStringLiteral("8501=%1").arg(rec.EepromChecksum), 1000, reply);
            Responded(reply);
        }
    }
    if (rec.FirmwareUploaded) {
        services_.AddMessage(QStringLiteral("Activate new Firmware and Reboot"));
        if (rec.FirmwareChecksum < 0) {
            services_.AddErrorMessage(QStringLiteral("ERROR: No firmware checksum, firmware not activated."));
        } else {
            const QString activation = QStringLiteral("8500=%1").arg(rec.FirmwareChecksum);
            services_.AddMessage(QStringLiteral("KJ6.5 copies FW to controller"));
            if (link_.Kind() == LinkKind::MidiSysEx) {
                SendSequence({QStringLiteral("WEN=1"), QStringLiteral("1369=3"), QStringLiteral("WEN=0")}, kShortMs);
                link_.SendLine(activation);
                WaitForReboot(times.afterFirmware);
                SendSequence({QStringLiteral("WEN=1"), QStringLiteral("1369=0"), QStringLiteral("WEN=0")}, kShortMs);
            } else {
                QString reply;
                link_.SendCommand(activation, 2000, reply);
                Responded(reply);
                WaitForReboot(times.afterFirmware);
            }
        }
    }
    services_.AddMessageOnly(QStringLiteral("Done."));
    if (link_.IsConnected())
        RefreshBoardInfo();
    rec.ActivationPending = false;
    return true;
}

bool Activation::SendFinalize()
{
    BusyScope busy(services_);
    services_.AddMessage(QStringLiteral("Finalizing..."));
    const QString& owner = link_.BoardInfo.UserName;
    bool ownerWritten = false;
    if (!boardRead_) {
        // A failed read leaves no owner name: writing it would erase the module's.
        services_.AddErrorMessage(QStringLiteral("ERROR: Board information not read, owner name not written."));
    } else if (!IsSendableOwnerName(owner)) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Owner name holds a quote or control character, not written."));
    } else {
        link_.SendCommand(QStringLiteral("WEN=1"), kShortMs);
        ownerWritten = link_.SendCommand(QStringLiteral("USR=\"%1\"").arg(owner), 200);
        link_.SendCommand(QStringLiteral("WEN=0"), kShortMs);
    }
    PumpDelay(200);
    link_.SendCommand(QStringLiteral("FIN=1"), 2000);
    PumpDelay(500);
    return ownerWritten;
}

bool Activation::StartDreamDfu()
{
    if (!IsDreamDfuTool(dreamApp_)) {
        const QString chosen = services_.Prompter().LocateDreamDfu(
            dreamApp_, QStringLiteral("Please locate DreamDFU.exe Updater Application:"));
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
    if (!link_.IsConnected())
        return RunAndWait(services_, dreamApp_, false);
    const bool wasMidi = link_.Kind() == LinkKind::MidiSysEx;
    link_.VerifyLink(3);
    if (link_.BoardInfo.FirmwareVersion < 5.5)
        link_.SendCommand(QStringLiteral("UPD5=1"), 200);
    link_.SendCommand(QStringLiteral("UPD9=1"), 200);
    if (link_.Kind() == LinkKind::MidiSysEx)
        link_.Disconnect();
    const bool ran = RunAndWait(services_, dreamApp_, wasMidi);
    if (wasMidi) {
        services_.AddMessageOnly(QStringLiteral("Re-Open MIDI Port(s)..."));
        PumpDelay(times.beforeReopen);
        link_.Connect(true);
        PumpDelay(kShortMs);
        if (!link_.VerifyLink(3))
            ShowSyncFailure();
        link_.SendCommand(kSysExModeOn, kSysExModeMs);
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
    services_.Prompter().ShowSyncFailureBox(QStringLiteral(
        "WARNING: Sync failed. Disconnect USB Cable from KJ6 device for min. 5 seconds. Power cycle KJ6.5, reconnect "
        "USB cable. Click OK when done."));
    link_.Connect(false);
}

}  // namespace kj65
