// The serial transport's data blocks: a block sent with an acknowledgement every 128 bytes,
// and a block received and acknowledged the same way.
#include "link/ftdi_transport.h"

#include "link/ftdi_wire.h"

namespace kj65 {

namespace {

// Time-outs and counts of the data blocks, in milliseconds and reads.
constexpr int kBlockAckReads = 4;
constexpr int kBlockAckReadMs = 25;
constexpr int kBlockPromptMs = 500;
constexpr int kBlockByteMs = 100;
constexpr int kBlockMarkReads = 8;
// A whole data block: this plus kBlockPerByteMs per byte. At 57600 Bd a byte takes 0.2 ms and
// each acknowledgement costs a USB round trip of up to 16 ms, so a real cable stays far inside.
constexpr int kBlockBaseMs = 2000;
constexpr int kBlockPerByteMs = 2;
// A block the module begins this long after the host gave up on it is dropped, not read as the
// answer to the next request (the module answers in order).
constexpr int kLateBlockWindowMs = 1000;

int BlockDeadlineMs(int n) { return kBlockBaseMs + kBlockPerByteMs * qMax(0, n); }

}  // namespace

LinkResult FtdiTransport::FtdiSendBlock(int n)
{
    const CallScope call(*this);
    if (!BeginExchange())
        return EndExchange(Closed());
    const QByteArray data = ctx_.data.Read(0, n);
    const quint16 sum = wire::Sum16(data.constData(), int(data.size()));
    const QDeadlineTimer total(BlockDeadlineMs(n), Qt::PreciseTimer);
    QByteArray chunk;
    chunk.append(wire::kBlockMark1).append(wire::kBlockMark2).append(char(sum & 0xFF)).append(char(sum >> 8));
    // Everything up to the next acknowledgement point goes out in one write.
    for (int i = 0; i < data.size(); ++i) {
        chunk.append(data[i]);
        if (i % wire::kAckInterval != 0)
            continue;
        Write(std::exchange(chunk, {}));
        bool acked = false;
        quint8 byte = 0;
        for (int r = 0; r < kBlockAckReads && !acked; ++r)
            acked = ReadByteWithin(kBlockAckReadMs, total, byte) && byte == quint8(wire::kAck);
        if (!acked) {
            staleInput_ = true;  // the module may still answer the broken-off block
            return EndExchange(LinkResult::Failure(Outcome::no_reply, QStringLiteral("no ACK within the block")));
        }
    }
    Write(chunk);
    LinkResult closing = FtdiAwaitPrompt(kBlockPromptMs);
    if (closing && closing.reply.contains(QLatin1String("ERR")))
        return LinkResult::Failure(Outcome::module_error, closing.reply, closing.reply);
    return closing;
}

LinkResult FtdiTransport::FtdiReceiveBlock(const QString& command, int n)
{
    const CallScope call(*this);
    if (!BeginExchange())
        return EndExchange(Closed());
    if (Debug())
        LogLine(QStringLiteral("# Get DF Block, Cmd: ") + command);
    FtdiSendLine(command);

    const QDeadlineTimer total(BlockDeadlineMs(n), Qt::PreciseTimer);
    quint8 byte = 0;
    bool marked = false;
    for (int i = 0; i < kBlockMarkReads && !marked; ++i)
        marked = ReadByteWithin(kBlockByteMs, total, byte) && byte == quint8(wire::kBlockMark1);
    quint8 mark2 = 0;
    quint8 from = 0;
    if (!marked || !ReadByteWithin(kBlockByteMs, total, mark2) || !ReadByteWithin(kBlockByteMs, total, from) ||
        mark2 != quint8(wire::kBlockMark2) || from != quint8(wire::kBlockFromModule)) {
        if (state_ == t_port_state::failed)
            return Lost();
        staleInput_ = true;
        if (!marked)
            lateBlockUntil_.setRemainingTime(kLateBlockWindowMs, Qt::PreciseTimer);
        LogLine(QStringLiteral("### ERROR: Block Receive failed!"));
        return LinkResult::Failure(marked ? Outcome::module_error : Outcome::no_reply, QStringLiteral("no data block"));
    }

    // A byte that does not come is stored as 0. Once one is missing the module has stopped
    // (it waits for an acknowledgement or is gone), so the rest is not waited for byte by byte.
    QByteArray data(qMax(0, n), '\0');
    int received = 0;
    while (received < n && ReadByteWithin(kBlockByteMs, total, byte)) {
        data[received] = char(byte);
        if (received % wire::kAckInterval == 0)
            FtdiWriteByte(quint8(wire::kAck));
        ++received;
    }
    if (state_ == t_port_state::failed)
        return Lost();
    ctx_.data.Write(0, data);
    if (received < n && total.hasExpired()) {
        staleInput_ = true;
        LogLine(QStringLiteral("### ERROR: Block Receive timeout after %1 of %2 bytes!").arg(received).arg(n));
        return LinkResult::Failure(Outcome::no_reply, QStringLiteral("the data block did not arrive in time"));
    }
    const quint16 sum = wire::Sum16(data.constData(), int(data.size()));
    quint8 high = 0;
    quint8 low = 0;
    quint8 closing = 0;
    const bool got = ReadByteWithin(kBlockByteMs, total, high) && ReadByteWithin(kBlockByteMs, total, low);
    ReadByteWithin(kBlockByteMs, total, closing);  // read and dropped
    if (state_ == t_port_state::failed)
        return Lost();
    if (!got || quint16((high << 8) | low) != sum) {
        staleInput_ = true;
        LogLine(QStringLiteral("### ERROR: Checksum failed!"));
        // Bytes that never came are a module that stopped, not one that sent wrong data.
        if (received < n)
            return LinkResult::Failure(Outcome::no_reply, QStringLiteral("%1 of %2 bytes came").arg(received).arg(n));
        return LinkResult::Failure(Outcome::module_error, QStringLiteral("block sum wrong"));
    }
    return LinkResult::Success();
}

}  // namespace kj65
