#pragma once
// The four backup buttons of the panel's "Presets" page as core operations: the voice script file
// of the 48 drawbar voices and the preset block file of presets 0..N, and their restores through
// the script runner and the preset upload. A backup either saves exactly what the module holds or
// says it failed and leaves no file under the chosen name (a file it was to replace stays as it
// was). While one runs, or any other long operation holds the busy flag, none of them starts.

#include "panel/backup_ports.h"

#include <QString>
#include <QStringList>

namespace kj65 {

class Link;
class ScriptInterpreter;
class UpdateServices;
class UploadEngine;

class PanelBackups {
public:
    // Lines of a voice script: the date line, 3 x 16 voices, the closing "/ ".
    static constexpr int kVoiceScriptLines = 786;
    static constexpr int kVoicesPerManual = 16;

    PanelBackups(Link& link, UpdateServices& services, UploadEngine& engine, ScriptInterpreter& scripts,
                 const QString& userFolder);

    void SetPorts(BackupPorts* ports) { ports_ = ports ? ports : &noPorts_; }

    // ---- The operations (no dialogs) ------------------------------------------------------
    // Reads every voice and writes the voice script to path. Every manual is left on voice 0.
    bool BackupVoices(const QString& path);
    // Reads presets 0..last (last within 1..99) and writes them as a preset block file to path.
    bool BackupPresets(const QString& path, int last);
    // Runs a voice script; anything but a voice backup (CheckVoiceScript) is refused with the
    // first offending line and nothing sent.
    bool RestoreVoices(const QString& path);
    // Uploads a preset block file of 1..128 blocks into presets 0.. after the ports confirmed the
    // list of its presets; a file that is not one (ReadPresetBlockFile: cut inside a block, a
    // stray byte in a filler, longer than the presets' blocks) is refused with nothing sent.
    bool RestorePresets(const QString& path);

    // The checks a restore runs before it sends anything, each with its message when it refuses:
    // the file is a voice backup; the file is a preset backup and the ports confirmed its list.
    bool AcceptVoiceScript(const QString& path);
    bool AcceptPresetFile(const QString& path);

    // ---- The buttons: dialogs and questions, then the operation ---------------------------
    bool BtnSaveVoicesClick();
    bool BtnRestoreVoicesClick();
    // lastPresetText: the text of the panel's "Presets 0 to" box.
    bool BtnSavePresetsClick(const QString& lastPresetText);
    bool BtnRestorePresetsClick();

private:
    bool MayStart(const QString& what);
    // The chosen path to write to, after "File exists. Replace?"; empty when the user stopped.
    QString ChooseTarget(const t_backup_file_choice& choice);
    // Reads one voice's lines into lines; false with the reason in why.
    bool ReadVoice(int manual, int voice, QStringList& lines, QString& why);
    void Log(const QString& line);
    // A file a restore will not send: the message line and the error box.
    void Refuse(const QString& message);

    Link& link_;
    UpdateServices& services_;
    UploadEngine& engine_;
    ScriptInterpreter& scripts_;
    QString userFolder_;
    QString restorePresetFolder_;  // the preset restore dialog keeps the folder of its last use
    BackupPorts noPorts_;
    BackupPorts* ports_ = &noPorts_;
};

}  // namespace kj65
