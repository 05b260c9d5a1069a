// Which module answers: the verify after a connect, its serial number and the board information.

#include "link/link.h"

#include "link/event_wait.h"
#include "link/link_queries.h"
#include "link/reply_parse.h"

namespace kj65 {

using link_queries::kModuleMarker;
using link_queries::kShortTimeout;
using link_queries::kReplyTimeout;
using link_queries::QueryText;

// Asks for the serial-number parameter with the short time-out and returns ReplyInt of the reply.
// Any outcome other than ok gives -1 without parsing anything.
int Link::ReadModuleSerial()
{
    const LinkResult r = Query(param::SerialNumber, kShortTimeout);
    return r ? ReplyInt(r.reply) : -1;
}

// With no transport open there is nothing to verify, so this returns false.
bool Link::VerifyLink(int retries)
{
    switch (Kind()) {
    case LinkKind::FtdiSerial:
        return VerifyFtdi(retries);
    case LinkKind::MidiSysEx:
        return VerifyMidi(retries);
    case LinkKind::None:
        break;
    }
    return false;
}

bool Link::VerifyFtdi(int retries)
{
    // `synced` keeps the result of the latest sync only. There are retries+1 tries, so
    // VerifyLink(3) makes four.
    bool synced = false;
    for (int r = 0; r <= retries; ++r) {
        synced = ftdi_->FtdiSync();
        // Success needs both a prompt after the sync and a firmware reply that contains the module
        // marker "KJ6".
        if (synced && Command(QueryText(param::FirmwareVersion), kReplyTimeout).reply.contains(kModuleMarker))
            return true;
        if (r > 0)
            LogLine(QStringLiteral("# Communication verify, retry #%1").arg(r));
    }
    // This is reached only after every try missed the marker. The call still returns `synced`, so
    // a module that syncs but never names itself counts as verified here.
    const QString magic = Command(QueryText(param::EepromMagic), kReplyTimeout).reply;
    // The magic is read even when the sync failed, but the flag is set only after a successful
    // sync.
    if (synced && ReplyInt(magic) != param::EepromMagicValue)
        ctx_.state.EepromMagicInvalid = true;
    return synced;
}

bool Link::VerifyMidi(int retries)
{
    for (int r = 0; r <= retries; ++r) {
        midi_->MidiAwaitAnswer(kShortTimeout, false);  // lets a late frame of an earlier exchange pass
        const bool found = Command(QueryText(param::FirmwareVersion), kReplyTimeout).reply.contains(kModuleMarker);
        PumpDelay(kShortTimeout);
        // The magic is read on every try, also when the marker was not found, but it is judged
        // only when the marker was.
        const QString magic = Command(QueryText(param::EepromMagic), kReplyTimeout).reply;
        if (found) {
            if (ReplyInt(magic) != param::EepromMagicValue) {
                LogLine(QStringLiteral("# WARNING: EEPROM magic flag invalid."));
                ctx_.state.EepromMagicInvalid = true;
            }
            return true;
        }
        // The pause grows with the retry count. For retries = 3 it is 3 * 50 + 200 = 350 ms after
        // each failed try.
        PumpDelay(retries * 50 + 200);
        if (r > 0)
            LogLine(QStringLiteral("# Communication verify, retry #%1").arg(r));
    }
    return false;
}

namespace {

// One field of the board information: its query and what the user calls it in a message.
struct BoardField {
    ParamNumber n;
    const char* name;
};

}  // namespace

// Resets the names and version fields listed below, so a failed read does not leave the previous
// module's values behind. SystemInits and the DSP fields are only overwritten further down.
bool Link::ReadBoardInfo()
{
    t_BoardInfo& b = BoardInfo;
    LogLine(QStringLiteral("# Get KJ6.5 Board Info"));
    b.UserName.clear();
    b.FPGAversion = 0;
    b.FPGAserial = 0;
    b.ScanVersion = 0;
    b.DSPversion = 0;
    b.PresetStructure = 0;
    b.FirmwareVersionStr.clear();
    b.FPGAversionStr.clear();
    b.ScanVersionStr.clear();
    b.ScanFile.clear();
    b.PresetName.clear();

    // Up to four tries, as traced in VerifyFtdi and VerifyMidi.
    if (!VerifyLink(3))
        return false;

    bool identified = false;
    // Up to four rounds. A round counts only when the owner reply contains "OWNER" and the
    // firmware reply contains the marker. Each miss waits one reply time-out.
    for (int attempt = 0; attempt < 4 && !identified; ++attempt) {
        b.FirmwareVersionStr = Command(QueryText(param::FirmwareVersion), kReplyTimeout).reply;
        b.UserName = Command(QueryText(param::OwnerName), kReplyTimeout).reply;
        identified = b.UserName.contains(QLatin1String("OWNER")) && b.FirmwareVersionStr.contains(kModuleMarker);
        if (!identified)
            PumpDelay(kReplyTimeout);
    }
    if (!identified)
        return false;

    // Every field is asked for; the ones without a usable answer are named together at the end.
    QStringList unanswered;
    // Returns the reply whatever the outcome, so it is empty when nothing came. With errIsAnswer
    // set, a module error counts as an answer and is not listed.
    auto ask = [&](BoardField f, int timeoutMs, bool errIsAnswer = false) {
        const LinkResult r = Command(QueryText(f.n), timeoutMs);
        if (!r.Ok() && !(errIsAnswer && r.outcome == Outcome::module_error))
            unanswered << QStringLiteral("%1 (%2?: %3)")
                              .arg(QLatin1String(f.name))
                              .arg(f.n)
                              .arg(r.outcome == Outcome::module_error ? r.Describe() : OutcomeText(r.outcome));
        return r.reply;
    };
    auto askInt = [&](BoardField f) {
        const QString reply = ask(f, kShortTimeout);
        const int value = ReplyInt(reply);
        // A -1 with non-empty text means the reply did not parse. An empty reply is left to the
        // check in `ask`.
        if (value == -1 && !reply.isEmpty())
            unanswered << QStringLiteral("%1 (%2?: not a number: %3)").arg(QLatin1String(f.name)).arg(f.n).arg(reply);
        return value;
    };
    // Section titles reach the log only while the debug switch is on.
    auto section = [this](const char* title) {
        if (Debug())
            LogLine(QString::fromLatin1(title));
    };

    section("# Get System Inits:");
    // The inits are read from consecutive parameters starting at 1496, one for each element of the
    // array.
    for (int i = 0; i < int(b.SystemInits.size()); ++i)
        b.SystemInits[size_t(i)] = askInt({param::SystemInitsFirst + i, "system init"});
    section("# Get Firmware Version:");
    b.FirmwareVersion = ReplyFloat(ask({param::FirmwareVersion, "firmware version"}, kShortTimeout));
    section("# Get FPGA Version:");
    b.FPGAversion = askInt({param::FpgaVersion, "FPGA version"});
    // Eight upper-case hex digits. For example, 0x1A2B gives "00001A2B", and -1 becomes "FFFFFFFF"
    // through the unsigned cast.
    b.FPGAversionStr = QString::number(static_cast<quint32>(b.FPGAversion), 16).toUpper().rightJustified(8, '0');
    section("# Get Serial Number:");
    b.FPGAserial = askInt({param::SerialNumber, "serial number"});
    // Keeps the serial number read here for the link itself.
    moduleSerial_ = b.FPGAserial;
    section("# Get Shadow Available:");
    // A module without shadow memory says so with "ERR": that is its answer.
    b.HasShadowMem = !ask({param::ShadowMemory, "shadow memory"}, kShortTimeout, true).contains(QLatin1String("ERR"));
    section("# Get Scan Driver Info:");
    const int scanType = askInt({param::ScanTypeRaw, "scan driver type"});
    const int scanVersion = askInt({param::ScanVersionRaw, "scan driver version"});
    b.ScanVersionStr = HexByteText(scanType) + QLatin1Char('.') + HexByteText(scanVersion);
    b.PresetStructure = askInt({param::PresetStructure, "preset structure"});
    section("# Get User Name:");
    b.UserName = BracketText(ask({param::OwnerName, "owner name"}, kShortTimeout), 7);
    section("# Get Finalized Flag:");
    b.IsFinalized = askInt({param::Finalized, "finalized flag"}) > 0;
    section("# Get DSP Info:");
    const int dsp = askInt({param::DspVersion, "DSP version"});
    // The high part is dsp >> 8, and the low part keeps only bits 0..6. For example, 0x0392 gives
    // 3 and 0x12.
    b.DSPversionStr = HexByteText(dsp >> 8) + QLatin1Char('.') + HexByteText(dsp & 0x7F);
    b.DSPversion = ReplyFloat(b.DSPversionStr);

    ApplyScanDriverTable(b, askInt({param::OrganType, "organ type"}));
    b.PresetName = BracketText(ask({param::PresetName, "preset name"}, kReplyTimeout), 0);
    // True only when every field answered. Otherwise a single error line names all the fields that
    // did not.
    if (unanswered.isEmpty())
        return true;
    LogLine(QStringLiteral("### ERROR: Board information incomplete, no valid answer for: ") +
            unanswered.join(QStringLiteral(", ")));
    return false;
}

}  // namespace kj65
