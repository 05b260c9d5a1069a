#pragma once
// One list of the preset mover: a store of 128 preset records (record r belongs to row r), the
// name cell of each row and the row count. Row 0 is the title row and record 0 the list's preset
// 0, which is never shown; rows 1.. are the entries. A list never has fewer than 2 rows nor more
// than 128.

#include "presetformat/preset_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace kj65 {

inline const QString kEmptyEntryName = QStringLiteral("(empty)");
// The name cell of an entry whose read from the module failed; such an entry is never applied
// or saved.
inline const QString kFailedEntryName = QStringLiteral("(read failed)");

// A record and whether it is what the module holds: false when its read failed.
struct t_preset_entry {
    QByteArray record = QByteArray(preset::kRecordSize, char(preset::kFillerByte));
    bool failed = false;
};

class PresetList {
public:
    static constexpr int kMaxRows = preset::kMaxPresets;

    explicit PresetList(const QString& title);

    const QString& Title() const { return title_; }
    int RowCount() const { return rowCount_; }
    int LastRow() const { return rowCount_ - 1; }
    bool IsEntry(int row) const { return row >= 1 && row < rowCount_; }
    // Entries that could still be added.
    int Room() const { return kMaxRows - rowCount_; }

    QString Name(int row) const;
    void SetName(int row, const QString& text);
    bool IsEmptyEntry(int row) const { return Name(row) == kEmptyEntryName; }
    const t_preset_entry& Entry(int row) const { return entries_[Index(row)]; }
    void SetEntry(int row, const t_preset_entry& entry) { entries_[Index(row)] = entry; }
    QByteArray Record(int row) const { return Entry(row).record; }
    bool Failed(int row) const { return Entry(row).failed; }
    // A record that arrived: the entry, its name cell and the record's name; "(empty)" rows go and
    // the entry becomes the current row.
    void PlaceEntry(int row, const QByteArray& record, const QString& name);

    // The grid's current row.
    int CurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row) { currentRow_ = qBound(0, row, LastRow()); }

    // Title row and one "(empty)" entry.
    void Reset();
    // Takes n + 1 records (record 0 and entries 1..n) and names the entries from them; n is kept
    // within 1..127.
    void SetRecords(const QList<t_preset_entry>& entries);

    // The name cell into the record (row 0: two blanks).
    void StoreEntryName(int row);
    void StoreEntryNames(int first, int last);
    // Name cells from the records: the name, "(empty)" without one, "(read failed)".
    void RefreshEntryNames();
    // Makes room for n entries before row at (at may be the row count: after the last); false
    // with nothing changed when the list would pass 128 rows or at is no place in the list.
    bool InsertEntries(int at, int n);
    // Removes entries at..at + n - 1 (kept within the entries); the list keeps its title row.
    void DeleteEntries(int at, int n);
    // Rows without a name become "Preset <row>*".
    void AutoNameEntries();
    // Removes every "(empty)" entry; a list left without entries gets one "(empty)" row.
    void RemoveEmptyEntries();
    // RemoveEmptyEntries; returns where row is afterwards (it moves up by the placeholders above it).
    int RemoveEmptyEntriesKeeping(int row);
    // Case-sensitive search for text in the names, from the row after the current one, wrapping
    // to row 1; the row found becomes current. False (nothing changes) when none matches.
    bool FindEntry(const QString& text);

private:
    static int Index(int row) { return qBound(0, row, kMaxRows - 1); }
    void EnsureEntryRow();

    QString title_;
    std::array<t_preset_entry, kMaxRows> entries_{};
    std::array<QString, kMaxRows> names_{};
    int rowCount_ = 2;
    int currentRow_ = 1;
};

}  // namespace kj65
