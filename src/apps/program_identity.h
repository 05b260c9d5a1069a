#pragma once
// The three programs built from this code base: their names, versions, desktop ids and the
// windows each creates at start, in creation order (the first is the main window).

#include <QString>
#include <QStringList>

namespace kj65 {

enum class ProgramKind { Editor, Panel, Updater };

struct ProgramIdentity {
    QString name;       // executable and application name, "KJ65_Editor"
    QString version;    // "5.625"
    QString desktopId;  // reverse-DNS id of the .desktop file
    QString summary;    // one line for --help
    QStringList windows;  // object names of the windows, in creation order
};

const ProgramIdentity& Identity(ProgramKind kind);

// Where every program keeps its settings, the same for all three.
inline constexpr char kSettingsOrganization[] = "Veltrano";
inline constexpr char kSettingsApplication[] = "KJ65_Editor";

}  // namespace kj65
