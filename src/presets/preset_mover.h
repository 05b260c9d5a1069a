#pragma once
// The preset mover's core: the module list (0) and the file list (1), the entry clipboard, the
// selection state the window shares (ActiveList, CurrentEntry, EntryCount), the drop rules, the
// preset block files and the transfers to and from the module. While one of its transfers runs,
// or any other long operation holds the busy flag, no other transfer starts.

#include "presets/mover_ports.h"
#include "presets/preset_file.h"
#include "presets/preset_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kj65 {

class Link;
class UpdateServices;

class PresetMover {
public:
    static constexpr int kModuleList = 0;
    static constexpr int kFileList = 1;
    // At most this many names in the drag list; "..." stands for the rest.
    static constexpr int kDragNames = 5;
    // The panel's "Send to" destinations.
    enum t_snapshot_destination { current_preset_entry, current_file_entry, new_preset_entry, new_file_entry };

    PresetMover(Link& link, UpdateServices& services, const QString& userFolder);

    void SetView(MoverView* view) { view_ = view ? view : &noView_; }
    void SetPanel(MoverPanel* panel) { panel_ = panel ? panel : &noPanel_; }
    void SetPrompter(MoverPrompter* prompter) { prompter_ = prompter ? prompter : &noPrompter_; }
    MoverPanel& Panel() const { return *panel_; }

    PresetList& List(int l) { return lists_[Which(l)]; }
    const PresetList& List(int l) const { return lists_[Which(l)]; }

    // Selection state: the list last clicked, searched or stepped in, its first selected row and
    // the number of entries the last drag took.
    int ActiveList = kModuleList;
    int CurrentEntry = 1;
    int EntryCount = 1;

    // The preset block file of the file list; "presets.dat" of the user folder at start.
    QString FilePath;
    bool Downloaded() const { return downloaded_; }

    // ---- Selection, clipboard, drops ------------------------------------------------------
    // A click in list l whose first selected row is row.
    void ClickEntry(int l, int row);
    // The drag list: the names of n rows from first, at most five, then "...".
    QStringList DragNames(int l, int first, int n) const;
    // Starts a drag of n rows from first: their names into the records, the records to the
    // clipboard. False when no entry is among them.
    bool CopyToClipboard(int l, int first, int n);
    void PasteFromClipboard(int l, int at);
    // The row a drop on row of list l inserts before (row -1: below the last row or on the title).
    int DropRow(int l, int row) const;
    // Whether a drop of the clipboard from list source on row of list target changes anything.
    bool DropValid(int source, int target, int row) const;
    // Copies (from the other list) or moves (within one) the dragged entries before the drop
    // row; the dropped entries become the selection. False when nothing was done.
    bool DropOnList(int source, int target, int row);
    // The trash: asks "Delete entry ..." for the dragged or selected entries of the active list
    // and removes exactly those on OK.
    bool DeleteEntriesAsked();
    QString DeleteQuestion() const;
    // Enter in list l: the next entry (row 1 after the last) becomes current.
    void StepEntry(int l);
    // A name cell edited in the window: kept in the cell and the record at once.
    void SetEditedName(int l, int row, const QString& text);
    bool FindEntry(int l, const QString& text);

    // ---- Files ----------------------------------------------------------------------------
    // Load or save the file list; on success the file path becomes path. A failed load keeps the
    // path and the list.
    bool LoadFile(const QString& path);
    bool SaveFile(const QString& path);
    // The buttons: a file dialog, then LoadFile or SaveFile; saving over a file asks first.
    bool BtnLoadFileDataClick();
    bool BtnSaveFileDataClick();

    // ---- Transfers ------------------------------------------------------------------------
    // Sends the entry as the module's temporary preset; true only when the module accepted it.
    // The lamp stays on for the caller.
    bool SendTemporaryPreset(int l, int row);
    // A Ctrl-click: the temporary send alone, the lamp off afterwards.
    bool PreviewEntry(int l, int row);
    bool TryOutEntry(int l, int row);
    bool EditEntry(int l, int row, bool toolStyle = true);
    // "Get Presets": presets 0..N (N from the count box, 19 when it is no number, within 1..99)
    // into the module list. Entries whose read failed are marked and never applied.
    bool GetPresetsFromModule(const QString& lastPresetText);
    // "Apply to KJ6.5": every entry of the module list stored as the preset of its row.
    bool ApplyPresetsToModule();
    // What the last apply did with each entry, in row order.
    enum class t_apply_outcome { stored, failed, skipped };
    struct t_apply_row {
        int row = 0;
        QString name;
        t_apply_outcome outcome = t_apply_outcome::skipped;
        QString reason;  // for a failed or skipped entry
    };
    const QList<t_apply_row>& LastApply() const { return lastApply_; }
    // The panel's "Send to": the module's edit page as an entry of a list.
    bool TakeSnapshotToList(int destination);
    // "Get Snapshot": the edit page inserted into the file list at its current row.
    bool SnapshotToFileList();

    void SetMoverBusy(bool on);

private:
    static int Which(int l) { return l == kFileList ? kFileList : kModuleList; }
    // False (with the log line) when another transfer holds the busy flag.
    bool MayStart(const QString& what);
    // Reads the edit page and hands it to place; false (no row changed) when the read failed.
    bool TakeSnapshot(const QString& logLine, const std::function<void(const QByteArray&)>& place);
    // A file operation's log line; on success the file path becomes path.
    bool FileDone(const t_file_result& result, const QString& path);
    void Log(const QString& line);

    Link& link_;
    UpdateServices& services_;
    std::array<PresetList, 2> lists_;
    QList<t_preset_entry> clipboard_;
    bool downloaded_ = false;
    QList<t_apply_row> lastApply_;
    MoverView noView_;
    MoverPanel noPanel_;
    MoverPrompter noPrompter_;
    MoverView* view_ = &noView_;
    MoverPanel* panel_ = &noPanel_;
    MoverPrompter* prompter_ = &noPrompter_;
};

}  // namespace kj65
