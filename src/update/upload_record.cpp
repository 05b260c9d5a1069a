/*
 * Resets an upload record while carrying over its checksums and script flag, and builds the framed
 * summary lines shown at the end of an update. The summary lists each kind whose flag is set, then
 * the lines in NotUpdated.
 */
#include "update/upload_record.h"

#include <utility>

namespace kj65 {

void ClearUploadRecord(t_UploadRecord& record)
{
    // A default-constructed record has every flag false and FilesWritten and NotUpdated empty, so
    // only the four fields copied below survive the clear.
    t_UploadRecord cleared;
    cleared.ScriptRunning = record.ScriptRunning;
    cleared.FirmwareChecksum = record.FirmwareChecksum;
    cleared.EepromChecksum = record.EepromChecksum;
    cleared.LastChecksum = record.LastChecksum;
    record = cleared;
}

QStringList UpdateSummaryLines(const t_UploadRecord& r, bool failed)
{
    // The rows set the summary's order, which differs from the struct's: Basic CC Sets comes
    // before Custom CC Sets.
    const std::pair<bool, const char*> rows[] = {
        {r.FirmwareUploaded, "Firmware"},
        {r.EepromUploaded, "EEPROM (Defaults)"},
        {r.FpgaUploaded, "FPGA (Sound Engine)"},
        {r.ScanDriverUploaded, "Scan Driver"},
        {r.WavesetsUploaded, "Wavesets"},
        {r.TaperingsUploaded, "Taperings"},
        {r.FirUploaded, "FIR coefficients"},
        {r.PresetsUploaded, "Presets"},
        {r.DspUpdated, "DSP (GM Synth, Efx)"},
        {r.StandardCcUploaded, "Basic CC Sets"},
        {r.CustomCcUploaded, "Custom CC Sets"},
    };
    QStringList lines{QStringLiteral("####### UPDATE SUMMARY #######")};
    for (const auto& [set, text] : rows)
        if (set)
            lines << QString::fromLatin1(text);
    // Only the header means no kind was written. The up-to-date line needs both failed false and
    // NotUpdated empty; for example, failed false with one NotUpdated line gives No update step
    // completed, followed by that line.
    if (lines.size() == 1)
        lines << (!failed && r.NotUpdated.isEmpty() ? QStringLiteral("No updates done, device is up to date.")
                                         : QStringLiteral("No update step completed."));
    lines << r.NotUpdated;
    lines << QStringLiteral("##########################");
    return lines;
}

}  // namespace kj65
