// The update commands: checksums, uploads, scripts, activation, finalizing, restart and the DSP
// update, each one run of the update core.

#include "apps/folder_record.h"
#include "cli/cli_command_runs.h"
#include "cli/cli_update_run.h"
#include "update/external_tool.h"
#include "update/module_holdings.h"
#include "update/script_check.h"
#include "update/script_interpreter.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

namespace kj65::cli {

namespace {

// What "upload KIND" sends.
struct UploadKind {
    const char* name;
    int minIndex;    // the K argument's range; minIndex > maxIndex: no K
    int maxIndex;
    bool folder;     // DIR instead of FILE
    unsigned options;
    bool (*upload)(UploadEngine& engine, const QString& path, int k, bool shadow);
};

const UploadKind kUploadKinds[] = {
    {"firmware", 1, 0, false, kOptActivate, [](UploadEngine& e, const QString& p, int, bool) { return e.UploadFirmware(p); }},
    {"eeprom", 1, 0, false, kOptActivate, [](UploadEngine& e, const QString& p, int, bool) { return e.UploadEeprom(p); }},
    {"fpga", 1, 0, false, kOptShadow, [](UploadEngine& e, const QString& p, int, bool sh) { return e.UploadFpga(p, sh); }},
    {"scan", 1, 0, false, kOptShadow,
     [](UploadEngine& e, const QString& p, int, bool sh) { return e.UploadScanDriver(p, sh); }},
    {"waveset", 0, 7, false, 0, [](UploadEngine& e, const QString& p, int k, bool) { return e.UploadWaveset(p, k); }},
    {"taper", 1, 4, false, 0, [](UploadEngine& e, const QString& p, int k, bool) { return e.UploadTaper(p, k - 1); }},
    {"fir", 1, 0, false, 0, [](UploadEngine& e, const QString& p, int, bool) { return e.UploadFirCoefficients(p); }},
    {"presets", 1, 0, false, 0, [](UploadEngine& e, const QString& p, int, bool) { return e.UploadPresets(p); }},
    {"ccset", 0, 10, false, 0, [](UploadEngine& e, const QString& p, int k, bool) { return e.UploadCcSet(p, k); }},
    // A group's files are found in the folder of the path given; the name after it is not used.
    {"wavesets", 1, 0, true, 0,
     [](UploadEngine& e, const QString& d, int, bool) { return e.UploadAllWavesets(QDir(d).filePath(QStringLiteral("x"))); }},
    {"taperings", 1, 0, true, 0,
     [](UploadEngine& e, const QString& d, int, bool) { return e.UploadAllTaperings(QDir(d).filePath(QStringLiteral("x"))); }},
    {"standard-ccsets", 1, 0, true, 0,
     [](UploadEngine& e, const QString& d, int, bool) { return e.UploadStandardCcSets(QDir(d).filePath(QStringLiteral("x"))); }},
};

const UploadKind* FindKind(const QString& name)
{
    for (const UploadKind& k : kUploadKinds)
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

QString KindNames() { return UploadKindNames().join(QStringLiteral(", ")); }

// What a cancel left behind, after the core's own lines: the module's state where the work
// stopped, in the words of the update window.
void SayCancelled(Session& s, UpdateRun& run)
{
    QStringList holding = run.Services().StoppedHolding();
    if (holding.isEmpty()) {
        const t_transfer_report& last = run.Engine().LastTransfer();
        holding = ModuleHoldings(run.Services().UploadRecord, last.cancelled ? &last : nullptr);
    }
    s.Err() << "kj65: cancelled. What the module holds now:\n";
    for (const QString& line : holding)
        s.Err() << "kj65: - " << line << '\n';
}

// Reads the board information a command depends on (shadow memory, versions, the scan driver's
// file); false, with the reason, when the module did not give it.
bool ReadBoard(Session& s, UpdateRun& run, bool summary)
{
    const bool read = summary ? run.GetActivation().RefreshBoardInfo() : s.GetLink().ReadBoardInfo();
    if (!read)
        s.Err() << "kj65: the board information could not be read; nothing sent\n";
    return read;
}

// Whether the FPGA image and scan driver go through the shadow data flash; false (with the
// reason) when --shadow asks for shadow memory the module does not have.
bool ChooseShadow(Session& s, bool& shadow)
{
    const bool has = s.GetLink().BoardInfo.HasShadowMem;
    switch (s.Options().shadow) {
    case ShadowChoice::on:
        if (!has) {
            s.Err() << "kj65: --shadow: this module has no shadow memory (\"8529?\" answered ERR); nothing sent. "
                       "Give --no-shadow to write the image directly into place.\n";
            return false;
        }
        shadow = true;
        break;
    case ShadowChoice::off:
        shadow = false;
        break;
    case ShadowChoice::automatic:
        shadow = has;
        break;
    }
    return true;
}

// The DSP maker's tool: --tool, else the saved path, else beside the program.
QString DspToolPath(Session& s)
{
    if (!s.Options().toolPath.isEmpty())
        return s.Options().toolPath;
    const QSettings settings(QStringLiteral("Veltrano"), QStringLiteral("KJ65_Editor"));
    return LoadDreamDfuPath(settings, DefaultDreamDfuPath(ProgramFolders().application));
}

// The end of an activation or restart: a link that did not come back, or came back to another
// module (the core closed it then), fails the run.
int AfterRestart(Session& s, UpdateRun& run)
{
    if (run.Prompter().SyncFailed()) {
        s.Err() << "kj65: the module did not answer after its restart\n";
        return kLinkFailed;
    }
    if (!s.GetLink().IsConnected()) {
        s.Err() << "kj65: the link to the module is closed after its restart\n";
        return kLinkFailed;
    }
    return kOk;
}

}  // namespace

int RunChecksum(Session& s, const QStringList& args)
{
    UploadBuffer buffer;
    switch (buffer.Load(args[0])) {
    case t_load_status::ok:
        s.Out() << buffer.Checksum() << '\n';
        return kOk;
    case t_load_status::missing:
        s.Err() << "kj65: cannot read " << args[0] << '\n';
        break;
    case t_load_status::too_large:
        s.Err() << "kj65: " << args[0] << " does not fit the upload buffer (" << UploadBuffer::kSize - UploadBuffer::kBlock
                << " bytes at most)\n";
        break;
    case t_load_status::short_read:
        s.Err() << "kj65: " << args[0] << " could not be read whole\n";
        break;
    }
    return kLinkFailed;
}

int RunUpload(Session& s, const QStringList& args)
{
    const UploadKind* kind = FindKind(args[0]);
    if (!kind)
        return UsageError(s, QStringLiteral("unknown upload kind %1; one of %2").arg(args[0], KindNames()));
    const bool indexed = kind->minIndex <= kind->maxIndex;
    if (args.size() != (indexed ? 3 : 2))
        return UsageError(s, indexed ? QStringLiteral("upload %1 takes K and FILE").arg(args[0])
                                     : QStringLiteral("upload %1 takes one %2").arg(args[0], QLatin1String(kind->folder ? "DIR" : "FILE")));
    int k = 0;
    if (indexed && (!ParseNumber(args[1], k) || k < kind->minIndex || k > kind->maxIndex))
        return UsageError(s, QStringLiteral("not a %1 number %2..%3: %4")
                                 .arg(args[0]).arg(kind->minIndex).arg(kind->maxIndex).arg(args[1]));
    const GlobalOptions& o = s.Options();
    if (o.activate && !(kind->options & kOptActivate))
        return UsageError(s, QStringLiteral("--activate goes with firmware and eeprom"));
    if (o.shadow != ShadowChoice::automatic && !(kind->options & kOptShadow))
        return UsageError(s, QStringLiteral("--shadow and --no-shadow go with fpga and scan"));

    const QString& path = args.last();
    if (kind->folder ? !QFileInfo(path).isDir() : !QFileInfo(path).isFile()) {
        s.Err() << "kj65: " << (kind->folder ? "no folder " : "no file ") << path << '\n';
        return kLinkFailed;
    }
    if (!s.Connect())
        return kLinkFailed;
    UpdateRun run(s);
    bool shadow = false;
    if (!ReadBoard(s, run, false))
        return kLinkFailed;
    if (kind->options & kOptShadow) {
        if (!ChooseShadow(s, shadow))
            return kLinkFailed;
        s.Err() << (shadow ? "kj65: through the shadow data flash: the image is checked before the module copies it into place\n"
                           : "kj65: written directly into place (no shadow data flash)\n");
    }
    if (!kind->upload(run.Engine(), path, k, shadow)) {
        if (run.Cancelled())
            SayCancelled(s, run);
        else if (run.Engine().LastTransfer().blocksPlanned > 0)
            s.Err() << "kj65: the upload failed. " << run.Engine().LastTransfer().Describe() << '\n';
        else
            s.Err() << "kj65: the upload failed before a block was sent\n";
        return kLinkFailed;
    }
    if (o.activate) {
        const bool activated = run.GetActivation().ActivateUpdates();
        if (const int code = AfterRestart(s, run); code != kOk)
            return code;
        if (!activated) {
            run.Services().AddErrorMessage(QStringLiteral("ERROR: Update failed!"));
            return kLinkFailed;
        }
    }
    s.Out() << run.Engine().LastTransfer().checksum << '\n';
    return kOk;
}

int RunRunScript(Session& s, const QStringList& args)
{
    const GlobalOptions& o = s.Options();
    const QString& script = args[0];
    QMap<QString, t_answer> answers;
    if (QString error; !ParseAnswers(o.answers, answers, error))
        return UsageError(s, error);
    if (!QFileInfo(script).isFile()) {
        s.Err() << "kj65: no script " << script << '\n';
        return kLinkFailed;
    }
    if (const QString refusal = ScriptRefusal(script); !refusal.isEmpty()) {
        s.Err() << refusal << '\n';
        return kLinkFailed;
    }
    // The virtual module takes its update files from the demo folder, never from the real ones.
    const QString updates = o.updatesFolder.isEmpty() ? ProgramFolders(o.virtualModule).updates : o.updatesFolder;
    if (!QFileInfo(updates).isDir()) {
        s.Err() << "kj65: no updates folder " << updates << '\n';
        return kLinkFailed;
    }
    if (!s.Connect())
        return kLinkFailed;
    UpdateRun run(s);
    run.Prompter().SetAnswers(answers);
    run.DreamApp() = DspToolPath(s);
    // As the update window's full update: the board as it is before the first script, kept as
    // the saved board information that the CC set steps compare with.
    bool shadow = false;
    if (!ReadBoard(s, run, true) || !ChooseShadow(s, shadow))
        return kLinkFailed;
    Link& link = s.GetLink();
    link.SavedBoardInfo = link.BoardInfo;
    ScriptInterpreter interpreter(link, run.Services(), run.Engine(), run.GetActivation(),
                                  QDir(updates).absolutePath() + QLatin1Char('/'));
    interpreter.SetUseShadow(shadow);
    const bool ok = interpreter.RunScript(script);
    if (const int code = AfterRestart(s, run); code != kOk)
        return code;
    const QStringList& used = run.Prompter().Used();
    if (!used.isEmpty())
        s.Err() << "kj65: answers used: " << used.join(QStringLiteral(", ")) << '\n';
    else if (!run.Prompter().Refused())
        s.Err() << "kj65: no question was asked\n";
    if (run.Prompter().Refused())
        return kLinkFailed;  // the question is on standard error already
    if (run.Cancelled()) {
        SayCancelled(s, run);
        return kLinkFailed;
    }
    // An update script ends with the summary of what was written and what was not.
    const bool updated = interpreter.UpdateStepsRun() > 0;
    if (updated)
        for (const QString& line : UpdateSummaryLines(run.Services().UploadRecord, !ok))
            run.Services().AddMessage(line);
    if (!ok) {
        run.Services().AddErrorMessage(updated ? QStringLiteral("ERROR: Update failed!") : QStringLiteral("ERROR: Script failed!"));
        return kLinkFailed;
    }
    return kOk;
}

int RunFinalize(Session& s, const QStringList&)
{
    if (!s.Connect())
        return kLinkFailed;
    UpdateRun run(s);
    run.GetActivation().RefreshBoardInfo();
    if (!run.GetActivation().SendFinalize()) {
        s.Err() << "kj65: finalizing did not complete: the owner name or the finalized flag was not written\n";
        return kLinkFailed;
    }
    return kOk;
}

int RunReboot(Session& s, const QStringList&)
{
    if (!s.Connect())
        return kLinkFailed;
    UpdateRun run(s);
    Activation& activation = run.GetActivation();
    if (const LinkResult sent = s.GetLink().Send(QStringLiteral("RST=1")); !sent) {
        s.Err() << "kj65: RST=1 not sent: " << sent.Describe() << '\n';
        return kLinkFailed;
    }
    const bool back = activation.WaitForReboot(activation.times.afterReset);
    if (const int code = AfterRestart(s, run); code != kOk || !back)
        return code != kOk ? code : kLinkFailed;
    if (!activation.RefreshBoardInfo()) {
        s.Err() << "kj65: the board information could not be read after the restart\n";
        return kLinkFailed;
    }
    return kOk;
}

int RunDspUpdate(Session& s, const QStringList&)
{
    const QString tool = DspToolPath(s);
    if (!IsDreamDfuTool(tool)) {
        s.Err() << "kj65: the DSP update tool " << tool << " is not there; name it with --tool PATH\n";
        return kLinkFailed;
    }
    if (!s.Connect())
        return kLinkFailed;
    UpdateRun run(s);
    run.DreamApp() = tool;
    // Below firmware 5.5 the DSP is switched by another command: the version must be known.
    if (!ReadBoard(s, run, false))
        return kLinkFailed;
    run.GetActivation().StartDreamDfu();
    if (const int code = AfterRestart(s, run); code != kOk)
        return code;
    return run.ErrorLines() == 0 ? kOk : kLinkFailed;
}

QStringList UploadKindNames()
{
    QStringList names;
    for (const UploadKind& k : kUploadKinds)
        names << QLatin1String(k.name);
    return names;
}

}  // namespace kj65::cli
