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
};

// Applies the layout rule to the folder that holds the program. userDataDir is the writable
// per-user data folder used by an installed program.
t_FolderRecord ResolveFolders(const QString& programDir, const QString& userDataDir);

// ResolveFolders for the running program and the platform's user data location.
t_FolderRecord ProgramFolders();

}  // namespace kj65
