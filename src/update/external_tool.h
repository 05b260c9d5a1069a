#pragma once
// The DSP maker's update tool: where it is (a default beside the program, the user's choice kept
// in the settings) and running it until it ends.

#include <QString>

class QSettings;

namespace kj65 {

class UpdateServices;

namespace settings_key {
inline const QString kDreamDfuPath = QStringLiteral("FinalizeDreamDfuPath");
}

// "DreamDFU.exe" in the program's folder (applicationFolder ends with "/").
QString DefaultDreamDfuPath(const QString& applicationFolder);
// The saved path when the settings hold one, else fallback.
QString LoadDreamDfuPath(const QSettings& settings, const QString& fallback);
void SaveDreamDfuPath(QSettings& settings, const QString& path);
// Whether path names a file that can be started. Any name is accepted: only Windows tools end
// in ".exe".
bool IsDreamDfuTool(const QString& path);

// Starts the program and waits until its process ended: with the event loop running (the windows
// stay painted), or with noPump blocked until the process ends. "ERROR starting <file name>!"
// when it cannot be started, "<file name> terminated." when it ended. True only when it ran and
// ended by itself with exit code 0; otherwise an error line says how it ended.
bool RunAndWait(UpdateServices& services, const QString& path, bool noPump);

}  // namespace kj65
