/*
 * The list-side half of the mover: clicks, drags, drops, deletion, stepping, searching and the
 * preset block file buttons. Each of these that selects something writes the list, first row and
 * run length into ActiveList, CurrentEntry and EntryCount. Drops and deletes read those values
 * back, so a drag's CopyToClipboard must run before DropValid or DropOnList. DropOnList,
 * DeleteEntriesAsked, StepEntry, FindEntry and FileDone end with view_->ListsChanged() so the
 * window redraws. Loads and saves both pass through FileDone, which logs the result and moves
 * FilePath only on success.
 */
#include "presets/preset_mover.h"

#include "link/link.h"
#include "presets/preset_file.h"
#include "update/update_services.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kj65 {

// lists_ is indexed by kModuleList (0) and kFileList (1), in that order.
PresetMover::PresetMover(Link& link, UpdateServices& services, const QString& userFolder)
    : FilePath(QDir(userFolder).filePath(QStringLiteral("presets.dat"))),
      link_(link),
      services_(services),
      lists_{PresetList(QStringLiteral("Preset Name (KJ6.5)")), PresetList(QStringLiteral("Preset Name (File)"))}
{
}

void PresetMover::Log(const QString& line) { link_.LogLine(line); }

// ---- Selection, clipboard, drops ------------------------------------------------------------

void PresetMover::ClickEntry(int l, int row)
{
    // Which maps every l other than kFileList to the module list.
    ActiveList = Which(l);
    CurrentEntry = row;
    EntryCount = 1;
    // SetCurrentRow clamps the row into 0..LastRow, but CurrentEntry keeps the value as given.
    List(l).SetCurrentRow(row);
}

QStringList PresetMover::DragNames(int l, int first, int n) const
{
    QStringList names;
    const PresetList& list = List(l);
    // The loop stops at the first row that is no entry, so a run reaching past the list yields
    // only real names.
    for (int row = first; row < first + n && list.IsEntry(row); ++row) {
        // A sixth entry adds "..." instead of its name: n = 7 gives five names and "...", while n
        // = 5 gives five names only.
        if (names.size() == kDragNames) {
            names << QStringLiteral("...");
            break;
        }
        names << list.Name(row);
    }
    return names;
}

bool PresetMover::CopyToClipboard(int l, int first, int n)
{
    PresetList& list = List(l);
    // A first row outside the entries, or n below 1, leaves the clipboard and the selection as
    // they were.
    if (!list.IsEntry(first) || n < 1)
        return false;
    // This trims the run to the list's end: with RowCount 5, first 3 and n 10, n becomes 2 (rows 3
    // and 4).
    n = std::min(n, list.RowCount() - first);
    // Name cells go into the records first, so the copies carry names edited in the grid.
    list.StoreEntryNames(first, first + n - 1);
    clipboard_.clear();
    for (int row = first; row < first + n; ++row)
        clipboard_.append(list.Entry(row));
    // The selection becomes the copied run; DropValid and DropOnList take it as the dragged source
    // rows.
    ActiveList = Which(l);
    CurrentEntry = first;
    EntryCount = n;
    return true;
}

void PresetMover::PasteFromClipboard(int l, int at)
{
    PresetList& list = List(l);
    // Writes stop at the list's end, so pasting never adds rows; DropOnList inserts them
    // beforehand.
    for (int i = 0; i < clipboard_.size() && list.IsEntry(at + i); ++i)
        list.SetEntry(at + i, clipboard_[i]);
    // Every name cell is rebuilt from its record, not only the pasted ones.
    list.RefreshEntryNames();
}

int PresetMover::DropRow(int l, int row) const
{
    const PresetList& list = List(l);
    if (list.IsEntry(row))
        return row;
    // Below the last row: the dropped entries replace a last "(empty)" row, else follow it.
    return list.IsEmptyEntry(list.LastRow()) ? list.LastRow() : list.RowCount();
}

bool PresetMover::DropValid(int source, int target, int row) const
{
    if (clipboard_.isEmpty())
        return false;
    // A drop into the other list is a copy, so it always changes something.
    if (Which(source) != Which(target))
        return true;
    const int r = DropRow(target, row);
    const int last = CurrentEntry + EntryCount - 1;
    // Within one list, a drop on the dragged run or just after it would leave the order unchanged.
    // With CurrentEntry 3 and EntryCount 2, drop rows 3, 4 and 5 are refused, while 2 and 6 are
    // accepted.
    return r < CurrentEntry || r > last + 1;
}

bool PresetMover::DropOnList(int source, int target, int row)
{
    if (!DropValid(source, target, row))
        return false;
    PresetList& list = List(target);
    int r = DropRow(target, row);
    const int n = int(clipboard_.size());
    if (Which(source) == Which(target)) {
        // A move: the entries leave their rows first (the drop row moves up when it lay below
        // them), so a full list has room for them again.
        list.DeleteEntries(CurrentEntry, n);
        // Entries 2..3 dropped on row 6: after the delete, that row is row 4, so r becomes 4.
        if (CurrentEntry < r)
            r -= n;
    }
    if (!list.InsertEntries(r, n)) {
        // The count in the message is kMaxRows - 1, because row 0 is the title.
        Log(QStringLiteral("### ERROR: A list holds at most %1 entries; nothing was dropped").arg(PresetList::kMaxRows - 1));
        return false;
    }
    PasteFromClipboard(target, r);
    // Removing "(empty)" placeholders above the dropped run shifts it up, and r follows it.
    r = list.RemoveEmptyEntriesKeeping(r);
    ActiveList = Which(target);
    CurrentEntry = r;
    EntryCount = n;
    list.SetCurrentRow(r);
    view_->ListsChanged();
    return true;
}

QString PresetMover::DeleteQuestion() const
{
    const PresetList& list = List(ActiveList);
    // The max(1, ...) keeps the clamp's upper bound no lower than 1 when CurrentEntry lies past
    // the last row.
    const int n = std::clamp(EntryCount, 1, std::max(1, list.RowCount() - CurrentEntry));
    const QString ending = ActiveList == kFileList ? QStringLiteral(" from File Preset list (right)?")
                                                   : QStringLiteral(" from KJ6.5 Preset list (left)?");
    if (n < 2)
        return QStringLiteral("Delete entry \"%1\"").arg(list.Name(CurrentEntry)) + ending;
    return QStringLiteral("Delete entries %1 to %2").arg(CurrentEntry).arg(CurrentEntry + n - 1) + ending;
}

bool PresetMover::DeleteEntriesAsked()
{
    PresetList& list = List(ActiveList);
    // Neither the title row nor a row past the end gets a question.
    if (!list.IsEntry(CurrentEntry))
        return false;
    if (!prompter_->Confirm(DeleteQuestion()))
        return false;
    // This is the same count the question named, so exactly those rows go.
    const int n = std::clamp(EntryCount, 1, list.RowCount() - CurrentEntry);
    list.DeleteEntries(CurrentEntry, n);
    // When only the placeholder is left, the name cells, row 0 included, are written into the
    // records.
    if (list.RowCount() == 2 && list.IsEmptyEntry(1))
        list.StoreEntryNames(0, list.LastRow());
    // CurrentEntry is pulled back into the shortened list.
    CurrentEntry = std::min(CurrentEntry, list.LastRow());
    EntryCount = 1;
    list.SetCurrentRow(CurrentEntry);
    view_->ListsChanged();
    return true;
}

void PresetMover::StepEntry(int l)
{
    PresetList& list = List(l);
    // Past the last row it wraps to row 1: with LastRow 3, CurrentEntry 3 becomes 1.
    CurrentEntry = CurrentEntry >= list.LastRow() ? 1 : CurrentEntry + 1;
    list.SetCurrentRow(CurrentEntry);
    EntryCount = 1;
    ActiveList = Which(l);
    view_->ListsChanged();
}

void PresetMover::SetEditedName(int l, int row, const QString& text)
{
    PresetList& list = List(l);
    if (!list.IsEntry(row))
        return;
    list.SetName(row, text);
    // Writing the record at once means a later send, drag or save sees the new name without
    // another store.
    list.StoreEntryName(row);
}

bool PresetMover::FindEntry(int l, const QString& text)
{
    PresetList& list = List(l);
    const bool found = list.FindEntry(text);
    ActiveList = Which(l);
    EntryCount = 1;
    // CurrentEntry never becomes the title row, even when the search leaves row 0 current.
    CurrentEntry = std::max(1, list.CurrentRow());
    view_->ListsChanged();
    return found;
}

// ---- Files ----------------------------------------------------------------------------------

bool PresetMover::FileDone(const t_file_result& result, const QString& path)
{
    Log(result.message);
    if (result.ok)
        FilePath = path;
    view_->ListsChanged();
    return result.ok;
}

bool PresetMover::LoadFile(const QString& path) { return FileDone(LoadListFile(List(kFileList), path), path); }

bool PresetMover::SaveFile(const QString& path) { return FileDone(SaveListFile(List(kFileList), path), path); }

bool PresetMover::BtnLoadFileDataClick()
{
    const std::optional<QString> path =
        prompter_->ChooseFile({false, QStringLiteral("Open Preset Block DAT File:"), FilePath});
    if (!path)
        return false;
    // The file is read here rather than through LoadFile, so the error dialog can appear before
    // FileDone logs the result.
    const t_file_result r = LoadListFile(List(kFileList), *path);
    if (!r.ok)
        prompter_->ShowError(r.Problem());
    return FileDone(r, *path);
}

bool PresetMover::BtnSaveFileDataClick()
{
    const std::optional<QString> path =
        prompter_->ChooseFile({true, QStringLiteral("Open Preset Block DAT File:"), FilePath});
    if (!path)
        return false;
    // Only an existing file is asked about; declining returns false without saving.
    if (QFileInfo::exists(*path) && !prompter_->Confirm(QStringLiteral("File exists. Replace?")))
        return false;
    return SaveFile(*path);
}

}  // namespace kj65
