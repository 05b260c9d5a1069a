/*
 * Holds a preset list: row 0 stands for preset 0 and shows the list's title, rows 1.. are entries.
 * Records and names are kept in parallel arrays and shifted together. A name reaches its record
 * only through StoreEntryName, and RefreshEntryNames rebuilds the names from the records. Reset,
 * SetRecords and DeleteEntries each leave at least two rows, so one entry row always exists.
 */
#include "presets/preset_list.h"

#include <algorithm>

namespace kj65 {

PresetList::PresetList(const QString& title) : title_(title) { Reset(); }

QString PresetList::Name(int row) const
{
    if (row == 0)
        return title_;
    // Negative rows and rows past the end give an empty name.
    return row > 0 && row < rowCount_ ? names_[Index(row)] : QString();
}

void PresetList::SetName(int row, const QString& text)
{
    if (IsEntry(row))
        names_[Index(row)] = text;
}

void PresetList::PlaceEntry(int row, const QByteArray& record, const QString& name)
{
    if (!IsEntry(row))
        return;
    entries_[Index(row)] = {record, false};
    SetName(row, name);
    StoreEntryName(row);
    // The entry takes the place of a list's "(empty)" row.
    SetCurrentRow(RemoveEmptyEntriesKeeping(row));
}

void PresetList::Reset()
{
    // Only the name of row 1 is reset; its record keeps whatever it held.
    rowCount_ = 2;
    names_[1] = kEmptyEntryName;
    currentRow_ = 1;
}

void PresetList::SetRecords(const QList<t_preset_entry>& entries)
{
    // At least 2 and at most kMaxRows rows: a single record still yields an entry row, which keeps
    // its previous record, and records beyond kMaxRows are dropped.
    const int count = std::clamp(int(entries.size()), 2, kMaxRows);
    for (int r = 0; r < count && r < entries.size(); ++r)
        entries_[r] = entries[r];
    rowCount_ = count;
    currentRow_ = 1;
    RefreshEntryNames();
}

void PresetList::StoreEntryName(int row)
{
    if (row < 0 || row >= rowCount_)
        return;
    // Row 0's record is always named with two blanks, whatever the title.
    preset::WriteRecordName(entries_[Index(row)].record, row == 0 ? QStringLiteral("  ") : Name(row));
}

void PresetList::StoreEntryNames(int first, int last)
{
    for (int row = first; row <= last; ++row)
        StoreEntryName(row);
}

void PresetList::RefreshEntryNames()
{
    for (int row = 1; row < rowCount_; ++row) {
        const t_preset_entry& e = entries_[row];
        // A failed read wins over any name in its record; a record without a valid name shows
        // "(empty)".
        names_[row] = e.failed                         ? kFailedEntryName
                      : preset::RecordHasName(e.record) ? preset::RecordName(e.record)
                                                        : kEmptyEntryName;
    }
}

bool PresetList::InsertEntries(int at, int n)
{
    // at may equal rowCount_, which appends the new rows at the end.
    if (n < 1 || at < 1 || at > rowCount_ || rowCount_ + n > kMaxRows)
        return false;
    rowCount_ += n;
    // The copy runs from the end downward so no row is overwritten before it has moved n places.
    for (int row = rowCount_ - 1; row >= at + n; --row) {
        entries_[row] = entries_[row - n];
        names_[row] = names_[row - n];
    }
    RefreshEntryNames();
    return true;
}

void PresetList::DeleteEntries(int at, int n)
{
    if (!IsEntry(at) || n < 1)
        return;
    // n is cut to the rows left: with 5 rows, at = 3 and n = 10, only rows 3 and 4 go.
    n = std::min(n, rowCount_ - at);
    for (int row = at; row < rowCount_ - n; ++row) {
        entries_[row] = entries_[row + n];
        names_[row] = names_[row + n];
    }
    rowCount_ -= n;
    EnsureEntryRow();
    RefreshEntryNames();
    // Pulled back to LastRow() when the deletion removed the rows it was on.
    currentRow_ = std::min(currentRow_, LastRow());
}

void PresetList::EnsureEntryRow()
{
    if (rowCount_ >= 2)
        return;
    rowCount_ = 2;
    entries_[1] = t_preset_entry{};
    names_[1] = kEmptyEntryName;
}

void PresetList::AutoNameEntries()
{
    bool named = false;
    for (int row = 1; row < rowCount_; ++row) {
        // Empty and "(empty)" names become "Preset k*"; if any row was renamed, every entry's name
        // is then written into its record.
        if (names_[row] == kEmptyEntryName || names_[row].isEmpty()) {
            names_[row] = QStringLiteral("Preset %1*").arg(row);
            named = true;
        }
    }
    if (named)
        StoreEntryNames(1, rowCount_ - 1);
}

void PresetList::RemoveEmptyEntries()
{
    // Going from the end keeps earlier row numbers valid as rows are deleted; the rowCount_ > 2
    // test keeps the last entry row.
    for (int row = rowCount_ - 1; row >= 1; --row) {
        if (names_[row] == kEmptyEntryName && rowCount_ > 2)
            DeleteEntries(row, 1);
    }
}

int PresetList::RemoveEmptyEntriesKeeping(int row)
{
    int empties = 0;
    // Counts the empty rows above row to find its position after they are removed.
    for (int i = 1; i < row && i < rowCount_; ++i)
        empties += names_[i] == kEmptyEntryName ? 1 : 0;
    RemoveEmptyEntries();
    return std::max(1, row - empties);
}

bool PresetList::FindEntry(const QString& text)
{
    if (text.isEmpty())
        return false;
    // The search starts after the current row and wraps around.
    int start = currentRow_ + 1;
    if (start >= rowCount_ || currentRow_ < 1)
        start = 1;
    auto search = [&](int from, int to) {
        for (int row = from; row <= to; ++row) {
            if (names_[row].contains(text)) {
                currentRow_ = row;
                return true;
            }
        }
        return false;
    };
    // The match is case-sensitive. With five rows and current row 3, the rows are tried in the
    // order 4, 5, 1, 2, 3, so the current row is tried last.
    return search(start, rowCount_ - 1) || search(1, start - 1);
}

}  // namespace kj65
