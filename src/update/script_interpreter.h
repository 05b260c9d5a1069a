#pragma once
// The updater script interpreter. A script is a text file whose lines are comments ("/..."),
// command lines sent to the module unchanged, or script commands (".<word> [IF <op> <value>]")
// that connect, restart, read the board information, upload a kind of update file when the
// version in the line is newer than or differs from the module's, and activate.

#include <QString>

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

class ScriptInterpreter {
public:
    // Update files are taken from updatesFolder under their fixed names.
    ScriptInterpreter(Link& link, UpdateServices& services, UploadEngine& engine, Activation& activation,
                      const QString& updatesFolder);

    // The update window's "Use Shadow DF" check box.
    void SetUseShadow(bool useShadow) { useShadow_ = useShadow; }

    // Runs a script file to its end or to its first failing script command, then the restart an
    // upload asked for. True when the link verified, the file was found, every script command
    // succeeded and no cancel stopped it.
    bool RunScript(const QString& path);
    // One script command (the line without its full stop); false stops the script.
    bool RunScriptCommand(const QString& text);

private:
    struct t_command;
    struct t_target;
    bool RunUpdateTarget(const t_command& cmd);
    bool ActivationSequence();
    bool PresetTarget();
    bool DspTarget(const t_command& cmd);
    bool Reload();
    QString UpdateFile(const QString& name) const;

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
};

}  // namespace kj65
