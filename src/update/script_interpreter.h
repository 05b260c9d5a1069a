#pragma once
// The updater script interpreter. A script is a text file whose lines are comments ("/..."),
// command lines sent to the module unchanged, or script commands (".<word> [IF <op> <value>]")
// that connect, restart, read the board information, upload a kind of update file when the
// version in the line is newer than or differs from the module's, and activate.
//
// Before a script sends anything, its pre-flight checks every file the script will send (present,
// within its size rule and flash region, no sample file for a real module) and estimates how long
// the update takes; one file that cannot go stops the script with nothing sent.

#include "update/block_map.h"
#include "update/update_ports.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kj65 {

class Activation;
class Link;
class UpdateServices;
class UploadEngine;

enum class t_condition { none, equal, greater, less };

struct t_found_condition {
    t_condition kind = t_condition::none;
    int position = 0;  // 1-based position of the operator, 0 when there is none
};

// The condition of an upper-cased script command: none without "IF"; otherwise the first "=",
// else the first ">", else the first "<" anywhere in the text.
t_found_condition FindCondition(const QString& text);

// The questions script steps ask, by key.
namespace script_question {
inline constexpr t_question kLoadPresets{
    "load-presets",
    "A new Preset file is available. Do you want to load it?WARNING: This will overwrite all old Preset settings!"};
inline constexpr t_question kInitPresets{
    "init-presets",
    "Preset structure has changed. Do you want to initialize Preset memory? WARNING: This will overwrite all old "
    "Preset settings!"};
inline constexpr t_question kAll[] = {kLoadPresets, kInitPresets};
}  // namespace script_question

// One file a script will send.
struct t_planned_file {
    QString path;
    t_update_file kind;
    qint64 size = 0;
};

// What scripts will send, found before they run.
struct t_update_plan {
    QList<t_planned_file> files;
    QStringList problems;  // one error line per file that cannot be sent, naming it
    qint64 Bytes() const;
};

class ScriptInterpreter {
public:
    // Update files are taken from updatesFolder under their fixed names.
    ScriptInterpreter(Link& link, UpdateServices& services, UploadEngine& engine, Activation& activation,
                      const QString& updatesFolder);

    // The update window's "Use Shadow DF" check box.
    void SetUseShadow(bool useShadow) { useShadow_ = useShadow; }
    // Whether RunScript checks its own files first; off when the caller ran Preflight over all the
    // scripts of an update.
    void SetPreflight(bool on) { preflight_ = on; }

    // The files the scripts will send with the board information as it is now (an update step
    // whose condition says the module is up to date sends none), each checked.
    t_update_plan Plan(const QStringList& scripts);
    // Plan, written as lines: the problems and "nothing sent", or the files' count, size and the
    // update's estimated time. False when a file cannot be sent; else plannedBytes (when given)
    // holds the bytes the update will send, for its time left.
    bool Preflight(const QStringList& scripts, qint64* plannedBytes = nullptr);

    // Runs a script file to its end or to its first failing script command, then the restart an
    // upload asked for. True when the link verified, the file was found, every script command
    // and every update step succeeded and no cancel stopped it. An update step that fails where
    // the script goes on (wavesets, taperings, FIR table, presets, CC sets, DSP) still makes the
    // result false and adds its line to UploadRecord.NotUpdated.
    bool RunScript(const QString& path);
    // One script command (the line without its full stop); false stops the script.
    bool RunScriptCommand(const QString& text);
    // Update steps (".UPDATE ...") run since the interpreter was made.
    int UpdateStepsRun() const { return updateSteps_; }

private:
    struct t_command;
    struct t_target;
    enum class t_decision { upload, skip, bad };

    static t_command ParseCommand(const QString& text);
    static const t_target* FindTarget(const QString& word);
    // Whether the target uploads under the condition; bad with error when the condition cannot
    // be read.
    t_decision Decide(const t_target& target, const t_command& cmd, QString& error) const;
    bool RunUpdateTarget(const t_command& cmd);
    // The failed step's line in UploadRecord.NotUpdated: what of its files was written and what not.
    void NoteNotUpdated(const t_target& target, qsizetype writtenBefore, const QString& why = {});
    bool ActivationSequence();
    bool PresetTarget(const t_target& target);
    bool DspTarget(const t_command& cmd);
    bool Reload();
    QString UpdateFile(const QString& name) const;

    // The files of each target.
    QList<t_planned_file> FirmwareFiles() const;
    QList<t_planned_file> EepromFiles() const;
    QList<t_planned_file> FpgaFiles() const;
    QList<t_planned_file> WavesetFiles() const;
    QList<t_planned_file> FirFiles() const;
    QList<t_planned_file> TaperFiles() const;
    QList<t_planned_file> ScanFiles() const;
    QList<t_planned_file> PresetFiles() const;
    QList<t_planned_file> CustomCcFiles() const;
    QList<t_planned_file> StandardCcFiles() const;
    QList<t_planned_file> Files(const QString& pattern, int first, int last, t_update_file kind) const;

    // Uploads of the targets.
    bool UploadFirmwareFile();
    bool UploadEepromFile();
    bool UploadFpgaFile();
    bool UploadWavesets();
    bool UploadFir();
    bool UploadTaperings();
    bool UploadScanDriverFile();
    bool UploadCustomCcSets();
    bool UploadStandardCcSets();

    Link& link_;
    UpdateServices& services_;
    UploadEngine& engine_;
    Activation& activation_;
    QString updates_;
    bool useShadow_ = false;
    bool preflight_ = true;
    int updateSteps_ = 0;
};

}  // namespace kj65
