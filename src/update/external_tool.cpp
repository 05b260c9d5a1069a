/*
 * Finds the DreamDFU update tool and runs it as a child process. The path comes from the settings
 * when a value is saved there, otherwise from a fallback the caller gives, such as the default
 * beside the program. RunAndWait starts the tool and then either blocks or spins a local event
 * loop until it ends. It reports the start failure, the end and any bad outcome as messages
 * through UpdateServices.
 */
#include "update/external_tool.h"

#include "update/update_services.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace kj65 {

QString DefaultDreamDfuPath(const QString& applicationFolder)
{
    // A plain concatenation, so applicationFolder must already end with a separator.
    return applicationFolder + QStringLiteral("DreamDFU.exe");
}

QString LoadDreamDfuPath(const QSettings& settings, const QString& fallback)
{
    const QString saved = settings.value(settings_key::kDreamDfuPath).toString();
    // An empty saved value counts as none, so the fallback is used.
    return saved.isEmpty() ? fallback : saved;
}

void SaveDreamDfuPath(QSettings& settings, const QString& path) { settings.setValue(settings_key::kDreamDfuPath, path); }

bool IsDreamDfuTool(const QString& path)
{
    const QFileInfo info(path);
    // Tests only that a regular file exists at path; execute permission is not checked.
    return info.isFile();
}

bool RunAndWait(UpdateServices& services, const QString& path, bool noPump)
{
    const QString name = QFileInfo(path).fileName();
    QProcess process;
    process.setProgram(path);
    // The tool runs with its own folder as working directory.
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    // The tool's output goes straight to this program's standard output and error; nothing here
    // reads it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        services.AddErrorMessage(QStringLiteral("ERROR starting %1!").arg(name));
        return false;
    }
    if (noPump) {
        process.waitForFinished(-1);
    } else if (process.state() != QProcess::NotRunning) {
        // The event loop runs until the process ends or the program is asked to quit.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
        // Checked again after connecting: a process that ended before the connections were made
        // would never emit finished into this loop.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
    }
    services.AddMessageOnly(QStringLiteral("%1 terminated.").arg(name));
    // The process can still be running here when the loop quit on aboutToQuit, or on an error that
    // did not end the process.
    if (process.state() != QProcess::NotRunning) {
        services.AddErrorMessage(QStringLiteral("ERROR: %1 was still running when the program ended.").arg(name));
        return false;
    }
    // Only a tool that ended by itself with exit code 0 reports that it did its work.
    if (process.exitStatus() != QProcess::NormalExit) {
        services.AddErrorMessage(QStringLiteral("ERROR: %1 crashed.").arg(name));
        return false;
    }
    if (process.exitCode() != 0) {
        services.AddErrorMessage(QStringLiteral("ERROR: %1 ended with exit code %2.").arg(name).arg(process.exitCode()));
        return false;
    }
    return true;
}

}  // namespace kj65
