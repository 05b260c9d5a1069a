#pragma once
// What the program run has uploaded and what is still to be activated.

#include <QtGlobal>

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

    bool operator==(const t_UploadRecord&) const = default;
};

// Clears the upload flags and the pending activation and reload; keeps the checksums and
// ScriptRunning.
void ClearUploadRecord(t_UploadRecord& record);

}  // namespace kj65
