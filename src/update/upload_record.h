#pragma once
// What the program run has uploaded and what is still to be activated.

#include <QStringList>

namespace kj65 {

struct t_UploadRecord {
    bool FirmwareUploaded = false;
    bool EepromUploaded = false;
    bool FpgaUploaded = false;
    bool ScanDriverUploaded = false;
    bool WavesetsUploaded = false;
    bool TaperingsUploaded = false;
    bool FirUploaded = false;
    bool PresetsUploaded = false;
    bool DspUpdated = false;
    bool CustomCcUploaded = false;
    bool StandardCcUploaded = false;
    bool ActivationPending = false;
    bool ReloadPending = false;
    bool ScriptRunning = false;
    qint32 FirmwareChecksum = -1;
    qint32 EepromChecksum = -1;
    qint32 LastChecksum = -1;
    // Names of the files written completely since the record was cleared, in order.
    QStringList FilesWritten;
    // One line per update step that failed: what it did not write and what it did.
    QStringList NotUpdated;

    bool operator==(const t_UploadRecord&) const = default;
};

// Clears the upload flags and the pending activation and reload; keeps the checksums and
// ScriptRunning.
void ClearUploadRecord(t_UploadRecord& record);

// The update summary between its two frame lines: one line per kind written, then one per step
// that failed. With nothing written it says the device is up to date, or, when the update failed,
// that no step completed.
QStringList UpdateSummaryLines(const t_UploadRecord& record, bool failed);

}  // namespace kj65
