// "Backup Voices" and "Restore Voices": the voice script file. Run as a script, each voice block
// selects the voice on its manual, sets its drawbars and stores the manual's values back to the
// same voice number.
#include "panel/panel_backups.h"

#include "common/text_file.h"
#include "link/event_wait.h"
#include "link/link.h"
#include "panel/voice_script.h"
#include "update/script_interpreter.h"
#include "update/update_services.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <functional>

namespace kj65 {

namespace {

constexpr int kSelectMs = 200;
constexpr int kQueryMs = 100;
constexpr int kBusyMs = 1000;
// A reply that misses the short wait (a busy MIDI system) is asked for again; the link drops the
// late answer of the first request, so the value is still this request's own.
constexpr int kTries = 3;

// A value reply: decimal digits and nothing else.
bool IsValueReply(const QString& reply)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
    return digits.match(reply.trimmed()).hasMatch();
}

// The exchange, again while it got no reply or (with replyOk) a reply that is not what was asked
// for: a reply garbled on its way counts as missing.
LinkResult Retried(Link& link, const std::function<LinkResult()>& exchange,
                   const std::function<bool(const QString&)>& replyOk = {})
{
    const auto again = [&](const LinkResult& r) {
        return r.outcome == Outcome::no_reply || (r && replyOk && !replyOk(r.reply));
    };
    LinkResult r = exchange();
    for (int retry = 1; retry < kTries && again(r); ++retry) {
        link.LogLine(QStringLiteral("# INFO: Query Retry #%1%2").arg(retry).arg(r ? QStringLiteral(" (the reply was not a value)") : QString()));
        r = exchange();
    }
    return r;
}

}  // namespace

bool PanelBackups::ReadVoice(int manual, int voice, QStringList& lines, QString& why)
{
    const t_voice_manual& m = VoiceManuals()[manual];
    lines << QStringLiteral("/ %1 Voice #%2").arg(QLatin1String(m.name)).arg(voice);
    const QString select = QStringLiteral("%1=%2").arg(m.select).arg(voice);
    // A select that failed would read the drawbars of another voice.
    if (const LinkResult r = Retried(link_, [&] { return link_.Command(select, kSelectMs); }); !r) {
        why = select + QStringLiteral(": ") + r.Describe();
        return false;
    }
    lines << select;
    for (const t_param_range& range : m.drawbars) {
        for (ParamNumber n = range.first; n < range.first + range.count; ++n) {
            const LinkResult r = Retried(link_, [&] { return link_.Query(n, kQueryMs); }, IsValueReply);
            if (!r || !IsValueReply(r.reply)) {
                why = QStringLiteral("%1?: %2").arg(n).arg(r ? QStringLiteral("not a value: \"%1\"").arg(r.reply) : r.Describe());
                return false;
            }
            lines << QStringLiteral("%1=%2").arg(n).arg(r.reply.trimmed());
        }
    }
    lines << QStringLiteral("%1=%2").arg(m.store).arg(voice);
    return true;
}

bool PanelBackups::BackupVoices(const QString& path)
{
    if (!MayStart(QStringLiteral("Backup Voices")))
        return false;
    BusyScope busy(services_);
    Log(QStringLiteral("# Write Voice(s) to file: ") + QFileInfo(path).absoluteFilePath());
    // Unconfirmed switches show in the voice reads that follow, which stop the backup.
    link_.Command(QStringLiteral("9900=0"), kSelectMs);
    link_.Command(QStringLiteral("WEN=0"), kSelectMs);
    Log(QStringLiteral("# Save Voices 0..15 to INI file \"%1\"").arg(QFileInfo(path).fileName()));

    const int voices = int(VoiceManuals().size()) * kVoicesPerManual;
    ports_->SetProgressMaximum(voices - 1);
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    QStringList lines{QStringLiteral("/ All Voices, Date: ") + locale.toString(now.date(), QLocale::ShortFormat) +
                      QLatin1Char(' ') + locale.toString(now.time(), QLocale::LongFormat)};
    QString why;
    bool ok = true;
    for (int i = 0; i < voices && ok; ++i) {
        ports_->SetPanelBusy(true, kBusyMs);
        ports_->SetProgress(i + 1);
        ok = ReadVoice(i / kVoicesPerManual, i % kVoicesPerManual, lines, why);
        PumpDelay(0);
    }
    if (ok) {
        lines << QStringLiteral("/ ");
        QString error;
        ok = WriteTextLines(path, lines, &error);
        if (!ok)
            why = QStringLiteral("cannot write %1: %2").arg(path, error);
    }
    ports_->SetProgress(0);
    if (ok)
        Log(QStringLiteral("# Done."));
    else
        Log(QStringLiteral("### ERROR: Voice backup failed at %1; no file written").arg(why));
    // Whatever happened, the module is left as the backup found it: every manual on voice 0.
    for (const char* line : {"9900=1", "1269=0", "1270=0", "1271=0"})
        if (const LinkResult r = link_.Command(QLatin1String(line), kSelectMs); !r)
            Log(QStringLiteral("### WARNING: %1 not confirmed, the module may not be as before: %2")
                    .arg(QLatin1String(line), r.Describe()));
    ports_->SetPanelBusy(false, 0);
    return ok;
}

bool PanelBackups::AcceptVoiceScript(const QString& path)
{
    const t_voice_script_check check = CheckVoiceScript(path);
    if (!check.ok)
        Refuse(QStringLiteral("ERROR: \"%1\" is not a voice backup: %2 - nothing sent!").arg(QFileInfo(path).fileName(), check.problem));
    return check.ok;
}

bool PanelBackups::RestoreVoices(const QString& path)
{
    // Only what a voice backup writes is run: the script runner would run any update script.
    return MayStart(QStringLiteral("Restore Voices")) && AcceptVoiceScript(path) && scripts_.RunScript(path);
}

}  // namespace kj65
