// The backup commands and the preset file commands: the panel's backups and the preset mover's
// list and apply, each one run of their core.

#include "apps/folder_record.h"
#include "cli/cli_command_runs.h"
#include "cli/cli_update_run.h"
#include "panel/panel_backups.h"
#include "presets/preset_file.h"
#include "presets/preset_mover.h"
#include "update/script_interpreter.h"

namespace kj65::cli {

namespace {

// The update core for one run, messages on standard error; the backups hold the busy flag
// themselves.
class PresetRun {
public:
    explicit PresetRun(Session& s)
        : run_(s, false),
          scripts_(s.GetLink(), run_.Services(), run_.Engine(), run_.GetActivation(), ProgramFolders().updates),
          backups_(s.GetLink(), run_.Services(), run_.Engine(), scripts_, ProgramFolders().user),
          mover_(s.GetLink(), run_.Services(), ProgramFolders().user)
    {
    }
    PanelBackups& Backups() { return backups_; }
    PresetMover& Mover() { return mover_; }

private:
    UpdateRun run_;
    ScriptInterpreter scripts_;
    PanelBackups backups_;
    PresetMover mover_;
};

// A preset block file into list; false (with the reason) when it cannot be loaded.
bool LoadPresetFile(Session& s, PresetList& list, const QString& path, const char* consequence)
{
    const t_file_result r = LoadListFile(list, path);
    if (!r.ok)
        s.Err() << "kj65: " << r.message.mid(r.message.indexOf(QLatin1String(": ")) + 2) << consequence << '\n';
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

int RunRestorePresets(Session& s, const QStringList& args)
{
    if (!s.Connect())
        return kLinkFailed;
    PresetRun run(s);
    return Outcome(s, run.Backups().RestorePresets(args[0]), "the presets were not restored");
}

int RunPresetsList(Session& s, const QStringList& args)
{
    PresetList list(QStringLiteral("Preset Name (File)"));
    if (!LoadPresetFile(s, list, args[0], ""))
        return kLinkFailed;
    for (int row = 1; row < list.RowCount(); ++row)
        s.Out() << row << '\t' << list.Name(row) << '\n';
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
    run.Mover().List(PresetMover::kModuleList) = file;
    return Outcome(s, run.Mover().ApplyPresetsToModule(), "not every preset was stored");
}

}  // namespace kj65::cli
