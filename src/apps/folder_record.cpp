/*
 * Builds a program's folder record from the folder that holds it. ResolveFolders chooses the
 * portable or the installed layout and joins every data path to a base ending in "/", and
 * ProgramFolders feeds it the running program's folder and the platform's writable per-user data
 * location.
 */
#include "apps/folder_record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kj65 {

namespace {

QString WithSlash(const QString& dir)
{
    // cleanPath drops any trailing slash, so one is added back; every path below is a plain
    // concatenation that depends on it, e.g. "/a/bin" and "/a/bin/" both give "/a/bin/".
    QString d = QDir::cleanPath(dir);
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

}  // namespace

t_FolderRecord ResolveFolders(const QString& programDir, const QString& userDataDir, bool virtualModule)
{
    t_FolderRecord f;
    f.application = WithSlash(programDir);
    f.dream_app = f.application + QStringLiteral("DreamDFU.exe");

    // Portable unless the program sits in an installed bin/ with share/kj65 beside it.
    QString data = f.application;
    QString user = f.application + QStringLiteral("user/");
    const QString installed = WithSlash(f.application + QStringLiteral("../share/kj65"));
    // Only when editor_files/ is missing beside the program and ../share/kj65 exists; a folder
    // that has both stays portable.
    if (!QFileInfo::exists(f.application + QStringLiteral("editor_files")) && QFileInfo::exists(installed)) {
        data = installed;
        user = WithSlash(userDataDir) + QStringLiteral("user/");
    }
    f.updates = data + QStringLiteral("updates/");
    f.editor_files = data + QStringLiteral("editor_files/");
    f.scripts = data + QStringLiteral("scripts/");
    f.user = user;
    if (virtualModule) {
        f.demo = true;
        f.updates = data + QLatin1String(kDemoFolder);
        // Set after updates, so both end up naming the demo folder.
        f.scripts = f.updates;
    }
    return f;
}

t_FolderRecord ProgramFolders(bool virtualModule)
{
    return ResolveFolders(QCoreApplication::applicationDirPath(),
                          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                              QStringLiteral("/Veltrano/KJ65"),
                          virtualModule);
}

}  // namespace kj65
