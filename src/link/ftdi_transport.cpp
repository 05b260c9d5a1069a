// The serial transport's devices (listing, opening, loss), its byte reads and their waits, and
// the poll of what the module sends on its own. Lines, value frames and data blocks each have a
// file of their own.
#include "link/ftdi_transport.h"

#include "link/ftdi_wire.h"

#include <QTimer>

namespace kj65 {

namespace {

// Time-outs and counts of the line protocol, in milliseconds and reads.
constexpr int kSyncDrainMs = 50;        // the line counts as quiet after this long without a byte
constexpr int kSyncDrainTotalMs = 300;  // a device that keeps sending is given up after this
constexpr int kSyncReadMs = 25;
constexpr int kSyncReads = 16;
constexpr int kStaleDrainMs = 50;
constexpr int kStaleDrainTotalMs = 300;
constexpr int kPollFirstByteMs = 5;
constexpr int kPollLineMs = 2000;

const QString kUsbConnected = QStringLiteral("### USB connected");

}  // namespace

FtdiTransport::FtdiTransport(LinkContext& context, QList<SerialDeviceSource*> sources)
    : ctx_(context), sources_(std::move(sources))
{
}

FtdiTransport::~FtdiTransport() { FtdiClose(); }

LinkResult FtdiTransport::Closed()
{
    return LinkResult::Failure(Outcome::link_closed, QStringLiteral("the serial device is not open"));
}

LinkResult FtdiTransport::Lost()
{
    return LinkResult::Failure(Outcome::link_closed, QStringLiteral("the serial device was lost"));
}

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
        if (wire::IsBlockMark(previous, byte)) {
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
