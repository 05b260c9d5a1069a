/*
 * Keeps a timestamped text file of one update's message lines. The constructor makes the folder,
 * opens the file for appending, writes a heading line and connects messageAdded of the services to
 * Write. Write flushes every line and cuts the connection on its first failure. Finish, also run
 * by the destructor, disconnects, closes the file, renames it when the board's serial number
 * turned up meanwhile and reports the path.
 */
#include "update/update_transcript.h"

#include "common/text_file.h"
#include "link/board_info.h"
#include "update/update_services.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kj65 {

QString UpdateTranscript::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString UpdateTranscript::FileName(const QDateTime& when, qint64 serial)
{
    // A serial of 0 or below names the file "serial-unknown".
    const QString who = serial > 0 ? QString::number(serial) : QStringLiteral("unknown");
    return QStringLiteral("update_%1_serial-%2.txt").arg(when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")), who);
}

UpdateTranscript::UpdateTranscript(UpdateServices& services, const QString& folder, const t_BoardInfo& board)
    : services_(services), board_(board), started_(QDateTime::currentDateTime()), serial_(board.FPGAserial)
{
    if (folder.isEmpty())
        return;
    if (!QDir().mkpath(folder)) {
        services_.AddErrorMessage(QStringLiteral("WARNING: No transcript of this update: folder %1 cannot be made.").arg(folder));
        return;
    }
    file_.setFileName(QDir(folder).filePath(FileName(started_, serial_)));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        services_.AddErrorMessage(
            QStringLiteral("WARNING: No transcript of this update: %1: %2").arg(file_.fileName(), file_.errorString()));
        return;
    }
    path_ = file_.fileName();
    Write(QStringLiteral("KJ6.5 update, %1, board serial %2")
              .arg(started_.toString(Qt::ISODate), serial_ > 0 ? QString::number(serial_) : QStringLiteral("not read yet")));
    lines_ = QObject::connect(&services_, &UpdateServices::messageAdded, [this](const QString& line) { Write(line); });
}

void UpdateTranscript::Write(const QString& line)
{
    const QByteArray bytes = EncodeText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + line) + "\r\n";
    // Line by line, so a crash or a power cut keeps everything before it.
    if (failed_ || (file_.write(bytes) == bytes.size() && file_.flush()))
        return;
    // failed_ is set and the connection cut before the warning is added, so the warning's own
    // messageAdded does not come back into a failing Write.
    failed_ = true;
    const QString problem = file_.errorString();
    QObject::disconnect(lines_);
    services_.AddErrorMessage(QStringLiteral("WARNING: The transcript %1 could not be written on: %2").arg(file_.fileName(), problem));
}

void UpdateTranscript::Finish()
{
    // board_ refers to the caller's board information, so a board read during the update shows
    // here: serial_ 0 at the start and 1234 now renames the file to its serial-1234 name.
    const qint64 serial = board_.FPGAserial;
    // A second call, as from the destructor after an explicit Finish, does nothing.
    if (finished_)
        return;
    finished_ = true;
    QObject::disconnect(lines_);
    if (!file_.isOpen())
        return;
    file_.close();
    if (serial > 0 && serial != serial_) {
        const QString named = QFileInfo(path_).dir().filePath(FileName(started_, serial));
        if (!QFileInfo::exists(named) && QFile::rename(path_, named))
            path_ = named;
    }
    services_.AddMessage(QStringLiteral("Transcript of this update: ") + QDir::toNativeSeparators(path_));
}

UpdateTranscript::~UpdateTranscript() { Finish(); }

}  // namespace kj65
