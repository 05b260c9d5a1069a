// "Backup Presets" and "Restore Presets": the preset block file, one 4096-byte block per preset.
#include "panel/panel_backups.h"

#include "link/event_wait.h"
#include "link/link.h"
#include "presetformat/preset_block_file.h"
#include "presetformat/preset_record.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kj65 {

using namespace preset;

namespace {
// The BUSY lamp is lit for this long at each block, so it stays on while blocks keep arriving; it
// is switched off at once after the loop, whether the backup succeeded or not.
constexpr int kBusyMs = 1000;
constexpr int kUnaskedFrames = 8;  // a recall reports 496 values in two frames
}

// Reads one flash block per preset, 0..last, from kFirstPresetBlock upwards, and appends each
// record, converted by FileBlock, to one buffer; the file is written only after every block has
// arrived. Returns false when MayStart refuses, when a block is not received, or when the file
// cannot be written.
bool PanelBackups::BackupPresets(const QString& path, int last)
{
    if (!MayStart(QStringLiteral("Backup Presets")))
        return false;
    BusyScope busy(services_);
    // A requested last of 0 or less becomes 1, so at least presets 0 and 1 are read; a larger
    // value is capped at kMaxLastPreset.
    last = qBound(1, last, kMaxLastPreset);
    ports_->SetProgressMaximum(last);
    services_.AddMessage(QStringLiteral("Save Presets 0..%1 to DAT File \"%2\"").arg(last).arg(QFileInfo(path).fileName()));

    // What the module sent on its own (the values a recall changed) is taken first, so the first
    // block read does not meet it.
    for (int i = 0; i < kUnaskedFrames; ++i)
        link_.Poll();
    QByteArray bytes;
    QString failure;
    // A non-empty failure ends the loop at the first missing block, so the later blocks are not
    // requested.
    for (int k = 0; k <= last && failure.isEmpty(); ++k) {
        ports_->SetPanelBusy(true, kBusyMs);
        ports_->SetProgress(k + 1);
        const int block = kFirstPresetBlock + k;
        if (const LinkResult r = link_.Read(t_block_request::flash_block, block); r) {
            Log(QStringLiteral("# DF Block %1 received").arg(block));
            bytes += FileBlock(link_.Context().data.Read(0, kRecordSize));
        } else {
            failure = QStringLiteral("DF Block %1 not received (%2)").arg(block).arg(r.Describe());
        }
        // Runs the event loop between blocks so the progress bar and the lamp repaint during a
        // long backup.
        PumpDelay(0);
    }
    if (failure.isEmpty()) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
        // write or a failed commit leaves any earlier file as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            failure = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    // Reset on both paths, so a failed backup leaves neither the bar nor the lamp showing
    // progress.
    ports_->SetProgress(0);
    ports_->SetPanelBusy(false, 0);
    if (!failure.isEmpty()) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Preset backup failed: %1 - no file written!").arg(failure));
        return false;
    }
    services_.AddMessage(QStringLiteral("Done."));
    services_.AddMessage(QStringLiteral("Saved DAT file with %1 presets to file %2").arg(last).arg(QFileInfo(path).absoluteFilePath()));
    Log(QStringLiteral("# File may be copied to SD card as \"presets.dat\""));
    Log(QStringLiteral("# to be loaded on next update."));
    return true;
}

// Refuses a file that does not parse as a preset block file, naming its problem; otherwise asks
// for confirmation and shows the file's records. False on refusal or on Cancel, and nothing has
// been sent to the module in either case.
bool PanelBackups::AcceptPresetFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const t_preset_block_file file = ReadPresetBlockFile(path, 1);
    if (!file.ok) {
        Refuse(QStringLiteral("ERROR: \"%1\" is not a preset backup: it %2 - nothing sent!").arg(name, file.problem));
        return false;
    }
    // Block k goes to preset k: a restore always overwrites preset 0, the start-up preset.
    const int count = int(file.records.size());
    // For example, a file with 3 records asks about "presets 0..2"; a single record gets its own
    // wording, because it replaces only the start-up preset.
    const QString question =
        count == 1 ? QStringLiteral("Restore 1 preset from \"%1\" into the KJ6.5 as preset 0, the start-up preset?").arg(name)
                   : QStringLiteral("Restore %1 presets from \"%2\" into the KJ6.5 as presets 0..%3? "
                                    "Preset 0, the start-up preset, is among them.")
                         .arg(count)
                         .arg(name)
                         .arg(count - 1);
    if (!ports_->ConfirmRestore(question, RecordLines(file.records))) {
        Log(QStringLiteral("# Restore Presets: not confirmed; nothing sent"));
        return false;
    }
    return true;
}

bool PanelBackups::RestorePresets(const QString& path)
{
    // Short-circuit order: no file is read unless MayStart agrees, and the engine uploads from the
    // same path only after the user confirms.
    return MayStart(QStringLiteral("Restore Presets")) && AcceptPresetFile(path) && engine_.UploadPresets(path);
}

}  // namespace kj65
