// The serial transport's value frames: values set, sent as a group and requested, and the
// frames the module sends on its own.
#include "link/ftdi_transport.h"

#include "link/event_wait.h"
#include "link/ftdi_wire.h"

namespace kj65 {

namespace {

// Time-outs and counts of the value frames, in milliseconds and reads.
constexpr int kBinarySetAckMs = 100;
constexpr int kSendValuesAckMs = 500;
constexpr int kValuesPerPause = 16;  // the module's receive buffer takes 16 values at a time
constexpr int kValuesPauseMs = 5;
constexpr int kRequestAttempts = 4;
constexpr int kRequestDrainMs = 10;
constexpr int kRequestDrainTotalMs = 100;
constexpr int kRequestAckMs = 100;
constexpr int kFrameByteMs = 50;
constexpr int kFrameBaseMs = 500;   // a whole value frame: this plus kFrameValueMs per value
constexpr int kFrameValueMs = 2;
constexpr int kHeaderSearchReads = 9;

}  // namespace

LinkResult FtdiTransport::FtdiBinarySet(ParamNumber param, int value)
{
    const CallScope call(*this);
    if (!BeginExchange())
        return EndExchange(Closed());
    Write(wire::ValueFrame(wire::kFrameSetValues, param, QByteArray(1, char(value & 0xFF))));
    const LinkResult acked = WaitAckOrNak(kBinarySetAckMs);
    if (Debug())
        LogLine(QStringLiteral("# BinarySetVal %1=%2").arg(param).arg(value));
    LogNak(acked);
    return EndExchange(acked);
}

LinkResult FtdiTransport::FtdiSendValues(ParamNumber start, int count)
{
    const CallScope call(*this);
    if (!BeginExchange())
        return EndExchange(Closed());
    const int n = wire::FrameCount(quint8(count));
    QByteArray frame = wire::FrameHeader(wire::kFrameSetValues, start, count);
    quint8 sum = wire::Sum8(frame);
    QByteArray chunk = frame;
    // The values go out 16 at a time with a pause, so the module's receive buffer keeps up.
    for (int i = 0; i < n && state_ == t_port_state::open; ++i) {
        const char v = char(ctx_.mirror.SourceValue(start + i) & 0xFF);
        chunk.append(v);
        sum = quint8(sum + quint8(v));
        if (i % kValuesPerPause == kValuesPerPause - 1) {
            Write(std::exchange(chunk, {}));
            PumpDelay(kValuesPauseMs);
        }
    }
    chunk.append(char(sum));
    Write(chunk);
    const LinkResult acked = WaitAckOrNak(kSendValuesAckMs);
    LogNak(acked);
    return EndExchange(acked);
}

// A refused value frame is a failure the user must see, like a refused request.
void FtdiTransport::LogNak(const LinkResult& acked)
{
    if (acked.outcome == Outcome::module_error)
        LogLine(QStringLiteral("### ERROR: NAK received!"));
}

// The rest of a value frame whose ESC was just read; nothing when a byte does not come in time
// or the sum is wrong.
std::optional<FtdiTransport::ValueFrame> FtdiTransport::ReadValueFrame(const QDeadlineTimer& total)
{
    quint8 header[4] = {};
    for (quint8& b : header) {
        if (!ReadByteWithin(kFrameByteMs, total, b))
            return std::nullopt;
    }
    ValueFrame frame;
    frame.command = header[0];
    frame.start = header[1] | (header[2] << 8);
    const int count = wire::FrameCount(header[3]);
    quint8 sum = quint8(wire::kEsc + header[0] + header[1] + header[2] + header[3]);
    quint8 byte = 0;
    for (int i = 0; i < count; ++i) {
        if (!ReadByteWithin(kFrameByteMs, total, byte))
            return std::nullopt;
        frame.values.append(char(byte));
        sum = quint8(sum + byte);
    }
    if (!ReadByteWithin(kFrameByteMs, total, byte) || byte != sum)
        return std::nullopt;
    return frame;
}

void FtdiTransport::StoreValues(const ValueFrame& frame)
{
    for (int i = 0; i < frame.values.size(); ++i)
        ctx_.mirror.StoreReceived(frame.start + i, quint8(frame.values[i]), true);
}

void FtdiTransport::TakeUnsolicited(const ValueFrame& frame)
{
    StoreValues(frame);
    ctx_.state.LastBlockStart = frame.start;
}

void FtdiTransport::TakeUnsolicitedFrame(const QDeadlineTimer& total)
{
    const std::optional<ValueFrame> frame = ReadValueFrame(total);
    if (frame && frame->command == quint8(wire::kFrameUnsolicited))
        TakeUnsolicited(*frame);
    else if (Debug() && state_ == t_port_state::open)
        LogLine(QStringLiteral("# Value frame dropped"));
}

LinkResult FtdiTransport::FtdiRequestValues(ParamNumber start, int count)
{
    const CallScope call(*this);
    if (!BeginExchange())
        return EndExchange(Closed());
    LinkResult failure = LinkResult::Failure(Outcome::no_reply, QStringLiteral("no value frame"));
    const int n = wire::FrameCount(quint8(count));
    for (int attempt = 0; attempt < kRequestAttempts && state_ == t_port_state::open; ++attempt) {
        if (InputWaiting())
            Drain(kRequestDrainMs, kRequestDrainTotalMs);
        Write(wire::RequestFrame(start, count));
        if (const LinkResult acked = WaitAckOrNak(kRequestAckMs); !acked) {
            failure = acked;
            continue;
        }
        // After the ACK comes the answering frame; frames the module sends on its own may come
        // first and are taken on the way, a late answer to an earlier request is dropped.
        const QDeadlineTimer total(kFrameBaseMs + kFrameValueMs * n, Qt::PreciseTimer);
        std::optional<ValueFrame> frame;
        bool nak = false;
        bool broken = false;  // a frame came with a wrong sum or stopped half way
        int strayBytes = 0;
        quint8 byte = 0;
        while (!frame && !nak && !broken && strayBytes < kHeaderSearchReads &&
               ReadByteWithin(kFrameByteMs, total, byte)) {
            if (byte != quint8(wire::kEsc)) {
                nak = byte == quint8(wire::kNak);
                ++strayBytes;
                continue;
            }
            frame = ReadValueFrame(total);
            broken = !frame;
            if (frame && frame->command == quint8(wire::kFrameUnsolicited))
                TakeUnsolicited(*frame);
            if (frame && (frame->command != quint8(wire::kFrameRequest) || frame->start != start ||
                          frame->values.size() != n))
                frame.reset();
        }
        if (state_ != t_port_state::open)
            break;
        if (frame) {
            StoreValues(*frame);
            return LinkResult::Success();
        }
        if (nak) {
            LogLine(QStringLiteral("### ERROR: NAK received!"));
            failure = LinkResult::Failure(Outcome::module_error, QStringLiteral("NAK"));
        } else if (broken) {
            failure = LinkResult::Failure(Outcome::module_error, QStringLiteral("value frame sum wrong"));
        } else {
            LogLine(QStringLiteral("### ERROR: Timeout limit reached!"));
            failure = LinkResult::Failure(Outcome::no_reply, QStringLiteral("no value frame"));
        }
    }
    if (state_ == t_port_state::failed)
        return Lost();
    LogLine(QStringLiteral("### ERROR: Retry count exceeded!"));
    return failure;
}

}  // namespace kj65
