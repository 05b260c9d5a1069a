// The module's temporary array: a block of the data buffer that the module keeps in its memory
// for trying out or storing (the preset mover's temporary preset, the CC set editor's set image).

#include "link/ftdi_wire.h"
#include "link/link.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QCoreApplication>
#include <QThread>

namespace kj65 {

namespace {

constexpr int kAnnounceSettleMs = 10;
constexpr int kAnnounceAckMs = 50;

}  // namespace

bool UploadEngine::SendTemporaryFtdi(int length)
{
    FtdiSerialPort* ftdi = link_.Ftdi();
    for (int attempt = 0; attempt < kSendTries && ftdi->FtdiIsOpen(); ++attempt) {
        if (attempt > 0)
            link_.LogLine(QStringLiteral("# INFO: Send Block Retry #%1").arg(attempt));
        ftdi->FtdiSendLine(QStringLiteral("8600=%1").arg(length));
        QThread::msleep(kAnnounceSettleMs);  // no event loop: a poll would take the ACK
        for (int wait = 0; wait < kSendTries; ++wait) {
            if (wait > 0)
                link_.LogLine(QStringLiteral("# INFO: Get ACK Retry #%1").arg(wait));
            quint8 byte = 0;
            if (ftdi->FtdiReadByte(kAnnounceAckMs, byte) && byte == quint8(wire::kAck)) {
                if (ftdi->FtdiSendBlock(length).Ok())
                    return true;
                break;  // the block itself failed: announce it again
            }
        }
    }
    return false;
}

bool UploadEngine::SendTemporaryMidi(int length)
{
    const int chunks = length / kChunkSize;
    for (int k = 0; k < chunks; ++k) {
        const QByteArray bytes = link_.Context().data.Read(k * kChunkSize, kChunkSize);
        switch (SendChunk(bytes, k)) {
        case t_chunk_result::accepted:
            break;
        case t_chunk_result::stuck:
            link_.LogLine(QStringLiteral("# ERROR: SysEx Retry failed!"));
            return false;
        case t_chunk_result::failed:
        case t_chunk_result::closed:
            return false;  // a chunk the module never took: the array is not whole
        }
        QCoreApplication::processEvents();
    }
    return true;
}

bool UploadEngine::SendTemporaryBlock(int length)
{
    BusyScope busy(services_);
    bool ok = false;
    if (length > 0 && length <= UploadBuffer::kBlock && length % kChunkSize == 0) {
        switch (link_.Kind()) {
        case LinkKind::FtdiSerial:
            ok = SendTemporaryFtdi(length);
            break;
        case LinkKind::MidiSysEx:
            ok = SendTemporaryMidi(length);
            break;
        case LinkKind::None:
            break;
        }
    }
    if (!ok)
        link_.LogLine(QStringLiteral("# ERROR: Block transfer failed!"));
    return ok;
}

}  // namespace kj65
