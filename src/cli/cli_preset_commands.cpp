// The backup commands and the preset file commands: the panel's backups and the preset mover's
// list and apply, each one run of their core.

#include "apps/folder_record.h"
#include "cli/cli_command_runs.h"
#include "cli/cli_update_run.h"
#include "panel/panel_backups.h"
#include "presetformat/preset_block_file.h"
#include "presets/preset_file.h"
#include "presets/preset_mover.h"
#include "update/script_interpreter.h"

namespace kj65::cli {

namespace {

// The restore's question: the presets on standard output, one row each, and the answer --yes
// gives; without it nothing is restored.
class AnswerPorts : public BackupPorts {
public:
    explicit AnswerPorts(Session& s) : s_(s) {}
    bool ConfirmRestore(const QString& question, const QStringList& presets) override
    {
        for (const QString& line : presets)
            s_.Out() << line << '\n';
        s_.Out().flush();
        if (s_.Options().answer == Answer::yes) {
            s_.Err() << "kj65: " << question << " -- yes (--yes)\n";
            return true;
        }
        s_.Err() << "kj65: " << question << "\nkj65: not restored; give --yes to overwrite the presets listed\n";
        return false;
    }

private:
    Session& s_;
};

// The update core for one run, messages on standard error; the backups hold the busy flag
// themselves.
class PresetRun {
public:
    explicit PresetRun(Session& s)
        : run_(s, false),
          ports_(s),
          scripts_(s.GetLink(), run_.Services(), run_.Engine(), run_.GetActivation(), ProgramFolders().updates),
          backups_(s.GetLink(), run_.Services(), run_.Engine(), scripts_, ProgramFolders().user),
          mover_(s.GetLink(), run_.Services(), ProgramFolders().user)
    {
        backups_.SetPorts(&ports_);
    }
    PanelBackups& Backups() { return backups_; }
    PresetMover& Mover() { return mover_; }
    UploadEngine& Engine() { return run_.Engine(); }

private:
    UpdateRun run_;
    AnswerPorts ports_;
    ScriptInterpreter scripts_;
    PanelBackups backups_;
    PresetMover mover_;
};

// A preset block file into list; false (with the reason) when it cannot be loaded.
bool LoadPresetFile(Session& s, PresetList& list, const QString& path, const char* consequence)
{
    const t_file_result r = LoadListFile(list, path);
    if (!r.ok)
        s.Err() << "kj65: " << r.Problem() << consequence << '\n';
    return r.ok;
}

int Outcome(Session& s, bool ok, const char* failure)
{
    if (ok)
        return kOk;
    s.Err() << "kj65: " << failure << '\n';
    return kLinkFailed;
}

}  // namespace

int RunBackupVoices(Session& s, const QStringList&)
{
    if (!s.Connect())
        return kLinkFailed;
    PresetRun run(s);
    return Outcome(s, run.Backups().BackupVoices(s.Options().outputFile), "the voice backup failed; no file was written");
}

int RunBackupPresets(Session& s, const QStringList&)
{
    int last = preset::kMaxLastPreset;
    const QString& text = s.Options().lastPreset;
    if (!text.isEmpty() && (!ParseNumber(text, last) || last < 1 || last > preset::kMaxLastPreset))
        return UsageError(s, QStringLiteral("not a preset number 1..99: %1").arg(text));
    if (!s.Connect())
        return kLinkFailed;
    PresetRun run(s);
    return Outcome(s, run.Backups().BackupPresets(s.Options().outputFile, last),
                   "the preset backup failed; no file was written");
}

int RunRestoreVoices(Session& s, const QStringList& args)
{
    PresetRun run(s);
    // Checked before connecting: a file that is not a voice backup sends nothing at all.
    if (!run.Backups().AcceptVoiceScript(args[0]))
        return kLinkFailed;
    if (!s.Connect())
        return kLinkFailed;
    return Outcome(s, run.Backups().RestoreVoices(args[0]), "the voices were not restored");
}

int RunRestorePresets(Session& s, const QStringList& args)
{
    PresetRun run(s);
    // The file, its list and the answer before connecting: a refused file sends nothing at all.
    if (!run.Backups().AcceptPresetFile(args[0]))
        return kLinkFailed;
    if (!s.Connect())
        return kLinkFailed;
    return Outcome(s, run.Engine().UploadPresets(args[0]), "the presets were not restored");
}

int RunPresetsList(Session& s, const QStringList& args)
{
    PresetList list(QStringLiteral("Preset Name (File)"));
    if (!LoadPresetFile(s, list, args[0], ""))
        return kLinkFailed;
    // A name's control characters are shown, never sent to the terminal.
    for (int row = 1; row < list.RowCount(); ++row)
        s.Out() << row << '\t' << preset::EscapedName(list.Name(row)) << '\n';
    return kOk;
}

int RunPresetsApply(Session& s, const QStringList& args)
{
    PresetList file(QStringLiteral("Preset Name (File)"));
    if (!LoadPresetFile(s, file, args[0], "; nothing sent"))
        return kLinkFailed;
    if (!s.Connect())
        return kLinkFailed;
    PresetRun run(s);
    PresetMover& mover = run.Mover();
    mover.List(PresetMover::kModuleList) = file;
    const bool ok = mover.ApplyPresetsToModule();
    using Applied = PresetMover::t_apply_outcome;
    int counts[3] = {0, 0, 0};
    for (const PresetMover::t_apply_row& r : mover.LastApply()) {
        ++counts[int(r.outcome)];
        const char* word = r.outcome == Applied::stored ? "stored" : r.outcome == Applied::failed ? "failed" : "skipped";
        s.Out() << r.row << '\t' << preset::EscapedName(r.name) << '\t' << word;
        if (!r.reason.isEmpty())
            s.Out() << ": " << r.reason;
        s.Out() << '\n';
    }
    s.Out() << counts[int(Applied::stored)] << " stored, " << counts[int(Applied::failed)] << " failed, "
            << counts[int(Applied::skipped)] << " skipped\n";
    return ok ? kOk : Outcome(s, false, "not every preset was stored");
}

}  // namespace kj65::cli
