// "Backup Presets" and "Restore Presets": the preset block file, one 4096-byte block per preset.
#include "panel/panel_backups.h"

#include "link/event_wait.h"
#include "link/link.h"
#include "panel/preset_record.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QFileInfo>
#include <QSaveFile>

namespace kj65 {

using namespace preset;

namespace {
constexpr int kBusyMs = 1000;
constexpr int kUnaskedFrames = 8;  // a recall reports 496 values in two frames
}

bool PanelBackups::BackupPresets(const QString& path, int last)
{
    if (!MayStart(QStringLiteral("Backup Presets")))
        return false;
    BusyScope busy(services_);
    last = qBound(1, last, kMaxLastPreset);
    ports_->SetProgressMaximum(last);
    services_.AddMessage(QStringLiteral("Save Presets 0..%1 to DAT File \"%2\"").arg(last).arg(QFileInfo(path).fileName()));

    // What the module sent on its own (the values a recall changed) is taken first, so the first
    // block read does not meet it.
    for (int i = 0; i < kUnaskedFrames; ++i)
        link_.Poll();
    QByteArray bytes;
    QString failure;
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
        PumpDelay(0);
    }
    if (failure.isEmpty()) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            failure = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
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

bool PanelBackups::RestorePresets(const QString& path)
{
    if (!MayStart(QStringLiteral("Restore Presets")))
        return false;
    const QFileInfo info(path);
    if (info.isFile() && info.size() > qint64(kMaxPresets) * kBlockSize) {
        services_.AddErrorMessage(QStringLiteral("ERROR: \"%1\" holds more than %2 presets - nothing sent!")
                                      .arg(info.fileName())
                                      .arg(kMaxPresets));
        return false;
    }
    return engine_.UploadPresets(path);
}

}  // namespace kj65
