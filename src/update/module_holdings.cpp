/*
 * Turns the upload record and an optional unfinished transfer into sentences about what the module
 * holds after a stop. FileAt maps a transfer's start block back to a kind by scanning the block
 * map. HalfWritten phrases the unfinished transfer for that kind. ModuleHoldings adds the record's
 * pending activations and the lost finalized state to that text. CancelAtBoundary hands
 * ModuleHoldings to UpdateServices::StopHere as a callable, but only while a cancel question or
 * request is pending.
 */
#include "update/module_holdings.h"

#include "update/block_map.h"
#include "update/update_services.h"

namespace kj65 {

namespace {

struct t_stopped_file {
    // These defaults are the result for an unknown block. While known is false, kind carries no
    // meaning.
    t_update_file kind = t_update_file::presets;
    bool known = false;
    bool shadow = false;
};

// The kind of file a transfer to startBlock carries.
t_stopped_file FileAt(int startBlock)
{
    // Kinds are tried in this order, and each kind's shadow start comes before its live starts. A
    // block shared by two kinds resolves to the earlier one. For example, 688 gives the scan
    // driver shadow and 972 gives waveset index 3.
    for (t_update_file kind : {t_update_file::fpga, t_update_file::scan_driver, t_update_file::presets,
                               t_update_file::cc_set, t_update_file::eeprom, t_update_file::taper, t_update_file::fir,
                               t_update_file::waveset, t_update_file::firmware}) {
        const t_block_map_row& row = BlockMapRow(kind);
        if (row.shadowBlock >= 0 && row.shadowBlock == startBlock)
            return {kind, true, true};
        for (int k = 0; k <= row.maxIndex; ++k)
            if (StartBlock(kind, k) == startBlock)
                return {kind, true, false};
    }
    return {};
}

QString Blocks(const t_transfer_report& r)
{
    // For example, start 960 with 4 planned and 2 sent gives "flash blocks 960..961 of 960..963
    // are new".
    const int last = r.startBlock + r.blocksPlanned - 1;
    if (r.blocksSent == 0)
        return QStringLiteral("none of flash blocks %1..%2 is new").arg(r.startBlock).arg(last);
    return QStringLiteral("flash blocks %1..%2 of %1..%3 are new").arg(r.startBlock).arg(r.startBlock + r.blocksSent - 1).arg(last);
}

QString HalfWritten(const t_transfer_report& r)
{
    const t_stopped_file file = FileAt(r.startBlock);
    const QString blocks = Blocks(r);
    // A shadow start gets this sentence whatever the kind, because the live copy was not touched.
    if (file.known && file.shadow)
        return QStringLiteral("Part of the new %1 is in the shadow area only (%2); the module keeps its current one. "
                              "Run that update again to install it.")
            .arg(QLatin1String(BlockMapRow(file.kind).label), blocks);
    // A start block outside the map gets a generic sentence with no file name.
    if (!file.known)
        return QStringLiteral("Only part of the file is written (%1): upload it again.").arg(blocks);
    switch (file.kind) {
    case t_update_file::fpga:
        return QStringLiteral("The FPGA sound engine image is half written (%1). Do not power off the module: run the "
                              "FPGA update again now.")
            .arg(blocks);
    case t_update_file::scan_driver:
        return QStringLiteral("The scan driver is half written (%1). Do not power off the module: run the scan driver "
                              "update again now.")
            .arg(blocks);
    case t_update_file::firmware:
        return QStringLiteral("The new firmware was sent only in part (%1); it is not activated and the module keeps "
                              "running its current firmware. Run the firmware update again.")
            .arg(blocks);
    case t_update_file::eeprom:
        return QStringLiteral("The new EEPROM defaults were sent only in part (%1); they are not activated and the "
                              "module keeps its current ones. Run the EEPROM update again.")
            .arg(blocks);
    // Presets, CC sets, taperings, the FIR table and wavesets use the generic sentence below with
    // their table label.
    default:
        break;
    }
    return QStringLiteral("Only part of the %1 file is written (%2): upload it again.")
        .arg(QLatin1String(BlockMapRow(file.kind).label), blocks);
}

}  // namespace

QStringList ModuleHoldings(const t_UploadRecord& record, const t_transfer_report* unfinished)
{
    QStringList lines;
    bool clearsFinalized = record.FirmwareUploaded || record.EepromUploaded;
    // Only a transfer with at least one planned block and fewer blocks sent than planned counts. A
    // completed or empty transfer adds no line.
    if (unfinished && unfinished->blocksPlanned > 0 && unfinished->blocksSent < unfinished->blocksPlanned) {
        lines << HalfWritten(*unfinished);
        const t_stopped_file file = FileAt(unfinished->startBlock);
        // A half-sent firmware or EEPROM transfer also clears the finalized state, even when the
        // record shows no such upload yet.
        clearsFinalized = clearsFinalized || (file.known && (file.kind == t_update_file::firmware ||
                                                             file.kind == t_update_file::eeprom));
    }
    if (record.FirmwareUploaded && record.ActivationPending)
        lines << QStringLiteral("The new firmware was sent but is not activated: the module runs its current firmware "
                                "until \"Finalize\" activates it.");
    if (record.EepromUploaded && record.ActivationPending)
        lines << QStringLiteral("The new EEPROM defaults were sent but are not activated.");
    if (clearsFinalized)
        lines << QStringLiteral("The board is no longer finalized (a firmware or EEPROM upload clears it): finish the "
                                "update, then \"Finalize\".");
    // This fallback keeps the returned list from ever being empty.
    if (lines.isEmpty())
        lines << QStringLiteral("No file is half written; the files sent so far stay in the module.");
    return lines;
}

bool CancelAtBoundary(UpdateServices& services, const t_transfer_report* running)
{
    // Returns false without calling StopHere when neither a cancel question nor a cancel request
    // is pending.
    if (!services.CancelQuestionPending() && !services.CancelRequested())
        return false;
    // The lambda reads services.UploadRecord and running at the moment StopHere calls it, not when
    // it is created.
    return services.StopHere([&] { return ModuleHoldings(services.UploadRecord, running); });
}

}  // namespace kj65
