#pragma once
// Reading a preset block file before anything of it is used: only whole 4096-byte blocks, each a
// preset record followed by the filler a backup writes (0xFF). Restore, the preset mover's file
// list and kj65 all read such files through here, so every one refuses the same files.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kj65::preset {

struct t_preset_block_file {
    bool ok = false;
    // Why the file was refused, as a phrase to follow the file's name ("ends 100 bytes into
    // block 2 ...").
    QString problem;
    QList<QByteArray> records;  // block k's record as record k
};

// Reads and checks the file. minBlocks: fewer whole blocks are refused (the restore takes preset 0
// alone, the mover needs an entry beside it); more than 128 blocks never load.
t_preset_block_file ReadPresetBlockFile(const QString& path, int minBlocks);

// A record that is erased flash (every byte 0xFF): a slot the module never stored a preset in.
bool RecordIsErased(const QByteArray& record);

// A name made safe to print: control characters (and DEL) as "\x1b", a backslash as "\\", so a
// name can neither forge rows nor reach the terminal as a command.
QString EscapedName(const QString& name);

// One line per record, "k<TAB>name" with the name escaped; "(no name)" and "(erased)" for records
// without one.
QStringList RecordLines(const QList<QByteArray>& records);

}  // namespace kj65::preset
