// "Backup Voices" and "Restore Voices": the voice script file. Run as a script, each voice block
// selects the voice on its manual, sets its drawbars and stores the manual's values back to the
// same voice number.
#include "panel/panel_backups.h"

#include "common/text_file.h"
#include "link/event_wait.h"
#include "link/link.h"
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

struct ParamRange {
    ParamNumber first;
    int count;
};

// The manuals in the order of the file: their select and store commands and drawbars.
struct Manual {
    const char* name;
    ParamNumber select;
    ParamNumber store;
    QList<ParamRange> drawbars;
};
const Manual kManuals[] = {
    {"Upper", 1269, 901, {{1000, 12}}},
    {"Lower", 1270, 902, {{1016, 12}}},
    {"Pedal", 1271, 903, {{1032, 12}, {1072, 4}}},  // 16' .. mixtures, then the B3/H100 drawbars
};

// A value reply: decimal digits and nothing else.
bool IsValueReply(const QString& reply)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
    return digits.match(reply.trimmed()).hasMatch();
}

// The exchange, again while it got no reply.
LinkResult Retried(Link& link, const std::function<LinkResult()>& exchange)
{
    LinkResult r = exchange();
    for (int retry = 1; retry < kTries && r.outcome == Outcome::no_reply; ++retry) {
        link.LogLine(QStringLiteral("# INFO: Query Retry #%1").arg(retry));
        r = exchange();
    }
    return r;
}

}  // namespace

bool PanelBackups::ReadVoice(int manual, int voice, QStringList& lines, QString& why)
{
    const Manual& m = kManuals[manual];
    lines << QStringLiteral("/ %1 Voice #%2").arg(QLatin1String(m.name)).arg(voice);
    const QString select = QStringLiteral("%1=%2").arg(m.select).arg(voice);
    // A select that failed would read the drawbars of another voice.
    if (const LinkResult r = Retried(link_, [&] { return link_.Command(select, kSelectMs); }); !r) {
        why = select + QStringLiteral(": ") + r.Describe();
        return false;
    }
    lines << select;
    for (const ParamRange& range : m.drawbars) {
        for (ParamNumber n = range.first; n < range.first + range.count; ++n) {
            const LinkResult r = Retried(link_, [&] { return link_.Query(n, kQueryMs); });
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
    link_.SendCommand(QStringLiteral("9900=0"), kSelectMs);
    link_.SendCommand(QStringLiteral("WEN=0"), kSelectMs);
    Log(QStringLiteral("# Save Voices 0..15 to INI file \"%1\"").arg(QFileInfo(path).fileName()));

    const int voices = int(std::size(kManuals)) * kVoicesPerManual;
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
        link_.SendCommand(QLatin1String(line), kSelectMs);
    ports_->SetPanelBusy(false, 0);
    return ok;
}

bool PanelBackups::RestoreVoices(const QString& path)
{
    if (!MayStart(QStringLiteral("Restore Voices")))
        return false;
    return scripts_.RunScript(path);
}

}  // namespace kj65
