/*
 * Moves a preset list to and from a preset block file. Loading reads through ReadPresetBlockFile,
 * replaces the list's records and names any nameless entries. Saving drops "(empty)" rows, refuses
 * a list with a failed entry, writes the names into the records and writes every block through
 * QSaveFile.
 */
#include "presets/preset_file.h"

#include "presetformat/preset_block_file.h"

#include <QSaveFile>

namespace kj65 {

using namespace preset;

t_file_result LoadListFile(PresetList& list, const QString& path)
{
    // Two blocks at least: preset 0 plus one entry.
    const t_preset_block_file file = ReadPresetBlockFile(path, 2);
    if (!file.ok)
        return {false, QStringLiteral("### ERROR: Preset file %1 %2; not loaded").arg(path, file.problem)};
    QList<t_preset_entry> entries;
    for (const QByteArray& record : file.records)
        entries.append({record, false});
    list.SetRecords(entries);
    list.AutoNameEntries();
    // The count leaves out record 0, so a file of 5 blocks reports 4 presets.
    return {true, QStringLiteral("# %1 presets read from file %2").arg(file.records.size() - 1).arg(path)};
}

t_file_result SaveListFile(PresetList& list, const QString& path)
{
    // Empty rows are removed before the failure check, so row numbers in the error match the list
    // as it stands after removal.
    list.RemoveEmptyEntries();
    for (int row = 1; row < list.RowCount(); ++row) {
        if (list.Failed(row))
            return {false, QStringLiteral("### ERROR: Entry %1 was not read from the KJ6.5; file %2 not written")
                               .arg(row)
                               .arg(path)};
    }
    // Names live apart from the records until here; record 0 gets two blanks as its name.
    list.StoreEntryNames(0, list.LastRow());
    QByteArray bytes;
    int written = 0;
    for (int row = 0; row < list.RowCount(); ++row) {
        // After RemoveEmptyEntries, a list with no real entries still holds one "(empty)" row, and
        // that row is not written.
        if (row > 0 && list.IsEmptyEntry(row))
            continue;  // the placeholder of a list without entries
        bytes += FileBlock(list.Record(row));
        written += row > 0 ? 1 : 0;
    }
    QSaveFile file(path);
    // The target is replaced only when commit() succeeds; a failed open, short write or commit
    // leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {false, QStringLiteral("### ERROR: Cannot write preset file %1: %2").arg(path, file.errorString())};
    return {true, QStringLiteral("# %1 presets written to file %2").arg(written).arg(path)};
}

}  // namespace kj65
