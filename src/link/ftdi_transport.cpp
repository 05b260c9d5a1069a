#include "link/ftdi_transport.h"

#include "link/event_wait.h"
#include "link/ftdi_wire.h"

#include <QTimer>

namespace kj65 {

namespace {

// Time-outs and counts of the line protocol, in milliseconds and reads.
constexpr int kSyncDrainMs = 50;        // the line counts as quiet after this long without a byte
constexpr int kSyncDrainTotalMs = 300;  // a device that keeps sending is given up after this
constexpr int kSyncReadMs = 25;
constexpr int kSyncReads = 16;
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
constexpr int kBlockAckReads = 4;
constexpr int kBlockAckReadMs = 25;
constexpr int kBlockPromptMs = 500;
constexpr int kBlockByteMs = 100;
constexpr int kBlockMarkReads = 8;
// A whole data block: this plus kBlockPerByteMs per byte. At 57600 Bd a byte takes 0.2 ms and
// each acknowledgement costs a USB round trip of up to 16 ms, so a real cable stays far inside.
constexpr int kBlockBaseMs = 2000;
constexpr int kBlockPerByteMs = 2;
constexpr int kStaleDrainMs = 50;
constexpr int kStaleDrainTotalMs = 300;
// A block the module begins this long after the host gave up on it is dropped, not read as the
// answer to the next request (the module answers in order).
constexpr int kLateBlockWindowMs = 1000;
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
LinkResult Lost() { return LinkResult::Failure(Outcome::link_closed, QStringLiteral("the serial device was lost")); }

int BlockDeadlineMs(int n) { return kBlockBaseMs + kBlockPerByteMs * qMax(0, n); }

// 0x55 0xAA starts a data block; no reply text holds that pair.
bool IsBlockMark(quint8 previous, quint8 byte)
{
    return previous == quint8(wire::kBlockMark1) && byte == quint8(wire::kBlockMark2);
}

}  // namespace

FtdiTransport::FtdiTransport(LinkContext& context, QList<SerialDeviceSource*> sources)
    : ctx_(context), sources_(std::move(sources))
{
}

FtdiTransport::~FtdiTransport() { FtdiClose(); }

// ---- Devices ----------------------------------------------------------------------------------

QList<FtdiDeviceEntry> FtdiTransport::FtdiListDevices()
{
    const CallScope call(*this);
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
    const CallScope call(*this);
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
    pipe_->SetInputNotice([this] { OnPipeInput(); });
    portName_ = devices_[index].portName;
    if (!pipe_->Reset())
        return QStringLiteral("### ERROR: Reset failed");  // the device stays open, the link not
    pipe_->SetLine(kOpenBaud);
    state_ = t_port_state::open;
    return kUsbConnected;
}

void FtdiTransport::FtdiSetLine57600()
{
    const CallScope call(*this);
    if (pipe_)
        pipe_->SetLine(kLineBaud);
}

void FtdiTransport::FtdiClose()
{
    state_ = t_port_state::closed;
    staleInput_ = false;
    DropPipe();
}

void FtdiTransport::DropPipe()
{
    if (pipe_) {
        pipe_->SetInputNotice({});
        pipe_->Close();
    }
    if (calls_ > 0)
        retiredPipe_ = std::move(pipe_);
    pipe_.reset();
    rx_.clear();
    rxPos_ = 0;
}

bool FtdiTransport::FtdiSync()
{
    const CallScope call(*this);
    if (!BeginExchange())
        return false;
    // A module that keeps sending (a pedal streaming its values) may still answer: after the
    // bounded drain the prompt is looked for all the same.
    Drain(kSyncDrainMs, kSyncDrainTotalMs);
    Write(QByteArray(1, wire::kCR));
    quint8 byte = 0;
    for (int i = 0; i < kSyncReads; ++i) {
        if (FtdiReadByte(kSyncReadMs, byte) && byte == quint8(wire::kPrompt))
            return true;
    }
    return false;
}

// ---- Device state -----------------------------------------------------------------------------

bool FtdiTransport::BeginExchange()
{
    if (state_ != t_port_state::open)
        return false;
    if (pipe_->Failed()) {
        DeviceLost();
        return false;
    }
    if (!lateBlockUntil_.hasExpired()) {
        quint8 byte = 0;
        while (ReadByteUntil(lateBlockUntil_, byte)) {
        }
        staleInput_ = true;
    }
    if (std::exchange(staleInput_, false))
        Drain(kStaleDrainMs, kStaleDrainTotalMs);
    return state_ == t_port_state::open;
}

LinkResult FtdiTransport::EndExchange(const LinkResult& result) const
{
    return state_ == t_port_state::failed ? Lost() : result;
}

void FtdiTransport::DeviceLost()
{
    if (state_ != t_port_state::open)
        return;
    LogLine(QStringLiteral("### ERROR: Serial device lost: ") + portName_);
    state_ = t_port_state::failed;
    staleInput_ = false;
    DropPipe();
}

// ---- Bytes ------------------------------------------------------------------------------------

void FtdiTransport::Write(const QByteArray& bytes)
{
    if (state_ == t_port_state::open && !pipe_->Write(bytes))
        DeviceLost();
}

void FtdiTransport::FtdiWriteByte(quint8 byte)
{
    const CallScope call(*this);
    Write(QByteArray(1, char(byte)));
}

bool FtdiTransport::ReadByteUntil(const QDeadlineTimer& deadline, quint8& byte)
{
    while (rxPos_ >= rx_.size()) {
        if (state_ != t_port_state::open)
            return false;
        rx_ = pipe_->ReadAvailable();
        rxPos_ = 0;
        if (!rx_.isEmpty())
            break;
        if (pipe_->Failed()) {
            DeviceLost();
            return false;
        }
        if (deadline.hasExpired())
            return false;
        pipe_->WaitForInput(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    byte = quint8(rx_[rxPos_++]);
    return true;
}

bool FtdiTransport::TakeBuffered(quint8& byte)
{
    if (rxPos_ >= rx_.size())
        return false;
    byte = quint8(rx_[rxPos_++]);
    return true;
}

// A byte already taken from the pipe is handed out without looking at the clock; the total
// deadline is checked before every refill, so a device that never stops sending still ends the
// read once the deadline has passed.
bool FtdiTransport::ReadByteWithin(int byteMs, const QDeadlineTimer& total, quint8& byte)
{
    if (TakeBuffered(byte))
        return true;
    if (total.hasExpired())
        return false;
    return ReadByteUntil(std::min(QDeadlineTimer(qMax(0, byteMs), Qt::PreciseTimer), total), byte);
}

bool FtdiTransport::ReadByteBefore(const QDeadlineTimer& total, quint8& byte)
{
    if (TakeBuffered(byte))
        return true;
    return !total.hasExpired() && ReadByteUntil(total, byte);
}

bool FtdiTransport::FtdiReadByte(int timeoutMs, quint8& byte)
{
    const CallScope call(*this);
    return ReadByteUntil(QDeadlineTimer(qMax(0, timeoutMs), Qt::PreciseTimer), byte);
}

bool FtdiTransport::InputWaiting()
{
    return state_ == t_port_state::open && (rxPos_ < rx_.size() || pipe_->WaitForInput(0));
}

bool FtdiTransport::Drain(int quietMs, int totalMs)
{
    const QDeadlineTimer total(totalMs, Qt::PreciseTimer);
    quint8 byte = 0;
    while (ReadByteWithin(quietMs, total, byte)) {
    }
    if (!total.hasExpired() || state_ != t_port_state::open)
        return true;
    LogLine(QStringLiteral("### WARNING: The serial device keeps sending; gave up waiting for a quiet line after %1 ms")
                .arg(totalMs));
    return false;
}

// A block that answers no request (a late one from a read that gave up) is dropped, so that it
// is read neither as a reply nor as text.
void FtdiTransport::DropStaleBlock()
{
    if (Debug())
        LogLine(QStringLiteral("# Stale data block dropped"));
    Drain(kStaleDrainMs, kStaleDrainTotalMs);
}

LinkResult FtdiTransport::WaitAckOrNak(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    quint8 byte = 0;
    // A value 06 or 15 inside a frame the module sends on its own is no answer.
    while (ReadReplyByte(deadline, byte)) {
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
    const CallScope call(*this);
    Write(LineBytes(text));
}

LinkResult FtdiTransport::FtdiExchange(const QString& text, int timeoutMs)
{
    const CallScope call(*this);
    if (!BeginExchange())
        return EndExchange(Closed());
    FtdiSendLine(text);
    return FtdiAwaitPrompt(timeoutMs);
}

// The next byte of reply text; value frames the module sends on its own in between go to the
// mirror on the way.
bool FtdiTransport::ReadReplyByte(const QDeadlineTimer& deadline, quint8& byte)
{
    while (ReadByteBefore(deadline, byte)) {
        if (byte != quint8(wire::kEsc))
            return true;
        TakeUnsolicitedFrame(deadline);
    }
    return false;
}

LinkResult FtdiTransport::FtdiAwaitPrompt(int timeoutMs)
{
    const CallScope call(*this);
    QString& reply = ctx_.state.lastReplyLine;
    reply.clear();
    if (state_ != t_port_state::open)
        return EndExchange(Closed());
    QByteArray line;
    const QDeadlineTimer deadline(qMax(0, timeoutMs), Qt::PreciseTimer);
    quint8 byte = 0;
    quint8 previous = 0;
    while (ReadReplyByte(deadline, byte)) {
        if (IsBlockMark(previous, byte)) {
            DropStaleBlock();
            staleInput_ = true;  // the reply may still come after the block
            return EndExchange(LinkResult::Failure(Outcome::no_reply, QStringLiteral("a data block came instead of the reply")));
        }
        previous = byte;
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
    if (state_ == t_port_state::failed)
        return Lost();
    staleInput_ = true;  // a late prompt must not end the next exchange
    LogLine(QStringLiteral("### ERROR: Termination Timeout!"));
    return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no prompt"));
}

// ---- Value frames -----------------------------------------------------------------------------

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

// ---- Data blocks ------------------------------------------------------------------------------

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
    const LinkResult closing = FtdiAwaitPrompt(kBlockPromptMs);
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

// ---- Poll -------------------------------------------------------------------------------------

void FtdiTransport::FtdiPoll()
{
    if (state_ != t_port_state::open || calls_ > 0)
        return;
    const CallScope call(*this);
    const bool waiting = InputWaiting();
    // A device that vanished while the link is idle is noticed here, so the link can tell.
    if (pipe_->Failed()) {
        DeviceLost();
        return;
    }
    if (!waiting)
        return;
    const QDeadlineTimer total(kPollLineMs, Qt::PreciseTimer);
    quint8 byte = 0;
    if (ReadByteWithin(kPollFirstByteMs, total, byte)) {
        if (byte == quint8(wire::kEsc))
            TakeUnsolicitedFrame(total);
        else if (byte == quint8(wire::kPrompt))
            LogLine(QStringLiteral(">"));
        else if (byte >= wire::kFirstText)
            ReadRestOfLine(byte, total);
    }
}

void FtdiTransport::EndCall()
{
    if (calls_ > 1) {
        --calls_;
        return;
    }
    // Still inside the call: looking at the pipe may announce input, which must not start a poll.
    const bool offer = inputHandler_ && state_ == t_port_state::open && (InputWaiting() || pipe_->Failed());
    --calls_;
    retiredPipe_.reset();
    if (offer)
        OnPipeInput();
}

// The handler runs from the event loop, never inside the pipe's own signal, and only while no
// call runs; input that comes during a call is offered by EndCall.
void FtdiTransport::OnPipeInput()
{
    if (offerPosted_)
        return;
    offerPosted_ = true;
    QTimer::singleShot(0, &postContext_, [this] {
        offerPosted_ = false;
        if (calls_ == 0 && inputHandler_)
            inputHandler_();
    });
}

void FtdiTransport::ReadRestOfLine(quint8 first, const QDeadlineTimer& deadline)
{
    QByteArray line(1, char(first));
    quint8 previous = first;
    quint8 byte = 0;
    while (ReadReplyByte(deadline, byte)) {
        if (IsBlockMark(previous, byte)) {
            DropStaleBlock();
            return;
        }
        previous = byte;
        if (byte == quint8(wire::kCR)) {
            ctx_.state.lastReplyLine = QString::fromLatin1(line);
            if (Debug())
                LogLine(ctx_.state.lastReplyLine);
            return;
        }
        if (byte >= wire::kFirstText)
            line.append(char(byte));
    }
    if (state_ == t_port_state::open)
        LogLine(QStringLiteral("### WARNING: Response Timeout"));
}

}  // namespace kj65
