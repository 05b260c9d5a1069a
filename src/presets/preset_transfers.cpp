// The preset mover's exchanges with the module: the temporary preset, try-out and edit, the
// download of the stored presets, the upload of the module list and the snapshots.
#include "presets/preset_mover.h"

#include "link/event_wait.h"
#include "link/link.h"
#include "update/update_services.h"

namespace kj65 {

using namespace preset;

namespace {

// Milliseconds PumpDelay waits after each temporary send, whether the send succeeded or not.
constexpr int kAfterSendMs = 20;
// Milliseconds given to each link_.Command call.
constexpr int kCommandMs = 500;
// The last preset used when the count box holds no number.
constexpr int kDefaultLastPreset = 19;

}  // namespace

// This only checks the shared busy flag; each caller takes a BusyScope after it passes.
bool PresetMover::MayStart(const QString& what)
{
    if (!services_.IsBusy())
        return true;
    Log(QStringLiteral("### ERROR: %1: another transfer is running; try again when it has ended").arg(what));
    return false;
}

void PresetMover::SetMoverBusy(bool on)
{
    view_->SetBusyLamp(on);
    PumpDelay(0);
}

bool PresetMover::SendTemporaryPreset(int l, int row)
{
    // The lamp goes on before the checks, and the early returns leave it on; callers switch it
    // off.
    SetMoverBusy(true);
    PresetList& list = List(l);
    if (!list.IsEntry(row)) {
        Log(QStringLiteral("### ERROR: No entry %1 to send").arg(row));
        return false;
    }
    // A failed entry holds filler bytes instead of module data, so it is never sent.
    if (list.Failed(row)) {
        Log(QStringLiteral("### ERROR: Entry %1 was not read from the KJ6.5; not sent").arg(row));
        return false;
    }
    // The name cell goes into the record first, so the module gets the edited name.
    list.StoreEntryName(row);
    Log(QStringLiteral("# Send temporary preset%1").arg(row));
    link_.Context().data.Write(0, list.Record(row));
    // The link logs "# ERROR: Block transfer failed!" when the module did not take it.
    const bool ok = link_.SendTemporary(kRecordSize).Ok();
    PumpDelay(kAfterSendMs);
    return ok;
}

bool PresetMover::PreviewEntry(int l, int row)
{
    if (!MayStart(QStringLiteral("Preview")))
        return false;
    // The BusyScope holds the busy flag until return, so MayStart refuses every other transfer
    // meanwhile.
    BusyScope busy(services_);
    const bool ok = SendTemporaryPreset(l, row);
    SetMoverBusy(false);
    return ok;
}

bool PresetMover::TryOutEntry(int l, int row)
{
    if (!MayStart(QStringLiteral("TryOut")))
        return false;
    BusyScope busy(services_);
    Log(QStringLiteral("# TryOut Preset #%1").arg(row));
    panel_->SetPresetName(List(l).Name(row));
    // Because of &&, "8605=1" goes out only after the module accepted the temporary preset.
    const bool ok = SendTemporaryPreset(l, row) && link_.Command(QStringLiteral("8605=1"), kCommandMs).Ok();
    SetMoverBusy(false);
    return ok;
}

bool PresetMover::EditEntry(int l, int row, bool toolStyle)
{
    if (!MayStart(QStringLiteral("Edit")))
        return false;
    bool ok = false;
    {
        // The busy flag is released at the end of this block, before the panel opens; the panel
        // opens even when the send failed.
        BusyScope busy(services_);
        Log(QStringLiteral("# Edit Preset #%1").arg(row));
        ok = SendTemporaryPreset(l, row) && link_.Command(QStringLiteral("8605=1"), kCommandMs).Ok();
        SetMoverBusy(false);
    }
    panel_->SetPresetName(List(l).Name(row));
    panel_->ShowPanel(toolStyle);
    return ok;
}

bool PresetMover::GetPresetsFromModule(const QString& lastPresetText)
{
    if (!MayStart(QStringLiteral("Get Presets")))
        return false;
    BusyScope busy(services_);
    SetMoverBusy(true);
    bool isNumber = false;
    // The text is trimmed and read as base 10: " 40 " gives 40, "0" gives 1, a value above
    // kMaxLastPreset gives kMaxLastPreset, and "abc" gives 19.
    const int typed = lastPresetText.trimmed().toInt(&isNumber, 10);
    const int last = isNumber ? qBound(1, typed, kMaxLastPreset) : kDefaultLastPreset;
    view_->SetProgressMaximum(last);
    Log(QStringLiteral("# Get Presets 0..%1 from KJ6.5").arg(last));

    QList<t_preset_entry> entries;
    int received = 0;
    bool silent = false;  // a module that stopped answering is not asked for every further block
    // This makes last + 1 reads, preset 0 included, and preset k comes from block
    // kFirstPresetBlock + k.
    for (int k = 0; k <= last; ++k) {
        view_->SetProgress(k + 1);
        t_preset_entry entry;
        // The entry starts as failed filler and stays so when its read fails or is skipped.
        entry.failed = true;
        if (!silent) {
            const LinkResult r = link_.Read(t_block_request::flash_block, kFirstPresetBlock + k);
            if (r) {
                Log(QStringLiteral("# DF Block %1 received").arg(kFirstPresetBlock + k));
                entry = {link_.Context().data.Read(0, kRecordSize), false};
                // Preset 0 is not counted, so received is compared with last: with last 19, a full
                // read makes 20 reads and counts 19.
                received += k > 0 ? 1 : 0;
            } else {
                Log(QStringLiteral("### ERROR: DF Block %1 not received: %2").arg(kFirstPresetBlock + k).arg(r.Describe()));
                // Only no reply or a closed link stop further reads; after any other failure the
                // next block is still asked for.
                silent = r.outcome == Outcome::no_reply || r.outcome == Outcome::link_closed;
            }
        }
        // Every k appends an entry, so SetRecords always receives last + 1 records.
        entries.append(entry);
        PumpDelay(0);
    }
    PresetList& list = List(kModuleList);
    list.SetRecords(entries);
    list.AutoNameEntries();
    Log(QStringLiteral("# Received %1 presets").arg(received));
    if (received < last)
        Log(QStringLiteral("### ERROR: %1 presets were not read; their entries say \"%2\" and are never applied")
                .arg(last - received)
                .arg(kFailedEntryName));
    view_->SetProgress(0);
    // The list counts as downloaded even when some reads failed.
    downloaded_ = true;
    view_->ListsChanged();
    SetMoverBusy(false);
    // True only when every entry and preset 0 were read.
    return received == last && !entries.front().failed;
}

bool PresetMover::ApplyPresetsToModule()
{
    // This is cleared before the busy check, so a refused apply leaves LastApply empty.
    lastApply_.clear();
    if (!MayStart(QStringLiteral("Apply to KJ6.5")))
        return false;
    BusyScope busy(services_);
    SetMoverBusy(true);
    PresetList& list = List(kModuleList);
    // The count is logged before the placeholders are removed.
    Log(QStringLiteral("# Upload %1 presets").arg(list.RowCount() - 1));
    // Placeholders go first, so the rows are contiguous and row r is stored as preset r by
    // "8606=r".
    list.RemoveEmptyEntries();
    view_->ListsChanged();
    view_->SetProgressMaximum(list.LastRow());
    bool allStored = true;
    for (int r = 1; r < list.RowCount(); ++r) {
        if (list.IsEmptyEntry(r))
            continue;  // the placeholder of a list without entries
        // Each row starts as stored, and the branches below downgrade it.
        t_apply_row done{r, list.Name(r), t_apply_outcome::stored, {}};
        if (list.Failed(r)) {
            Log(QStringLiteral("### WARNING: Preset #%1 was not read from the KJ6.5; not stored").arg(r));
            done = {r, list.Name(r), t_apply_outcome::skipped, QStringLiteral("not read from the KJ6.5")};
        } else if (!SendTemporaryPreset(kModuleList, r)) {
            done = {r, list.Name(r), t_apply_outcome::failed, QStringLiteral("the temporary preset was not accepted")};
        } else if (const LinkResult stored = link_.Command(QStringLiteral("8606=%1").arg(r), kCommandMs); !stored) {
            Log(QStringLiteral("### ERROR: Preset #%1 not stored: %2").arg(r).arg(stored.Describe()));
            done = {r, list.Name(r), t_apply_outcome::failed, QStringLiteral("not stored: ") + stored.Describe()};
        }
        // A failure clears allStored, but the loop still goes on through every row.
        allStored = allStored && done.outcome == t_apply_outcome::stored;
        lastApply_.append(done);
        view_->SetProgress(r);
    }
    view_->SetProgress(0);
    SetMoverBusy(false);
    return allStored;
}

bool PresetMover::TakeSnapshot(const QString& logLine, const std::function<void(const QByteArray&)>& place)
{
    // Both snapshot callers check MayStart before this takes the busy flag.
    BusyScope busy(services_);
    SetMoverBusy(true);
    Log(logLine);
    // A failed read changes no row; only then does a row take the record and its name.
    const bool ok = link_.Read(t_block_request::edit_pages).Ok();
    if (ok) {
        place(link_.Context().data.Read(0, kRecordSize));
        view_->ListsChanged();
    } else {
        Log(QStringLiteral("### ERROR: Retrieve failed"));
    }
    SetMoverBusy(false);
    return ok;
}

bool PresetMover::TakeSnapshotToList(int destination)
{
    // A destination outside the enum is refused before anything is read.
    if (destination < current_preset_entry || destination > new_file_entry)
        return false;
    if (!MayStart(QStringLiteral("Snapshot")))
        return false;
    // For example, current_file_entry replaces the file list's CurrentEntry row, and
    // new_preset_entry appends to the module list.
    const int l = destination == current_file_entry || destination == new_file_entry ? kFileList : kModuleList;
    const bool newRow = destination >= new_preset_entry;
    PresetList& list = List(l);
    // The row to replace is CurrentEntry whichever list is active.
    if (!newRow && !list.IsEntry(CurrentEntry)) {
        Log(QStringLiteral("### ERROR: Row %1 is no entry of the list; snapshot not taken").arg(CurrentEntry));
        return false;
    }
    // Room is checked before the read, so InsertEntries in the callback has space for the new row.
    if (newRow && list.Room() < 1) {
        Log(QStringLiteral("### ERROR: The list is full; snapshot not taken"));
        return false;
    }
    return TakeSnapshot(QStringLiteral("# Retrieve Edited Preview"), [&](const QByteArray& record) {
        // A new row goes after the last entry.
        const int row = newRow ? list.RowCount() : CurrentEntry;
        if (newRow)
            list.InsertEntries(row, 1);
        QString name = panel_->PresetName();
        // " [edited]" is added only once, however often an edited name comes back.
        if (!name.contains(QLatin1String("[edited]")))
            name += QStringLiteral(" [edited]");
        list.PlaceEntry(row, record, name);
    });
}

bool PresetMover::SnapshotToFileList()
{
    if (!MayStart(QStringLiteral("Get Snapshot")))
        return false;
    PresetList& list = List(kFileList);
    if (list.Room() < 1) {
        Log(QStringLiteral("### ERROR: The list is full; snapshot not taken"));
        return false;
    }
    return TakeSnapshot(QStringLiteral("# Get Panel/Drawbar Snaphot from KJ6.5"), [&](const QByteArray& record) {
        // With the title row current, the snapshot goes before row 1.
        const int row = std::max(1, list.CurrentRow());
        list.InsertEntries(row, 1);
        // The name carries the row number, e.g. "Snapshot 3".
        list.PlaceEntry(row, record, QStringLiteral("Snapshot %1").arg(row));
        // The panel shows the snapshot's values.
        ParamMirror& mirror = link_.Context().mirror;
        for (int i = 0; i < kRecordSize; ++i) {
            // Each byte is written to mirror parameter EditPageFirst + i.
            mirror.Set(param::EditPageFirst + i, quint8(record[i]));
            mirror.SetInt(param::EditPageFirst + i, quint8(record[i]));
        }
    });
}

}  // namespace kj65
