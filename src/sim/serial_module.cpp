/*
 * Plays the module's end of the serial protocol one byte at a time. Feed hands each byte to the
 * handler for state_, and the handlers call module_ and return the bytes the module answers with.
 * A command line's result can move state_ to take a checksummed block or raw scan-core bytes, or
 * to send a block paced by the host's ACKs. Each frame or block ends with Reset. fault_ is checked
 * at fixed points to inject NAKs, errors, silence, wrong sums, stalls and unplugs.
 */
#include "sim/serial_module.h"

#include "link/ftdi_wire.h"

namespace kj65 {

namespace {
constexpr char kGarbage = char(0xA5);
constexpr int kBlockInHeader = 4;        // 0x55 0xAA sum-low sum-high
const QByteArray kLineEnd = "\r\n";
}  // namespace

void SerialModule::SetFault(ModuleFault fault)
{
    fault_ = fault;
    // Only the first block sent after the late fault is set is delayed, because RunLine consumes
    // lateArmed_; setting any fault lifts an earlier silence.
    lateArmed_ = fault == ModuleFault::late;
    silenced_ = false;
}

void SerialModule::Replug()
{
    unplugged_ = false;
    line_.clear();
    blockOut_.clear();
    Reset();
}

QByteArray SerialModule::Feed(const QByteArray& bytes, qint64 nowMs)
{
    QByteArray out;
    for (char b : bytes)
        out += Feed(b, nowMs);
    return out;
}

QByteArray SerialModule::Feed(char byte, qint64 nowMs)
{
    // A dropped byte gets no reply and leaves state_ and lastByteMs_ untouched.
    if (Gone() || silenced_ || fault_ == ModuleFault::silence)
        return {};
    if (module_.Booting()) {  // a restarting module hears nothing; what came half way is lost
        line_.clear();
        Reset();
        return {};
    }
    // Only the frame, block_in and raw_in states time out, and only on a gap longer than kStaleMs
    // since the last byte. A pause in the middle of a line keeps the text typed so far.
    if (state_ != State::line && state_ != State::block_out && nowMs - lastByteMs_ > kStaleMs)
        Reset();  // the host gave up on a frame or block half way
    lastByteMs_ = nowMs;
    switch (state_) {
    case State::line:
        return ByteInLine(byte);
    case State::frame:
        return ByteInFrame(byte);
    case State::block_in:
        return ByteInBlock(byte);
    case State::block_out:
        return ByteInBlockOut(byte);
    case State::raw_in:
        return ByteInRaw(byte);
    }
    return {};
}

// ---- Command lines ----------------------------------------------------------------------------

QByteArray SerialModule::ByteInLine(char byte)
{
    if (byte == wire::kEsc && line_.isEmpty()) {
        frame_ = QByteArray(1, byte);
        state_ = State::frame;
        return {};
    }
    if (byte == wire::kCR || byte == wire::kLF) {
        // A CR ends a line and so does a lone LF; in a CR LF pair the LF finds line_ already empty
        // and is dropped. A bare CR still reaches RunLine and gets a prompt.
        if (byte == wire::kLF && line_.isEmpty())
            return {};  // the LF of a CR LF pair
        return RunLine(std::exchange(line_, {}));
    }
    if (quint8(byte) >= wire::kFirstText)
        line_.append(byte);
    return {};
}

QByteArray SerialModule::RunLine(const QByteArray& line)
{
    // A blank line is answered before any fault check, so even under err or silent_after_connect a
    // host gets a prompt for it.
    if (line.trimmed().isEmpty())
        return QByteArray(1, wire::kPrompt);
    if (fault_ == ModuleFault::silent_after_connect && !IsConnectLine(line)) {
        silenced_ = true;
        return {};
    }
    const QByteArray echo = echo_ ? line + kLineEnd : QByteArray();
    // These faults answer without calling Execute, so the module's state stays unchanged.
    if (fault_ == ModuleFault::err || (fault_ == ModuleFault::refuse_activation && IsActivationLine(line)))
        return echo + line + " ERR injected" + kLineEnd + wire::kPrompt;

    const CommandResult result = module_.Execute(line);
    // The WFB= command has already run, so its store takes effect; only the echo and prompt are
    // withheld.
    if (fault_ == ModuleFault::no_store_answer && line.trimmed().startsWith("WFB="))
        return {};  // stored, but the prompt never comes
    // Raw input, an incoming block and an outgoing block are checked in this order, and only the
    // first that applies is served.
    if (result.expectRawBytes > 0) {  // no acknowledgement: the bytes follow at once
        rawLength_ = result.expectRawBytes;
        rawIn_.clear();
        state_ = State::raw_in;
        return {};
    }
    if (result.expectBlockBytes > 0) {
        if (fault_ == ModuleFault::nak)
            return QByteArray(1, wire::kNak);
        blockInLength_ = result.expectBlockBytes;
        blockIn_.clear();
        state_ = State::block_in;
        return QByteArray(1, wire::kAck);
    }
    if (result.sendBlock != ModuleBlock::none) {
        if (fault_ == ModuleFault::late && std::exchange(lateArmed_, false))
            delayMs_ = lateMs_;
        return StartBlockOut(module_.BlockBytes(result.sendBlock, result.sendBlockNumber));
    }

    QByteArray out = echo;
    if (!result.reply.isEmpty())
        out += result.reply + kLineEnd;
    out += wire::kPrompt;
    return out + ReportChanges();
}

QByteArray SerialModule::ReportChanges()
{
    QByteArray out;
    for (const ValueRun& run : module_.TakeChangedValues()) {
        // Runs are cut into frames of at most kMaxFrameValues values; with a limit of 32, a
        // 70-value run at 1000 gives frames at 1000, 1032 and 1064 holding 32, 32 and 6 values.
        for (qsizetype i = 0; i < run.values.size(); i += wire::kMaxFrameValues) {
            QByteArray values;
            for (qsizetype k = i; k < run.values.size() && k < i + wire::kMaxFrameValues; ++k)
                values.append(char(run.values[k]));
            out += OutgoingFrame(wire::ValueFrame(wire::kFrameUnsolicited, run.start + int(i), values));
        }
    }
    return out;
}

// ---- Value frames -----------------------------------------------------------------------------

QByteArray SerialModule::ByteInFrame(char byte)
{
    frame_.append(byte);
    if (frame_.size() < wire::kFrameHeaderSize)
        return {};
    const char command = frame_[1];
    if (command != wire::kFrameSetValues && command != wire::kFrameRequest) {
        Reset();  // not a frame the host sends
        return {};
    }
    // A request frame is just the header and a sum byte; a set frame's length also counts the
    // values given by its count byte.
    const int values = command == wire::kFrameSetValues ? wire::FrameCount(quint8(frame_[4])) : 0;
    if (frame_.size() < wire::kFrameHeaderSize + values + 1)
        return {};
    Reset();
    return FinishFrame();
}

QByteArray SerialModule::FinishFrame()
{
    if (fault_ == ModuleFault::silent_after_connect) {
        silenced_ = true;  // a value frame is no part of a connect
        return {};
    }
    if (fault_ == ModuleFault::unplug) {
        unplugged_ = true;
        ++unplugs_;
        return {};
    }
    const QByteArray body = frame_.chopped(1);
    // The last byte must be the 8-bit sum of all the bytes before it; on a mismatch the module
    // sends a NAK and sets nothing.
    const bool sumOk = wire::Sum8(body) == quint8(frame_.back());
    if (!sumOk)
        return QByteArray(1, wire::kNak);
    const int start = quint8(frame_[2]) | (quint8(frame_[3]) << 8);
    const int count = wire::FrameCount(quint8(frame_[4]));
    if (frame_[1] == wire::kFrameSetValues) {
        if (fault_ == ModuleFault::nak)
            return QByteArray(1, wire::kNak);
        for (int i = 0; i < count; ++i)
            module_.SetValue(start + i, quint8(body[wire::kFrameHeaderSize + i]));
        return QByteArray(1, wire::kAck);
    }
    // Under the nak fault a request gets its ACK followed by a NAK in place of the value frame.
    if (fault_ == ModuleFault::nak)
        return QByteArray(1, wire::kAck) + wire::kNak;
    QByteArray values;
    for (int i = 0; i < count; ++i)
        values.append(char(module_.Value(start + i) & 0xFF));
    return QByteArray(1, wire::kAck) + OutgoingFrame(wire::ValueFrame(wire::kFrameRequest, start, values));
}

// ---- Data blocks ------------------------------------------------------------------------------

QByteArray SerialModule::ByteInBlock(char byte)
{
    if (blockIn_.isEmpty() && byte != wire::kBlockMark1)
        return {};  // waiting for the block mark
    blockIn_.append(byte);
    if (blockIn_.size() == 2 && byte != wire::kBlockMark2) {
        Reset();
        return {};
    }
    // index counts data bytes from 0 once the two marks and the two sum bytes are in. With an
    // interval of 64, an ACK follows data bytes 0, 64 and 128.
    const int index = int(blockIn_.size()) - kBlockInHeader - 1;
    if (index < 0)
        return {};
    QByteArray out;
    if (index % wire::kAckInterval == 0) {
        if (fault_ == ModuleFault::nak) {
            Reset();
            return QByteArray(1, wire::kNak);
        }
        out.append(wire::kAck);
    }
    // The carried sum is read low byte first, while the outgoing block sends its sum high byte
    // first.
    if (index + 1 < blockInLength_)
        return out;
    Reset();
    const QByteArray data = blockIn_.mid(kBlockInHeader);
    const quint16 carried = quint16(quint8(blockIn_[2]) | (quint8(blockIn_[3]) << 8));
    const QByteArray reply = wire::Sum16(data.constData(), int(data.size())) == carried
                                 ? module_.ReceiveBlock(data)
                                 : QByteArray("ERR checksum");
    return out + reply + kLineEnd + wire::kPrompt;
}

QByteArray SerialModule::StartBlockOut(const QByteArray& data)
{
    quint16 sum = wire::Sum16(data.constData(), int(data.size()));
    if (fault_ == ModuleFault::bad_sum)
        ++sum;
    blockOut_ = data;
    // The outgoing block is the data, then the sum high byte first, then a prompt;
    // ContinueBlockOut treats these last three bytes as a trailer.
    blockOut_.append(char(sum >> 8)).append(char(sum & 0xFF)).append(wire::kPrompt);
    blockOutNext_ = 0;
    state_ = State::block_out;
    const QByteArray mark{QByteArray(1, wire::kBlockMark1) + wire::kBlockMark2 + wire::kBlockFromModule};
    return Binary(mark) + ContinueBlockOut();
}

QByteArray SerialModule::ContinueBlockOut()
{
    const int dataLength = int(blockOut_.size()) - 3;  // sum high, sum low, closing byte
    const int half = dataLength / 2;
    QByteArray out;
    while (blockOutNext_ < blockOut_.size()) {
        const int i = blockOutNext_++;
        // stall, disconnect and unplug cut the block at its middle data byte: with 100 data bytes,
        // byte 50 and everything after it never go out.
        const bool stops = i == half && (fault_ == ModuleFault::stall || fault_ == ModuleFault::disconnect ||
                                         fault_ == ModuleFault::unplug);
        if (stops) {
            disconnected_ = fault_ == ModuleFault::disconnect;
            if (fault_ == ModuleFault::unplug) {
                unplugged_ = true;
                ++unplugs_;
            }
            blockOut_.clear();  // the rest never comes; the next command line is served again
            Reset();
            return out;
        }
        out += Binary(QByteArray(1, blockOut_[i]));
        // After byte 0 and after every kAckInterval-th data byte the module waits for an ACK; the
        // sum bytes and the prompt follow the last data byte without a wait.
        if (i < dataLength && i % wire::kAckInterval == 0)
            return out;  // wait for the host's acknowledgement
    }
    Reset();
    return out;
}

QByteArray SerialModule::ByteInBlockOut(char byte)
{
    if (byte == wire::kAck)
        return ContinueBlockOut();
    // Any byte other than an ACK abandons the block and is read as the first byte of a new command
    // line.
    Reset();  // the host gave up on the block and talks again
    return ByteInLine(byte);
}

QByteArray SerialModule::ByteInRaw(char byte)
{
    rawIn_.append(byte);
    if (rawIn_.size() < rawLength_)
        return {};
    Reset();
    return module_.ReceiveScanCore(std::exchange(rawIn_, {})) + kLineEnd + wire::kPrompt;
}

QByteArray SerialModule::OutgoingFrame(QByteArray frame)
{
    // Adding one to the last byte, the frame's sum, makes the host see a checksum mismatch.
    if (fault_ == ModuleFault::bad_sum)
        frame.back() = char(frame.back() + 1);
    return Binary(frame);
}

QByteArray SerialModule::Binary(const QByteArray& bytes)
{
    return ApplyByteFault(fault_, bytes, binaryCount_, kGarbage);
}

}  // namespace kj65
