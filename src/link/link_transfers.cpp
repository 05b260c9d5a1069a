// The link's block transfers and port listing: the temporary array, the flash blocks of an
// update, the ScanCore, notes. Whatever the transport, the handshakes live here and in the
// transports, so no caller drives a transport itself.
#include "link/event_wait.h"
#include "link/link.h"

#include <QCoreApplication>

namespace kj65 {

namespace {

constexpr int kSendTries = 4;
constexpr int kChunkBytes = 32;
constexpr int kFlashBlockBytes = 4096;
constexpr int kTemporaryMaxBytes = 4096;
constexpr int kUnaskedFrames = 8;  // a recall reports 496 values in two frames
constexpr int kChunkAnswerMs = 500;
constexpr int kPingAnswerMs = 200;
constexpr int kWriteBlockAnswerMs = 2000;
constexpr int kStoreMs = 500;
constexpr int kScanCoreWordMs = 1;
// The module's loader needs longer to get ready for a flash block than for the temporary array.
constexpr t_announce_timing kTemporaryTiming{10, kSendTries, 50};
constexpr t_announce_timing kFlashTiming{20, kSendTries, 100};

LinkResult WrongLink(const char* what)
{
    return LinkResult::Failure(Outcome::refused, QString::fromLatin1(what));
}

}  // namespace

PortChoice Link::ListPorts()
{
    PortChoice ports;
    // Listing the serial devices forgets an open one; while it is open the table of its connect
    // stands.
    if (ftdi_)
        ports.ftdiDevices = ftdi_->FtdiIsOpen() ? choice_.ftdiDevices : ftdi_->FtdiListDevices();
    if (midi_) {
        midi_->MidiEnumeratePorts();
        ports.SetInputs(midi_->MidiInputPorts());
        ports.SetOutputs(midi_->MidiOutputPorts());
    }
    return ports;
}

void Link::SendNote(int channel, int note, int velocity)
{
    if (Kind() == LinkKind::MidiSysEx)
        midi_->MidiSendNote(channel, note, velocity);
}

LinkResult Link::Sync()
{
    switch (Kind()) {
    case LinkKind::FtdiSerial:
        return Finish(ftdi_->FtdiSync() ? LinkResult::Success()
                                        : LinkResult::Failure(Outcome::no_reply, QStringLiteral("no prompt after CR")));
    case LinkKind::MidiSysEx:
        return LinkResult::Success();
    case LinkKind::None:
        break;
    }
    return Closed();
}

// ---- The announce handshake -------------------------------------------------------------------

LinkResult Link::SendAnnounced(const QString& announce, int n, const t_announce_timing& timing)
{
    LinkResult r = Closed();
    for (int attempt = 0; attempt < kSendTries; ++attempt) {
        if (attempt > 0)
            LogLine(QStringLiteral("# INFO: Send Block Retry #%1").arg(attempt));
        // A block that failed after the ACK ("ERR checksum") is announced again.
        r = ftdi_->FtdiSendAnnouncedBlock(announce, n, timing);
        if (r.Ok() || !ftdi_->FtdiIsOpen())
            break;
    }
    return r;
}

LinkResult Link::SendChunk(const QByteArray& bytes32, int chunk)
{
    if (Kind() != LinkKind::MidiSysEx)
        return Kind() == LinkKind::None ? Closed() : WrongLink("data chunks travel over MIDI only");
    for (int send = 0; send < kSendTries; ++send) {
        const LinkResult sent = midi_->MidiSendDataChunk(bytes32, chunk);
        if (!sent)
            return Finish(sent);
        const LinkResult answer = midi_->MidiAwaitAnswer(kChunkAnswerMs, true);
        switch (answer.outcome) {
        case Outcome::ok:
        case Outcome::link_closed:
            return Finish(answer);
        case Outcome::module_error:
            // The module answered and did not take the chunk: send it again.
            LogLine(QStringLiteral("### WARNING: Chunk #%1 refused: %2").arg(chunk).arg(answer.why));
            continue;
        case Outcome::refused:
        case Outcome::no_reply:
            break;
        }
        // No answer: a module that answers a status request is alive and gets the chunk again.
        bool alive = false;
        for (int ping = 0; ping < kSendTries && !alive; ++ping) {
            if (const LinkResult pinged = midi_->MidiSendStatusRequest(); pinged.outcome == Outcome::link_closed)
                return Finish(pinged);
            alive = midi_->MidiWaitResponse(kPingAnswerMs, false);
        }
        if (!alive)
            return Finish(LinkResult::Failure(Outcome::no_reply,
                                              QStringLiteral("the module answers neither data chunk %1 nor status requests").arg(chunk)));
    }
    return Finish(LinkResult::Failure(Outcome::module_error,
                                      QStringLiteral("data chunk %1 was not taken after %2 sends").arg(chunk).arg(kSendTries)));
}

// ---- The temporary array ----------------------------------------------------------------------

LinkResult Link::SendTemporaryChunks(int length)
{
    const QByteArray bytes = ctx_.data.Read(0, length);
    for (int k = 0; k < length / kChunkBytes; ++k) {
        LinkResult r = SendChunk(bytes.mid(qsizetype(k) * kChunkBytes, kChunkBytes), k);
        if (r.outcome == Outcome::no_reply)
            LogLine(QStringLiteral("# ERROR: SysEx Retry failed!"));
        if (!r)
            return r;  // a chunk the module never took: the array is not whole
        QCoreApplication::processEvents();
    }
    return LinkResult::Success();
}

LinkResult Link::SendTemporary(int length)
{
    LinkResult r = Closed();
    if (length <= 0 || length > kTemporaryMaxBytes || length % kChunkBytes != 0) {
        r = LinkResult::Failure(Outcome::refused, QStringLiteral("a temporary block is 32..4096 bytes in chunks of 32"));
    } else {
        switch (Kind()) {
        case LinkKind::FtdiSerial:
            // What the module sent on its own (the values a try-out's recall changed) is taken
            // first; the handshake itself takes what comes later.
            for (int i = 0; i < kUnaskedFrames; ++i)
                ftdi_->FtdiPoll();
            r = SendAnnounced(QStringLiteral("8600=%1").arg(length), length, kTemporaryTiming);
            break;
        case LinkKind::MidiSysEx:
            r = SendTemporaryChunks(length);
            break;
        case LinkKind::None:
            break;
        }
    }
    if (!r)
        LogLine(QStringLiteral("# ERROR: Block transfer failed!"));
    return Finish(r);
}

// ---- Flash blocks of an update ----------------------------------------------------------------

LinkResult Link::SendFlashBlock()
{
    if (Kind() != LinkKind::FtdiSerial)
        return Kind() == LinkKind::None ? Closed() : WrongLink("whole flash blocks travel over the serial cable only");
    return Finish(SendAnnounced(QStringLiteral("RCB=1"), kFlashBlockBytes, kFlashTiming));
}

LinkResult Link::StoreFlashBlock(int block, int length)
{
    switch (Kind()) {
    case LinkKind::FtdiSerial: {
        LinkResult r = Closed();
        for (int k = 0; k < kSendTries; ++k) {
            if (k > 0)
                LogLine(QStringLiteral("# INFO: Store Block Retry #%1").arg(k));
            r = Command(QStringLiteral("WFB=%1").arg(block), kStoreMs);
            if (r.Ok())
                return r;
            LogLine(r.reply.isEmpty() ? State().lastReplyLine : r.reply);
            if (r.outcome == Outcome::link_closed)
                return r;
        }
        return r;
    }
    case LinkKind::MidiSysEx: {
        const LinkResult sent = midi_->MidiSendWriteBlock(block, length);
        if (!sent)
            return Finish(sent);
        return Finish(midi_->MidiAwaitAnswer(kWriteBlockAnswerMs, true));
    }
    case LinkKind::None:
        break;
    }
    return Closed();
}

// ---- ScanCore ---------------------------------------------------------------------------------

LinkResult Link::SendScanCore(const QByteArray& words, const std::function<void(qint64)>& eachWord)
{
    if (Kind() != LinkKind::FtdiSerial)
        return Kind() == LinkKind::None ? Closed() : WrongLink("a ScanCore travels over the serial cable only");
    const qint64 n = words.size() / 4;
    ftdi_->FtdiSendLine(QStringLiteral("RCS=%1").arg(n));
    for (qint64 i = 0; i < n && ftdi_->FtdiIsOpen(); ++i) {
        PumpDelay(kScanCoreWordMs);
        if (eachWord)
            eachWord(i);
        for (int b = 0; b < 4; ++b)  // least significant first, as the file holds them
            ftdi_->FtdiWriteByte(quint8(words.at(i * 4 + b)));
    }
    return Finish(ftdi_->FtdiIsOpen() ? LinkResult::Success() : Closed());
}

}  // namespace kj65
