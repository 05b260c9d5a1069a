/*
 * Sends update files to the module block by block over the open link, either MIDI SysEx or FTDI
 * serial. Begin loads the file into the upload buffer and refuses sample files unless the module
 * identifies as the virtual one. The upload loop then sends each block, asks the module to store
 * it, reports progress and offers a cancel between blocks. Finish turns the outcome into the
 * buffer checksum or -1. The methods for each file kind check the file's size first, record their
 * outcome in the shared UploadRecord and, for firmware and EEPROM, clear the finalized flag; the
 * group methods upload numbered files from one folder under a single planned total.
 */
#include "update/upload_engine.h"

#include "link/link.h"
#include "link/reply_parse.h"
#include "update/module_holdings.h"
#include "update/sample_marker.h"
#include "update/update_services.h"
#include "update/update_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kj65 {

namespace {

constexpr int kFinalizedOffMs = 250;
constexpr int kIdentifyMs = 500;
constexpr int kBlock = UploadBuffer::kBlock;

const QString kTransferFailed = QStringLiteral("ERROR: Transfer failed!");

}  // namespace

// The block range comes from startBlock and the two counts. For example, start 10, planned 4 and
// sent 2 give "Flash blocks 10..11 hold the new file, blocks 12..13 do not."
QString t_transfer_report::Describe() const
{
    if (blocksSent == 0)
        return QStringLiteral("No block of the file was written; flash blocks %1..%2 are unchanged.")
            .arg(startBlock)
            .arg(startBlock + blocksPlanned - 1);
    QString text = QStringLiteral("Flash blocks %1..%2 hold the new file").arg(startBlock).arg(startBlock + blocksSent - 1);
    if (blocksSent < blocksPlanned)
        text += QStringLiteral(", blocks %1..%2 do not.").arg(startBlock + blocksSent).arg(startBlock + blocksPlanned - 1);
    else
        text += QLatin1Char('.');
    return text;
}

// The watch handle is stored so that the destructor can remove the lambda, which captures this.
UploadEngine::UploadEngine(Link& link, UpdateServices& services) : link_(link), services_(services)
{
    // Another connection may lead to another module.
    linkWatch_ = QObject::connect(&link_, &Link::connectedChanged, [this](bool) { identity_ = t_module_identity::unknown; });
}

// Disconnecting here stops a later connectedChanged signal from reaching an engine that has been
// destroyed.
UploadEngine::~UploadEngine() { QObject::disconnect(linkWatch_); }

QString UploadEngine::NameOf(const QString& path) const { return QFileInfo(path).fileName(); }

// ---- Loading ----------------------------------------------------------------------------------

qint64 UploadEngine::LoadUploadBuffer(const QString& path)
{
    // Returns the file size, or -1 after logging an error. A missing file and a file that is too
    // large share one message.
    switch (buffer_.Load(path)) {
    case t_load_status::ok:
        return buffer_.FileSize();
    case t_load_status::missing:
    case t_load_status::too_large:
        services_.AddErrorMessage(QStringLiteral("ERROR: File not found or size does not match!"));
        break;
    case t_load_status::short_read:
        services_.AddErrorMessage(QStringLiteral("ERROR: File \"%1\" could not be read whole.").arg(NameOf(path)));
        break;
    }
    return -1;
}

// ---- Sample files -----------------------------------------------------------------------------

UploadEngine::t_module_identity UploadEngine::Identify()
{
    // The answer is cached until the link's connection changes.
    if (identity_ != t_module_identity::unknown)
        return identity_;
    const LinkResult r = link_.Command(QString::fromLatin1(sample_marker::kIdentifyLine), kIdentifyMs);
    // Any reply, even a module error, settles the answer; only an ok reply that reads as the
    // virtual module marks the module as virtual.
    if (r.outcome == Outcome::ok || r.outcome == Outcome::module_error) {
        // Any answer settles it for this connection; a real module answers "ERR" or something else.
        identity_ = r.Ok() && IsVirtualModuleReply(r.reply.toLatin1()) ? t_module_identity::virtual_module
                                                                        : t_module_identity::other;
        return identity_;
    }
    // No answer says nothing about the module; the question is asked again with the next file.
    return t_module_identity::unknown;
}

// An empty result means there is no objection: either the file ends without the sample marker or
// the module is the virtual one. The identify command is sent only for sample files, so ordinary
// files cost no extra round trip.
QString UploadEngine::SampleProblem(const QString& path, const QByteArray& fileEnd)
{
    if (!IsSampleUpdateFile(fileEnd))
        return {};
    switch (Identify()) {
    case t_module_identity::virtual_module:
        return {};
    case t_module_identity::other:
        return QStringLiteral("ERROR: %1 is a sample file for the virtual module only, nothing sent.").arg(NameOf(path));
    case t_module_identity::unknown:
        break;
    }
    return QStringLiteral("ERROR: No reply from the module (asked whether it is the virtual module before sending "
                          "the sample file %1), nothing sent.")
        .arg(NameOf(path));
}

bool UploadEngine::SampleAllowed(const QString& path, const QByteArray& fileEnd)
{
    const QString problem = SampleProblem(path, fileEnd);
    if (problem.isEmpty())
        return true;
    services_.AddErrorMessage(problem);
    return false;
}

QByteArray UploadEngine::FileEnd(const QString& path)
{
    QFile file(path);
    QByteArray end;
    // For a file shorter than the trailer, the seek goes to 0 and the whole file is read; a file
    // that cannot be opened gives an empty result.
    if (file.open(QIODevice::ReadOnly) && file.seek(qMax<qint64>(0, file.size() - sample_marker::kTrailerSize)))
        end = file.read(sample_marker::kTrailerSize);
    return end;
}

bool UploadEngine::Checked(t_update_file kind, const QString& path)
{
    // The size is checked first, so a file of the wrong size never triggers the identify query.
    return SizeChecked(kind, path) && SampleAllowed(path, FileEnd(path));
}

// Runs the same checks as Checked, but returns the message instead of logging it, so that a caller
// can check files before starting. An empty result means the file passes.
QString UploadEngine::CheckFile(t_update_file kind, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("ERROR: %1 not found (looked for %2).").arg(info.fileName(), path);
    if (!SizeFits(kind, info.size()))
        return QStringLiteral("ERROR: %1 holds %2 bytes; a %3 file must hold %4.")
            .arg(info.fileName())
            .arg(info.size())
            .arg(QLatin1String(BlockMapRow(kind).label), SizeRuleText(kind));
    return SampleProblem(path, FileEnd(path));
}

// ---- Transfers --------------------------------------------------------------------------------

bool UploadEngine::Begin(const QString& path, int startBlock)
{
    // The report is reset before anything can fail, and startBlock is set first, so the report
    // never carries counts from an earlier transfer.
    report_ = {};
    report_.startBlock = startBlock;
    const qint64 n = LoadUploadBuffer(path);
    if (n < 0)
        return false;
    // The trailer is taken from the loaded buffer, not from the disk: it is the last kTrailerSize
    // bytes read, or the whole file when it is smaller.
    if (!SampleAllowed(path, buffer_.Bytes(qMax<qint64>(0, n - sample_marker::kTrailerSize), int(qMin<qint64>(n, sample_marker::kTrailerSize)))))
        return false;
    // For example, a 10000-byte file pads to 12288 bytes, which is 3 blocks planned.
    report_.blocksPlanned = int(buffer_.TransferLength() / kBlock);
    fileName_ = QFileInfo(path).fileName();
    link_.LogLine(QStringLiteral("%1 Bytes read from file %2").arg(n).arg(path));
    link_.LogLine(QStringLiteral("File Buffer Checksum: %1").arg(buffer_.Checksum()));
    // The clock starts after loading, so the transfer rate counts only sending time.
    clock_.start();
    return true;
}

// The report is cleared and -1 returned, so callers treat a missing link like any other failed
// transfer.
qint32 UploadEngine::NoLink(const char* which)
{
    report_ = {};
    link_.LogLine(QStringLiteral("### ERROR: No %1 link to the module is open, nothing sent.").arg(QLatin1String(which)));
    return -1;
}

// Sent bytes are capped at the total. For example, 8192 of 12288 gives 66 percent. The rate is the
// bytes sent divided by the elapsed time. The whole update's time left is filled in only when the
// services return a planned byte count of zero or more.
void UploadEngine::ReportBlock(qint64 sent, qint64 total)
{
    t_transfer_progress p;
    p.bytesSent = qMin(sent, total);
    p.bytesTotal = total;
    p.percent = total > 0 ? int(p.bytesSent * 100 / total) : 100;
    const qint64 ms = clock_.isValid() ? clock_.elapsed() : 0;
    p.bytesPerSecond = ms > 0 ? double(p.bytesSent) * 1000.0 / double(ms) : 0;
    p.fileName = fileName_;
    p.startBlock = report_.startBlock;
    p.updateBytesLeft = services_.PlannedBytesLeft(p.bytesSent, total);
    if (p.updateBytesLeft >= 0)
        p.updateSecondsLeft = UpdateSecondsLeft(p.updateBytesLeft, link_.Kind(), p.bytesPerSecond);
    services_.Progress().Report(p);
}

// An unconfirmed store or a cancel turns the result into -1 even when every chunk went out. The
// closing message and the progress reset happen in every case.
qint32 UploadEngine::Finish(qint32 checksum, bool storeFailed)
{
    if (storeFailed) {
        services_.AddErrorMessage(QStringLiteral("ERROR: The module did not confirm storing every block."));
        checksum = -1;
    }
    if (report_.cancelled) {
        services_.AddErrorMessage(QStringLiteral("Upload cancelled. ") + report_.Describe());
        checksum = -1;
    }
    services_.AddMessage(QStringLiteral("Last block sent, upload finished."));
    services_.Progress().SetPosition(0);
    // Only the leading run of confirmed blocks counts as sent, capped at the padded file length.
    services_.TransferSent(qMin(qint64(report_.blocksSent) * kBlock, buffer_.TransferLength()));
    report_.checksum = checksum;
    return checksum;
}

// ---- MIDI -------------------------------------------------------------------------------------

qint32 UploadEngine::UploadMidi(const QString& path, int startBlock, int blockLength)
{
    // The busy state is held for the whole call, including the early returns.
    BusyScope busy(services_);
    if (link_.Kind() != LinkKind::MidiSysEx)
        return NoLink("MIDI");
    // A block length outside 1..4096 is refused before anything is loaded.
    if (blockLength <= 0 || blockLength > kBlock) {
        report_ = {};
        link_.LogLine(QStringLiteral("### ERROR: Block length %1 is not 1..4096, nothing sent.").arg(blockLength));
        return -1;
    }
    if (!Begin(path, startBlock))
        return -1;
    // last is the index of the final byte of the padded transfer, not of the file.
    const qint64 last = buffer_.TransferLength() - 1;
    const quint16 checksum = buffer_.Checksum();
    services_.Progress().SetMaximum(last);

    qint64 offset = 0;
    int chunk = 0;
    int block = startBlock;
    bool failed = false;
    bool storeFailed = false;
    for (;;) {
        // Chunks starting past blockLength within their block are skipped but still step the
        // offset, so a block length below 4096 sends only the front part of each block.
        if (offset % kBlock <= blockLength) {
            const LinkResult r = link_.SendChunk(buffer_.Bytes(offset, kChunkSize), chunk);
            // A missing reply ends the transfer at once. Finish is not called, so nothing reports
            // the bytes sent, and the "Power cycle" advice is logged.
            if (r.outcome == Outcome::no_reply) {
                services_.AddErrorMessage(QStringLiteral("ERROR: MIDI SysEx stuck."));
                services_.AddMessageOnly(QStringLiteral("Power cycle may be required!"));
                services_.Progress().SetPosition(0);
                report_.checksum = -1;
                return -1;
            }
            // Any other send failure breaks to Finish with -1.
            if (!r) {
                services_.AddErrorMessage(QStringLiteral("ERROR: MIDI Communication failed"));
                failed = true;
                break;
            }
        }
        ++chunk;
        offset += kChunkSize;
        // A store is requested at each 4096-byte boundary and after the chunk that passes the last
        // byte.
        if (offset % kBlock == 0 || offset > last) {
            const LinkResult stored = link_.StoreFlashBlock(block, blockLength);
            link_.LogLine(QStringLiteral("# %1 Bytes Block #%2 sent").arg(blockLength).arg(block));
            // Only a closed link aborts; other store errors mark storeFailed and the remaining
            // blocks are still sent.
            if (stored.outcome == Outcome::link_closed) {
                services_.AddErrorMessage(QStringLiteral("ERROR: MIDI Communication failed"));
                failed = true;
                break;
            }
            if (!stored) {
                // As over the serial cable: a store the module did not confirm counts as failed.
                link_.LogLine(QStringLiteral("### ERROR: Block #%1 not stored: %2").arg(block).arg(stored.why));
                storeFailed = true;
            } else if (!storeFailed) {
                ++report_.blocksSent;
            }
            ++block;
            chunk = 0;
            ReportBlock(offset, last + 1);
            // A cancel is offered only while data remains, never after the final block.
            if (offset <= last && CancelAtBoundary(services_, &report_)) {
                report_.cancelled = true;
                break;
            }
        }
        services_.Progress().SetPosition(offset);
        QCoreApplication::processEvents();
        // The loop ends after the chunk that moves the offset past the last byte.
        if (offset > last)
            break;
    }
    return Finish(failed ? -1 : qint32(checksum), storeFailed);
}

// ---- FTDI -------------------------------------------------------------------------------------

bool UploadEngine::SendFtdiBlock(qint64 offset)
{
    if (link_.Kind() != LinkKind::FtdiSerial)
        return false;
    // Each block is written at position 0 of the link's data context before the link is asked to
    // send it.
    link_.Context().data.Write(0, buffer_.Bytes(offset, kBlock));
    return link_.SendFlashBlock().Ok();
}

qint32 UploadEngine::UploadFtdi(const QString& path, int startBlock)
{
    BusyScope busy(services_);
    if (link_.Kind() != LinkKind::FtdiSerial)
        return NoLink("FTDI");
    if (!Begin(path, startBlock))
        return -1;
    const qint64 n = buffer_.FileSize();
    const quint16 checksum = buffer_.Checksum();
    // The progress maximum comes from the file size, while positions advance by whole blocks.
    services_.Progress().SetMaximum(n - 1);

    // The link must sync before the first block; if it fails, the transfer returns -1 without
    // calling Finish.
    if (!link_.Sync()) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Sync failed - cancelled!"));
        return -1;
    }
    services_.Progress().SetPosition(1000);

    qint64 offset = 0;
    int block = startBlock;
    bool ok = true;
    bool storeFailed = false;
    // ok is cleared at the top of each pass, so losing the FTDI link mid-transfer ends the loop as
    // a failure.
    while (offset < n && ok) {
        ok = false;
        if (link_.Kind() != LinkKind::FtdiSerial)
            break;
        ok = SendFtdiBlock(offset);
        if (ok) {
            // As over MIDI, blocksSent counts only blocks before the first unconfirmed store.
            if (link_.StoreFlashBlock(block, kBlock)) {
                if (!storeFailed)
                    ++report_.blocksSent;
            } else {
                link_.LogLine(QStringLiteral("### ERROR: Block #%1 not stored!").arg(block));
                storeFailed = true;
            }
            link_.LogLine(QStringLiteral("4096 Bytes Block #%1 sent").arg(block));
        }
        offset += kBlock;
        ++block;
        services_.Progress().SetPosition(offset);
        if (ok)
            ReportBlock(offset, buffer_.TransferLength());
        QCoreApplication::processEvents();
        // A cancel is offered only after a block went out and data remains.
        if (ok && offset < n && CancelAtBoundary(services_, &report_)) {
            report_.cancelled = true;
            break;
        }
    }
    if (!ok)
        services_.AddErrorMessage(QStringLiteral("ERROR: FTDI Communication failed"));
    return Finish(ok ? qint32(checksum) : -1, storeFailed);
}

// ---- Either link ------------------------------------------------------------------------------

qint32 UploadEngine::Transfer(const QString& path, int startBlock, int blockLength)
{
    // The link kind decides the path; blockLength matters only for MIDI. Without a link, the error
    // names no link kind.
    switch (link_.Kind()) {
    case LinkKind::FtdiSerial:
        return UploadFtdi(path, startBlock);
    case LinkKind::MidiSysEx:
        return UploadMidi(path, startBlock, blockLength);
    case LinkKind::None:
        break;
    }
    return NoLink("");
}

void UploadEngine::TransferFailed() { services_.AddErrorMessage(kTransferFailed); }

bool UploadEngine::UploadBlocks(const QString& path, int startBlock, int blockLength)
{
    // The result, either the checksum or -1, becomes LastChecksum, which ShadowVerify later
    // compares with the module's answer.
    const qint32 result = Transfer(path, startBlock, blockLength);
    if (result >= 0)
        services_.AddMessage(QStringLiteral("Done."));
    else
        TransferFailed();
    services_.UploadRecord.LastChecksum = result;
    return result >= 0;
}

void UploadEngine::Wrote(const QString& path) { services_.UploadRecord.FilesWritten << NameOf(path); }

bool UploadEngine::UploadFileBlocks(t_update_file kind, const QString& path, int index)
{
    // The start block comes from the kind and index, and the MIDI block length from the kind's
    // block-map row. The file name is recorded only on success.
    if (!UploadBlocks(path, StartBlock(kind, index), BlockMapRow(kind).midiBlockLength))
        return false;
    Wrote(path);
    return true;
}

bool UploadEngine::SizeChecked(t_update_file kind, const QString& path)
{
    const QFileInfo info(path);
    // A missing path counts as size 0, so SizeFits alone decides whether it is refused.
    const qint64 size = info.isFile() ? info.size() : 0;
    if (SizeFits(kind, size))
        return true;
    services_.AddErrorMessage(QStringLiteral("ERROR: File not found or size does not match!"));
    return false;
}

// ---- One file of each kind --------------------------------------------------------------------

bool UploadEngine::UploadFirmware(const QString& path)
{
    t_UploadRecord& rec = services_.UploadRecord;
    // The flags are reset before the checks, so a refused or failed upload leaves them showing no
    // firmware.
    rec.FirmwareUploaded = false;
    rec.FirmwareChecksum = -1;
    if (!Checked(t_update_file::firmware, path))
        return false;
    const qint32 result = Transfer(path, StartBlock(t_update_file::firmware), BlockMapRow(t_update_file::firmware).midiBlockLength);
    // Success marks both activation and reload as pending and keeps the checksum for them.
    if (result >= 0) {
        rec.FirmwareUploaded = true;
        rec.ActivationPending = true;
        rec.ReloadPending = true;
        rec.FirmwareChecksum = result;
        Wrote(path);
    } else {
        TransferFailed();
    }
    // Runs after any transfer attempt, failed or not, but only once the file passed its checks.
    ClearFinalized();
    rec.LastChecksum = result;
    return result >= 0;
}

void UploadEngine::ClearFinalized()
{
    // New content makes the board unfinalized whatever the module answers: the finalize step
    // sets the flag again, and the board information here already says not finalized.
    if (const LinkResult r = link_.Command(QStringLiteral("FIN=0"), kFinalizedOffMs); !r)
        link_.LogLine(QStringLiteral("### WARNING: FIN=0 not confirmed: ") + r.Describe());
    link_.BoardInfo.IsFinalized = false;
}

bool UploadEngine::UploadEeprom(const QString& path)
{
    t_UploadRecord& rec = services_.UploadRecord;
    rec.EepromUploaded = false;
    rec.EepromChecksum = -1;
    if (!Checked(t_update_file::eeprom, path))
        return false;
    services_.AddMessage(QStringLiteral("Sending EEPROM file \"%1\"...").arg(NameOf(path)));
    const qint32 result = Transfer(path, StartBlock(t_update_file::eeprom), BlockMapRow(t_update_file::eeprom).midiBlockLength);
    if (result >= 0) {
        rec.EepromUploaded = true;
        rec.ActivationPending = true;
        Wrote(path);
    } else {
        TransferFailed();
    }
    ClearFinalized();
    rec.LastChecksum = result;
    // On failure the EEPROM checksum becomes -1 along with LastChecksum.
    rec.EepromChecksum = result;
    return result >= 0;
}

bool UploadEngine::UploadFpga(const QString& path, bool useShadow)
{
    t_UploadRecord& rec = services_.UploadRecord;
    rec.FpgaUploaded = false;
    // Shadow memory is used only when the caller asks for it and the board reports having it. It
    // moves the start block and requires the verify step.
    const bool shadow = useShadow && link_.BoardInfo.HasShadowMem;
    if (!Checked(t_update_file::fpga, path))
        return false;
    services_.AddMessage(QStringLiteral("Sending FPGA Sound Engine file \"%1\"...").arg(NameOf(path)));
    const qint32 result = Transfer(path, StartBlock(t_update_file::fpga, 0, shadow), BlockMapRow(t_update_file::fpga).midiBlockLength);
    rec.LastChecksum = result;
    if (result < 0) {
        TransferFailed();
        return false;
    }
    // With shadow memory, the upload counts only once the module's checksum matches and the copy
    // succeeds; otherwise FpgaUploaded stays false.
    if (shadow && !ShadowVerify(8520, 10000, 30000, true))
        return false;
    rec.FpgaUploaded = true;
    Wrote(path);
    return true;
}

bool UploadEngine::UploadScanDriver(const QString& path, bool useShadow)
{
    services_.AddMessageOnly(QString());
    const bool shadow = useShadow && link_.BoardInfo.HasShadowMem;
    if (!Checked(t_update_file::scan_driver, path))
        return false;
    services_.AddMessage(QStringLiteral("Sending ScanDriver file \"%1\"...").arg(NameOf(path)));
    if (!UploadBlocks(path, StartBlock(t_update_file::scan_driver, 0, shadow), BlockMapRow(t_update_file::scan_driver).midiBlockLength))
        return false;
    if (shadow && !ShadowVerify(8521, 1500, 3500, false))
        return false;
    Wrote(path);
    return true;
}

// Must run directly after the shadow transfer, because it compares the module's "param?" reply
// with LastChecksum. It then sends "param=sum" to copy the shadow image into place; each step
// fails with "not updated" messages.
bool UploadEngine::ShadowVerify(ParamNumber param, int queryMs, int copyMs, bool fpga)
{
    BusyScope busy(services_);
    const qint32 sum = services_.UploadRecord.LastChecksum;
    const QString notUpdated = fpga ? QStringLiteral("FPGA not updated!") : QStringLiteral("Scan Driver not updated!");
    const LinkResult query = link_.Command(QStringLiteral("%1?").arg(param), queryMs);
    if (!query.Ok() || ReplyInt(query.reply) != sum) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Shadow Flash Checksum FAILED, is: ") + query.reply);
        services_.AddErrorMessage(QStringLiteral("File Checksum is: %1").arg(sum));
        services_.AddErrorMessage(notUpdated);
        return false;
    }
    services_.AddMessage(QStringLiteral("Shadow Flash Checksum match OK: ") + query.reply);
    const LinkResult copy = link_.Command(QStringLiteral("%1=%2").arg(param).arg(sum), copyMs);
    if (!copy.Ok()) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Copy from shadow mem failed: ") +
                                  (copy.reply.isEmpty() ? copy.Describe() : copy.reply));
        services_.AddErrorMessage(notUpdated);
        return false;
    }
    if (fpga)
        link_.LogLine(QStringLiteral("# FPGA image copied from shadow mem"));
    else
        services_.AddMessage(QStringLiteral("Scan Driver copied from shadow mem"));
    return true;
}

bool UploadEngine::UploadWaveset(const QString& path, int k)
{
    // The index is range-checked before the file, so a bad index fails without any message.
    if (k < 0 || k > BlockMapRow(t_update_file::waveset).maxIndex || !Checked(t_update_file::waveset, path))
        return false;
    services_.AddMessage(QStringLiteral("Sending Wave file \"%1\"...").arg(NameOf(path)));
    return UploadFileBlocks(t_update_file::waveset, path, k);
}

bool UploadEngine::UploadTaper(const QString& path, int index)
{
    if (index < 0 || index > BlockMapRow(t_update_file::taper).maxIndex || !Checked(t_update_file::taper, path))
        return false;
    services_.AddMessage(QStringLiteral("Sending Taper file \"%1\"...").arg(NameOf(path)));
    return UploadFileBlocks(t_update_file::taper, path, index);
}

bool UploadEngine::UploadFirCoefficients(const QString& path)
{
    if (!Checked(t_update_file::fir, path))
        return false;
    services_.AddMessageOnly(QStringLiteral("Sending FIR COE file \"%1\"...").arg(NameOf(path)));
    return UploadFileBlocks(t_update_file::fir, path, 0);
}

bool UploadEngine::UploadPresets(const QString& path)
{
    if (!Checked(t_update_file::presets, path))
        return false;
    services_.AddMessage(QStringLiteral("Sending Preset file \"%1\"...").arg(NameOf(path)));
    // For example, a 20480-byte file is 5 blocks, which reports 4 presets: one block is not
    // counted.
    services_.AddMessage(QStringLiteral("File contains %1 presets").arg(QFileInfo(path).size() / kBlock - 1));
    return UploadFileBlocks(t_update_file::presets, path, 0);
}

bool UploadEngine::UploadCcSet(const QString& path, int k)
{
    if (k < 0 || k > BlockMapRow(t_update_file::cc_set).maxIndex || !Checked(t_update_file::cc_set, path))
        return false;
    services_.AddMessage(QStringLiteral("Sending CC set file \"%1\"...").arg(NameOf(path)));
    return UploadFileBlocks(t_update_file::cc_set, path, k);
}

// ---- Groups -----------------------------------------------------------------------------------

bool UploadEngine::UploadGroup(const QString& path, const QString& pattern, int first, int last,
                               bool (UploadEngine::*one)(const QString&, int), int indexOffset)
{
    // Only the folder of the given path is used; each file name comes from the pattern and k. The
    // planned total adds each file's padded size, counting missing files as 0, and is set on the
    // services for the scope of the loop. The group stops at the first file that fails.
    const QDir folder = QFileInfo(path).absoluteDir();
    qint64 planned = 0;
    for (int k = first; k <= last; ++k)
        planned += UploadBuffer::PaddedSize(QFileInfo(folder.filePath(pattern.arg(k))).size());
    UpdatePlanScope plan(services_, planned);
    for (int k = first; k <= last; ++k)
        if (!(this->*one)(folder.filePath(pattern.arg(k)), k + indexOffset))
            return false;
    return true;
}

bool UploadEngine::UploadAllWavesets(const QString& path)
{
    // Sends waveset0.bin to waveset7.bin as indices 0..7.
    return UploadGroup(path, QStringLiteral("waveset%1.bin"), 0, 7, &UploadEngine::UploadWaveset, 0);
}

bool UploadEngine::UploadAllTaperings(const QString& path)
{
    // Sends taper1.dat to taper4.dat as indices 0..3, by way of the -1 offset.
    return UploadGroup(path, QStringLiteral("taper%1.dat"), 1, 4, &UploadEngine::UploadTaper, -1);
}

bool UploadEngine::UploadStandardCcSets(const QString& path)
{
    // Sends ccset0.dat to ccset8.dat as sets 0..8.
    return UploadGroup(path, QStringLiteral("ccset%1.dat"), 0, 8, &UploadEngine::UploadCcSet, 0);
}

}  // namespace kj65
