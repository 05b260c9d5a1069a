#pragma once
// The transcript of one update: every message line of the update, with the time of day, in a
// file of the user's data folder named by the date and the board's serial number, so what an
// update did can be read after the window has closed. It says where the file is when the update
// ends.

#include <QDateTime>
#include <QFile>
#include <QMetaObject>
#include <QString>

namespace kj65 {

class UpdateServices;
struct t_BoardInfo;

class UpdateTranscript {
public:
    // The user's data folder of this program (QStandardPaths::AppDataLocation).
    static QString DefaultFolder();
    // "update_<yyyy-MM-dd_HH-mm-ss>_serial-<n>.txt"; "serial-unknown" before the board was read.
    static QString FileName(const QDateTime& when, qint64 serial);

    // Writes the lines of services from now on to a new file in folder, named by the serial
    // number of board. With an empty folder no transcript is kept; a folder that cannot be
    // written is reported once and the update goes on.
    UpdateTranscript(UpdateServices& services, const QString& folder, const t_BoardInfo& board);
    // Closes the file (renamed when the board's serial number became known meanwhile) and says
    // where it is. The destructor does it too.
    void Finish();
    ~UpdateTranscript();
    UpdateTranscript(const UpdateTranscript&) = delete;
    UpdateTranscript& operator=(const UpdateTranscript&) = delete;

    // The file written to; empty when none is.
    const QString& Path() const { return path_; }

private:
    void Write(const QString& line);

    UpdateServices& services_;
    const t_BoardInfo& board_;
    QFile file_;
    QString path_;
    QDateTime started_;
    qint64 serial_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    QMetaObject::Connection lines_;
};

}  // namespace kj65
