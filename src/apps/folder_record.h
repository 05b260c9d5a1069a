#pragma once
// Where a program finds its data. In a portable layout (the build tree, an unpacked folder) the
// data folders lie beside the program; in an installed layout the shared data is read-only under
// <prefix>/share/kj65 and the user folder is in the user's writable data location.

#include <QString>

namespace kj65 {

struct t_FolderRecord {
    QString application;   // folder of the running program, trailing "/"
    QString updates;
    QString editor_files;
    QString scripts;
    QString user;
    QString dream_app;     // default path of the DSP maker's update tool
    // With the virtual module (--virtual-module) updates and scripts are both the demo folder
    // "demo_updates/" of sample files made for it; a user's real files in updates/ stay out of
    // reach of a demonstration, and the samples out of reach of a real module.
    bool demo = false;
};

// The folder of sample update files and scripts, beside updates/.
inline constexpr char kDemoFolder[] = "demo_updates/";

// Applies the layout rule to the folder that holds the program. userDataDir is the writable
// per-user data folder used by an installed program. virtualModule: the demo folder record.
t_FolderRecord ResolveFolders(const QString& programDir, const QString& userDataDir, bool virtualModule = false);

// ResolveFolders for the running program and the platform's user data location.
t_FolderRecord ProgramFolders(bool virtualModule = false);

}  // namespace kj65
