#pragma once
// The upload engine: loads an update file into the upload buffer and writes it block by block into
// the module's data flash over whichever link is open, with per-block acknowledgement and retries.
// A transfer returns the 16-bit checksum of what it sent, or -1. Every step reports through the
// message lines and the log; nothing throws. Long transfers report progress after every block and
// stop between blocks when a cancel was requested.
//
// Sample update files (made for the virtual module, update/sample_marker.h) go to the virtual module
// only: before the first one is sent on a connection the engine asks the module who it is, and a
// module that does not name itself the virtual one gets nothing of the file.

#include "link/link_types.h"
#include "update/block_map.h"
#include "update/upload_buffer.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QString>

namespace kj65 {

class Link;
class UpdateServices;

// How the last transfer ended and what it left in the module's flash.
struct t_transfer_report {
    qint32 checksum = -1;    // the buffer checksum, -1 when the transfer failed
    bool cancelled = false;  // stopped between blocks on request
    int startBlock = 0;
    int blocksPlanned = 0;   // blocks the file occupies
    int blocksSent = 0;      // blocks sent and acknowledged as stored, in order from startBlock
    bool Ok() const { return checksum >= 0; }
    // One line on what the flash now holds, for a cancelled or failed transfer.
    QString Describe() const;
};

class UploadEngine {
public:
    // Chunks of a block sent over MIDI; the write-block command after them.
    static constexpr int kChunkSize = 32;

    UploadEngine(Link& link, UpdateServices& services);
    ~UploadEngine();
    UploadEngine(const UploadEngine&) = delete;
    UploadEngine& operator=(const UploadEngine&) = delete;

    // Bytes read into the upload buffer; -1 when the file is missing, too large for the buffer
    // or could not be read whole (with a message saying which).
    qint64 LoadUploadBuffer(const QString& path);
    qint32 UploadMidi(const QString& path, int startBlock, int blockLength);
    // Over the serial cable every block is written whole.
    qint32 UploadFtdi(const QString& path, int startBlock);
    // One 4096-byte block of the upload buffer from offset, announced by "RCB=1" and sent as a
    // binary block frame after the module's ACK (the link's attempts and retry lines); false
    // without the serial link.
    bool SendFtdiBlock(qint64 offset);
    // UploadFtdi or UploadMidi for the open link, then "Done." or "ERROR: Transfer failed!";
    // the result goes to LastChecksum.
    bool UploadBlocks(const QString& path, int startBlock, int blockLength);

    // One file of each kind; true on success.
    bool UploadFirmware(const QString& path);
    bool UploadEeprom(const QString& path);
    bool UploadFpga(const QString& path, bool useShadow);
    bool UploadScanDriver(const QString& path, bool useShadow);
    bool UploadWaveset(const QString& path, int k);
    bool UploadTaper(const QString& path, int index);  // index 0..3 for taper1..taper4
    bool UploadFirCoefficients(const QString& path);
    bool UploadPresets(const QString& path);
    bool UploadCcSet(const QString& path, int k);

    // The files of a group from the folder of path (its file name is ignored); stop at the first
    // file that fails.
    bool UploadAllWavesets(const QString& path);
    bool UploadAllTaperings(const QString& path);
    bool UploadStandardCcSets(const QString& path);

    // Whether the file at path can be sent as kind, without sending anything: present, within the
    // size rule and region of kind, and not a sample file unless the module is the virtual one.
    // Empty when it can; else the error line, naming the file.
    QString CheckFile(t_update_file kind, const QString& path);

    const t_transfer_report& LastTransfer() const { return report_; }
    const UploadBuffer& Buffer() const { return buffer_; }

private:
    // FIN=0 after an upload: the new content is not finalized.
    void ClearFinalized();
    enum class t_module_identity { unknown, virtual_module, other };

    // False (with the message, nothing sent) when the file is a sample file and the module is
    // not the virtual one. fileEnd is the end of the file, at least its last 32 bytes.
    bool SampleAllowed(const QString& path, const QByteArray& fileEnd);
    // The error line when a sample file must not go to this module (also when it did not say
    // who it is); empty when the file may go.
    QString SampleProblem(const QString& path, const QByteArray& fileEnd);
    // Asks the module once per connection whether it is the virtual one; unknown when it did not
    // answer.
    t_module_identity Identify();
    static QByteArray FileEnd(const QString& path);
    // The file-size and sample-file checks of the single-file operations.
    bool Checked(t_update_file kind, const QString& path);

    // The open link's transfer; -1 without a link.
    qint32 Transfer(const QString& path, int startBlock, int blockLength);
    // Loads and logs the file; false (with the message) when it cannot be sent.
    bool Begin(const QString& path, int startBlock);
    qint32 NoLink(const char* which);
    void ReportBlock(qint64 sent, qint64 total);
    // Ends a transfer: the cancel or store messages, the closing line, the bar back to 0.
    qint32 Finish(qint32 checksum, bool storeFailed);
    // Size rule of kind for the file at path; the size message when it is not met.
    bool SizeChecked(t_update_file kind, const QString& path);
    bool ShadowVerify(ParamNumber param, int queryMs, int copyMs, bool fpga);
    bool UploadGroup(const QString& path, const QString& pattern, int first, int last, bool (UploadEngine::*one)(const QString&, int), int indexOffset);
    void TransferFailed();
    // The file went completely into its place: noted in the upload record.
    void Wrote(const QString& path);
    // UploadBlocks into the place of index of kind, noted when it succeeded.
    bool UploadFileBlocks(t_update_file kind, const QString& path, int index);
    QString NameOf(const QString& path) const;

    Link& link_;
    UpdateServices& services_;
    UploadBuffer buffer_;
    t_transfer_report report_;
    QElapsedTimer clock_;  // since the transfer started, for the rate
    QString fileName_;     // of the transfer, for the progress reports
    t_module_identity identity_ = t_module_identity::unknown;  // forgotten when the link closes or opens
    QMetaObject::Connection linkWatch_;
};

}  // namespace kj65
