#include "link/ftdi_transport.h"

#include "link/ftdi_wire.h"

#include <QThread>

namespace kj65 {

namespace {

// Time-outs and counts of the line protocol, in milliseconds and reads.
constexpr int kSyncDrainMs = 50;
constexpr int kSyncReadMs = 25;
constexpr int kSyncReads = 16;
constexpr int kBinarySetAckMs = 100;
constexpr int kSendValuesAckMs = 500;
constexpr int kValuesPerPause = 16;  // the module's receive buffer takes 16 values at a time
constexpr int kValuesPauseMs = 5;
constexpr int kRequestAttempts = 4;
constexpr int kRequestDrainMs = 10;
constexpr int kRequestAckMs = 100;
constexpr int kFrameByteMs = 50;
constexpr int kHeaderSearchReads = 9;
constexpr int kBlockAckReads = 4;
constexpr int kBlockAckReadMs = 25;
constexpr int kBlockPromptMs = 500;
constexpr int kBlockByteMs = 100;
constexpr int kBlockMarkReads = 8;
constexpr int kPollFirstByteMs = 5;
constexpr int kPollLineMs = 2000;

const QString kUsbConnected = QStringLiteral("### USB connected");

// A line goes out as 8-bit characters ended by CR. Control bytes inside the text would end or
// split the command line (CR, LF) or start a frame (ESC), so each becomes a blank.
QByteArray LineBytes(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    for (char& b : bytes)
        if (quint8(b) < wire::kFirstText)
            b = ' ';
    return bytes.append(wire::kCR);
}

LinkResult Closed() { return LinkResult::Failure(Outcome::link_closed, QStringLiteral("the serial device is not open")); }

}  // namespace

FtdiTransport::FtdiTransport(LinkContext& context, QList<SerialDeviceSource*> sources)
    : ctx_(context), sources_(std::move(sources))
{
}

FtdiTransport::~FtdiTransport() { FtdiClose(); }

// ---- Devices ----------------------------------------------------------------------------------

QList<FtdiDeviceEntry> FtdiTransport::FtdiListDevices()
{
    // A handle left open by an earlier connect is closed, not leaked.
    FtdiClose();
    devices_.clear();
    deviceSources_.clear();
    for (SerialDeviceSource* source : sources_) {
        for (const FtdiDeviceEntry& entry : source->ListDevices()) {
            if (devices_.size() == kMaxDevices)
                break;
            devices_.append(entry);
            deviceSources_.append(source);
        }
    }
    return devices_;
}

QString FtdiTransport::FtdiOpen(int index)
{
    FtdiClose();
    if (index < 0 || index >= devices_.size())
        return QStringLiteral("### ERROR: Device not present");
    std::unique_ptr<SerialPipe> pipe = deviceSources_[index]->CreatePipe(devices_[index]);
    // Opening and closing once tells whether the device is there at all.
    if (!pipe || !pipe->Open())
        return QStringLiteral("### ERROR: Device not present");
    pipe->Close();
    if (!pipe->Open())
        return QStringLiteral("### ERROR: Failed to open device");
    pipe_ = std::move(pipe);
    rx_.clear();
    rxPos_ = 0;
    if (!pipe_->Reset())
        return QStringLiteral("### ERROR: Reset failed");  // the device stays open, the link not
    pipe_->SetLine(kOpenBaud);
    open_ = true;
    return kUsbConnected;
}

void FtdiTransport::FtdiSetLine57600()
{
    if (pipe_)
        pipe_->SetLine(kLineBaud);
}

void FtdiTransport::FtdiClose()
{
    open_ = false;
    pollPaused_ = false;
    if (pipe_)
        pipe_->Close();
    pipe_.reset();
    rx_.clear();
    rxPos_ = 0;
}

bool FtdiTransport::FtdiSync()
{
    if (!pipe_)
        return false;
    Drain(kSyncDrainMs);
    Write(QByteArray(1, wire::kCR));
    quint8 byte = 0;
    for (int i = 0; i < kSyncReads; ++i) {
        if (FtdiReadByte(kSyncReadMs, byte) && byte == quint8(wire::kPrompt))
            return true;
    }
    return false;
}

// ---- Bytes ------------------------------------------------------------------------------------

void FtdiTransport::Write(const QByteArray& bytes)
{
    if (pipe_)
        pipe_->Write(bytes);
}

void FtdiTransport::FtdiWriteByte(quint8 byte) { Write(QByteArray(1, char(byte))); }

bool FtdiTransport::ReadByteUntil(const QDeadlineTimer& deadline, quint8& byte)
{
    if (!pipe_)
        return false;
    while (rxPos_ >= rx_.size()) {
        rx_ = pipe_->ReadAvailable();
        rxPos_ = 0;
        if (!rx_.isEmpty())
            break;
        if (deadline.hasExpired() || pipe_->Failed())
            return false;
        pipe_->WaitForInput(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    byte = quint8(rx_[rxPos_++]);
    return true;
}

bool FtdiTransport::FtdiReadByte(int timeoutMs, quint8& byte)
{
    return ReadByteUntil(QDeadlineTimer(qMax(0, timeoutMs), Qt::PreciseTimer), byte);
}

void FtdiTransport::Drain(int timeoutMs)
{
    quint8 byte = 0;
    while (FtdiReadByte(timeoutMs, byte)) {
    }
}

LinkResult FtdiTransport::WaitAckOrNak(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    quint8 byte = 0;
    while (ReadByteUntil(deadline, byte)) {
        if (byte == quint8(wire::kAck))
            return LinkResult::Success();
        if (byte == quint8(wire::kNak))
            return LinkResult::Failure(Outcome::module_error, QStringLiteral("NAK"));
    }
    return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no ACK or NAK"));
}

// ---- Lines ------------------------------------------------------------------------------------

void FtdiTransport::FtdiSendLine(const QString& text)
{
    if (open_)
        Write(LineBytes(text));
}

LinkResult FtdiTransport::FtdiExchange(const QString& text, int timeoutMs)
{
    if (!open_)
        return Closed();
    FtdiSendLine(text);
    return FtdiAwaitPrompt(timeoutMs);
}

LinkResult FtdiTransport::FtdiAwaitPrompt(int timeoutMs)
{
    QString& reply = ctx_.state.lastReplyLine;
    reply.clear();
    QByteArray line;
    const QDeadlineTimer deadline(qMax(0, timeoutMs), Qt::PreciseTimer);
    quint8 byte = 0;
    while (ReadByteUntil(deadline, byte)) {
        if (byte == quint8(wire::kPrompt)) {
            if (Debug())
                LogLine(reply);
            return LinkResult::Success(reply);
        }
        if (byte >= wire::kFirstText) {
            line.append(char(byte));
        } else if ((byte == quint8(wire::kCR) || byte == quint8(wire::kLF)) && !line.isEmpty()) {
            reply = QString::fromLatin1(line);  // the last non-empty line before the prompt
            line.clear();
        }
    }
    LogLine(QStringLiteral("### ERROR: Termination Timeout!"));
    return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no prompt"));
}

// ---- Value frames -----------------------------------------------------------------------------

LinkResult FtdiTransport::FtdiBinarySet(ParamNumber param, int value)
{
    if (!open_)
        return Closed();
    Write(wire::ValueFrame(wire::kFrameSetValues, param, QByteArray(1, char(value & 0xFF))));
    const LinkResult acked = WaitAckOrNak(kBinarySetAckMs);
    if (Debug())
        LogLine(QStringLiteral("# BinarySetVal %1=%2").arg(param).arg(value));
    return acked;
}

LinkResult FtdiTransport::FtdiSendValues(ParamNumber start, int count)
{
    if (!open_)
        return Closed();
    const int n = wire::FrameCount(quint8(count));
    QByteArray frame = wire::FrameHeader(wire::kFrameSetValues, start, count);
    quint8 sum = wire::Sum8(frame);
    QByteArray chunk = frame;
    // The values go out 16 at a time with a pause, so the module's receive buffer keeps up.
    for (int i = 0; i < n; ++i) {
        const char v = char(ctx_.mirror.SourceValue(start + i) & 0xFF);
        chunk.append(v);
        sum = quint8(sum + quint8(v));
        if (i % kValuesPerPause == kValuesPerPause - 1) {
            Write(std::exchange(chunk, {}));
            QThread::msleep(kValuesPauseMs);
        }
    }
    chunk.append(char(sum));
    Write(chunk);
    return WaitAckOrNak(kSendValuesAckMs);
}

std::optional<FtdiTransport::FrameHeader> FtdiTransport::ReadFrameHeader(int timeoutMs)
{
    FrameHeader h;
    h.sum = quint8(wire::kEsc);
    quint8 bytes[4] = {};
    for (quint8& b : bytes) {
        if (!FtdiReadByte(timeoutMs, b))
            return std::nullopt;
        h.sum = quint8(h.sum + b);
    }
    h.command = bytes[0];
    h.start = bytes[1] | (bytes[2] << 8);
    h.count = wire::FrameCount(bytes[3]);
    return h;
}

bool FtdiTransport::ReadFrameValues(const FrameHeader& header, int timeoutMs)
{
    quint8 sum = header.sum;
    quint8 value = 0;
    for (int i = 0; i < header.count; ++i) {
        if (!FtdiReadByte(timeoutMs, value))
            break;
        ctx_.mirror.StoreReceived(header.start + i, value, true);
        sum = quint8(sum + value);
    }
    quint8 carried = 0;
    return FtdiReadByte(timeoutMs, carried) && carried == sum;
}

LinkResult FtdiTransport::FtdiRequestValues(ParamNumber start, int count)
{
    if (!open_)
        return Closed();
    LinkResult failure = LinkResult::Failure(Outcome::no_reply, QStringLiteral("no value frame"));
    for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
        if (rxPos_ < rx_.size() || pipe_->WaitForInput(0))
            Drain(kRequestDrainMs);
        Write(wire::RequestFrame(start, count));
        if (const LinkResult acked = WaitAckOrNak(kRequestAckMs); !acked) {
            failure = acked;
            continue;
        }
        quint8 byte = 0;
        bool esc = false;
        bool nak = false;
        for (int i = 0; i < kHeaderSearchReads && !esc && !nak; ++i) {
            if (FtdiReadByte(kFrameByteMs, byte)) {
                esc = byte == quint8(wire::kEsc);
                nak = byte == quint8(wire::kNak);
            }
        }
        if (nak) {
            LogLine(QStringLiteral("### ERROR: NAK received!"));
            failure = LinkResult::Failure(Outcome::module_error, QStringLiteral("NAK"));
            continue;
        }
        if (!esc) {
            LogLine(QStringLiteral("### ERROR: Timeout limit reached!"));
            failure = LinkResult::Failure(Outcome::no_reply, QStringLiteral("no value frame"));
            continue;
        }
        const std::optional<FrameHeader> header = ReadFrameHeader(kFrameByteMs);
        if (header && header->command == quint8(wire::kFrameRequest) && ReadFrameValues(*header, kFrameByteMs))
            return LinkResult::Success();
        failure = LinkResult::Failure(Outcome::module_error, QStringLiteral("value frame sum wrong"));
    }
    LogLine(QStringLiteral("### ERROR: Retry count exceeded!"));
    return failure;
}

// ---- Data blocks ------------------------------------------------------------------------------

LinkResult FtdiTransport::FtdiSendBlock(int n)
{
    if (!open_)
        return Closed();
    const QByteArray data = ctx_.data.Read(0, n);
    const quint16 sum = wire::Sum16(data.constData(), int(data.size()));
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
            acked = FtdiReadByte(kBlockAckReadMs, byte) && byte == quint8(wire::kAck);
        if (!acked)
            return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no ACK within the block"));
    }
    Write(chunk);
    return FtdiAwaitPrompt(kBlockPromptMs);
}

LinkResult FtdiTransport::FtdiReceiveBlock(const QString& command, int n)
{
    if (!open_)
        return Closed();
    if (Debug())
        LogLine(QStringLiteral("# Get DF Block, Cmd: ") + command);
    FtdiSendLine(command);
    pollPaused_ = true;
    struct PollRestart {
        bool& paused;
        ~PollRestart() { paused = false; }
    } restart{pollPaused_};

    quint8 byte = 0;
    bool marked = false;
    for (int i = 0; i < kBlockMarkReads && !marked; ++i)
        marked = FtdiReadByte(kBlockByteMs, byte) && byte == quint8(wire::kBlockMark1);
    quint8 mark2 = 0;
    quint8 from = 0;
    if (!marked || !FtdiReadByte(kBlockByteMs, mark2) || !FtdiReadByte(kBlockByteMs, from) ||
        mark2 != quint8(wire::kBlockMark2) || from != quint8(wire::kBlockFromModule)) {
        LogLine(QStringLiteral("### ERROR: Block Receive failed!"));
        return LinkResult::Failure(marked ? Outcome::module_error : Outcome::no_reply, QStringLiteral("no data block"));
    }

    // A byte that does not come is stored as 0. Once one is missing the module has stopped
    // (it waits for an acknowledgement or is gone), so the rest is not waited for byte by byte.
    QByteArray data(qMax(0, n), '\0');
    for (int i = 0; i < n; ++i) {
        if (!FtdiReadByte(kBlockByteMs, byte))
            break;
        data[i] = char(byte);
        if (i % wire::kAckInterval == 0)
            FtdiWriteByte(quint8(wire::kAck));
    }
    ctx_.data.Write(0, data);
    const quint16 sum = wire::Sum16(data.constData(), int(data.size()));
    quint8 high = 0;
    quint8 low = 0;
    quint8 closing = 0;
    const bool got = FtdiReadByte(kBlockByteMs, high) && FtdiReadByte(kBlockByteMs, low);
    FtdiReadByte(kBlockByteMs, closing);  // read and dropped
    if (!got || quint16((high << 8) | low) != sum) {
        LogLine(QStringLiteral("### ERROR: Checksum failed!"));
        return LinkResult::Failure(Outcome::module_error, QStringLiteral("block sum wrong"));
    }
    return LinkResult::Success();
}

// ---- Poll -------------------------------------------------------------------------------------

void FtdiTransport::FtdiPoll()
{
    if (!open_ || pollPaused_ || !pipe_)
        return;
    if (rxPos_ >= rx_.size() && !pipe_->WaitForInput(0))
        return;
    pollPaused_ = true;
    quint8 byte = 0;
    if (FtdiReadByte(kPollFirstByteMs, byte)) {
        if (byte == quint8(wire::kEsc)) {
            const std::optional<FrameHeader> header = ReadFrameHeader(kFrameByteMs);
            if (header && header->command == quint8(wire::kFrameUnsolicited)) {
                ReadFrameValues(*header, kFrameByteMs);
                ctx_.state.LastBlockStart = header->start;
            }
        } else if (byte == quint8(wire::kPrompt)) {
            LogLine(QStringLiteral(">"));
        } else if (byte >= wire::kFirstText) {
            ReadRestOfLine(byte);
        }
    }
    pollPaused_ = false;
}

void FtdiTransport::ReadRestOfLine(quint8 first)
{
    QByteArray line(1, char(first));
    const QDeadlineTimer deadline(kPollLineMs, Qt::PreciseTimer);
    quint8 byte = 0;
    while (ReadByteUntil(deadline, byte)) {
        if (byte == quint8(wire::kCR)) {
            ctx_.state.lastReplyLine = QString::fromLatin1(line);
            if (Debug())
                LogLine(ctx_.state.lastReplyLine);
            return;
        }
        if (byte >= wire::kFirstText)
            line.append(char(byte));
    }
    LogLine(QStringLiteral("### WARNING: Response Timeout"));
}

}  // namespace kj65
