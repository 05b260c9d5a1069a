/*
 * Turns the module's SysEx pieces into stored values, reply texts, status errors and decoded data
 * blocks, and traces short MIDI messages. OnSysExData checks the module header, takes the lock and
 * hands the frame to the handler for its command byte. The status, text and data handlers ask
 * Answers whether the frame answers the current exchange, and the value-block handler checks the
 * requested group itself. An answering frame is recorded in state_ and passed to Answered, which
 * raises the response flag. The user-interface thread starts, gives up, ends and reads that
 * exchange under the same lock.
 */
#include "link/sysex_receiver.h"

#include "link/event_wait.h"

#include <array>

namespace kj65 {

using namespace sysex;

namespace {

// Dropped by OnMidiData even while debugging, so the steady keep-alive does not flood the log.
constexpr quint8 kActiveSensing = 0xFE;
// Text frames keep only bytes at or above this, so control bytes never reach the reply text.
constexpr quint8 kFirstPrintable = 0x20;

// Casts to unsigned, because QByteArray yields char, which may be signed, and the comparisons with
// 0x80 and kEnd need the byte value.
quint8 Byte(const QByteArray& frame, int index) { return static_cast<quint8>(frame[index]); }

// True when frame holds count bytes from offset and none of them ends the frame.
bool HasBytes(const QByteArray& frame, int offset, int count)
{
    if (offset + count > frame.size())
        return false;
    for (int i = offset; i < offset + count; ++i)
        if (Byte(frame, i) == kEnd)
            return false;
    return true;
}

QString ShortMessageKind(quint8 status, quint8 data2)
{
    // The low nibble is the MIDI channel, so only the high nibble picks the kind; any other kind
    // gives an empty string and the trace shows "()".
    switch (status & 0xF0) {
    case 0xB0:
        return QStringLiteral("CC");
    case 0x80:
        return QStringLiteral("Note OFF");
    case 0x90:
        // By MIDI convention a Note On with velocity 0 is a Note Off.
        return data2 == 0 ? QStringLiteral("Note OFF") : QStringLiteral("Note ON");
    default:
        return {};
    }
}

// One row of the dispatch table in OnSysExData: a command byte and the member function that
// handles its frames.
struct Handler {
    Command command;
    void (SysExReceiver::*handle)(const QByteArray&);
};

// Why a data frame announcing length bytes cannot be what the module sent; empty when intact.
// The module sends whole groups of eight bytes; a shorter last group is taken as well.
QString DataFrameDamage(const QByteArray& frame, int length)
{
    // A frame longer than a receive buffer arrives in pieces: the first has no end byte.
    qsizetype end = frame.indexOf(char(kEnd));
    if (end < 0)
        end = frame.size();
    for (qsizetype i = kBodyOffset; i < end; ++i)
        if (Byte(frame, int(i)) >= 0x80)
            return QStringLiteral("a byte above 7F at offset %1").arg(i);
    // Example with G = kGroupSize and D = kGroupDataBytes: length 2D+3 gives groups 3, rest 3,
    // shortLast 3G-(D-3) and full 3G. So 3G encoded bytes or at most shortLast pass, and anything
    // between them or above 3G is damage.
    const qsizetype encoded = end - kDataOffset;
    const int groups = (length + kGroupDataBytes - 1) / kGroupDataBytes;
    const int rest = length % kGroupDataBytes;
    const qsizetype shortLast = qsizetype(groups) * kGroupSize - (rest == 0 ? 0 : kGroupDataBytes - rest);
    const qsizetype full = qsizetype(groups) * kGroupSize;
    if (encoded > full || (encoded > shortLast && encoded < full))  // a short frame is found later
        return QStringLiteral("%1 encoded bytes for %2 data bytes").arg(encoded).arg(length);
    return {};
}

}  // namespace

// Sets one bit per listed command, so a repeated command changes nothing. Of({Status, ParamText})
// lets either a status or a text frame answer.
t_expected_answer t_expected_answer::Of(std::initializer_list<Command> answers)
{
    t_expected_answer expected;
    for (Command c : answers)
        expected.commands |= quint64(1) << c;
    return expected;
}

// ---- Exchanges (user-interface thread) --------------------------------------------------------

void SysExReceiver::BeginExchange(const t_expected_answer& expected)
{
    // Held so the input thread never sees a half-reset exchange; the new exchange is owed its
    // answer, is not given up, and counts no group values yet.
    QMutexLocker lock(&lock_);
    expected_ = expected;
    state_ = t_exchange_state{};
    state_.exists = true;
    givenUp_ = false;
    groupValues_ = 0;
}

void SysExReceiver::GiveUpExchange()
{
    QMutexLocker lock(&lock_);
    // Only the flag changes: the exchange stays open, so a late answer still completes it through
    // Answers without being used.
    givenUp_ = true;
}

void SysExReceiver::EndExchanges()
{
    QMutexLocker lock(&lock_);
    // With no commands expected, Includes is false for every frame, so nothing answers until
    // BeginExchange.
    expected_ = t_expected_answer{};
    state_ = t_exchange_state{};
    givenUp_ = false;
}

t_exchange_state SysExReceiver::Exchange() const
{
    QMutexLocker lock(&lock_);
    // Returns a copy under the lock, so the caller reads one consistent snapshot while frames keep
    // arriving.
    return state_;
}

// ---- Frames (input thread) --------------------------------------------------------------------

void SysExReceiver::OnSysExData(const QByteArray& stream)
{
    // Built once. The four data-frame commands share one handler, which re-reads the command byte
    // to check it against the exchange.
    static const std::array<Handler, 8> handlers = {{
        {Status, &SysExReceiver::HandleStatus},
        {ParamText, &SysExReceiver::HandleParamText},
        {ValueEvent, &SysExReceiver::HandleValueEvent},
        {ValueBlock, &SysExReceiver::HandleValueBlock},
        {FlashBlockData, &SysExReceiver::HandleDataBlock},
        {EepromData, &SysExReceiver::HandleDataBlock},
        {EditPagesData, &SysExReceiver::HandleDataBlock},
        {CcPagesData, &SysExReceiver::HandleDataBlock},
    }};

    if (ctx_.Debug())
        ctx_.LogLine(QStringLiteral("* MIDI IN (%1 Bytes SysEx) ").arg(stream.size()));
    // A piece without the module header is ignored, but the debug line above still counts its
    // bytes.
    if (!HasModuleHeader(stream))
        return;
    const quint8 command = Byte(stream, kCommandOffset);
    // Held for the whole handler, since Answers, Answered and the handlers read and write the
    // exchange fields without locking again.
    QMutexLocker lock(&lock_);
    for (const Handler& h : handlers) {
        if (h.command == command) {
            (this->*h.handle)(stream);
            return;
        }
    }
}

bool SysExReceiver::Answers(quint8 command)
{
    if (state_.exists && !state_.complete && !givenUp_ && expected_.Includes(command))
        return true;
    if (state_.exists && !state_.complete && givenUp_ && expected_.Includes(command))
        Answered(true);  // the late answer: the next request need not wait for it any more
    if (ctx_.Debug())
        ctx_.LogLine(QString::asprintf("* SysEx late frame %.2X dropped", command));
    return false;
}

void SysExReceiver::Answered(bool complete)
{
    state_.answered = true;
    // Completion is sticky: a later partial answer cannot reopen an exchange that has already
    // completed.
    state_.complete = state_.complete || complete;
    response_.Raise();  // only after everything the frame carries is stored
}

void SysExReceiver::HandleStatus(const QByteArray& frame)
{
    if (!HasBytes(frame, kBodyOffset, 1))
        return;
    // Only the low seven bits carry the status, and the error mask picks the error bits from them.
    const quint8 s = Byte(frame, kBodyOffset) & 0x7F;
    const int err = s & kStatusErrorMask;
    // Errors are logged before the exchange check, so an unsolicited or late status error still
    // shows in the log.
    if (err != 0)
        ctx_.LogLine(QStringLiteral("# Status (SysEx): <%1> [%2 ]").arg(err).arg(StatusBitNames(s)));
    if (!Answers(Status))
        return;
    state_.statusErrors = err;
    Answered(true);
}

void SysExReceiver::HandleParamText(const QByteArray& frame)
{
    QByteArray text;
    // Stops at the end byte or at the end of this piece, whichever comes first.
    for (int i = kBodyOffset; i < frame.size() && Byte(frame, i) != kEnd; ++i)
        if (Byte(frame, i) >= kFirstPrintable)
            text.append(frame[i]);
    const QString reply = QString::fromLatin1(text);
    // The last reply text is updated for every text frame, including late or unsolicited ones.
    ctx_.state.SetLastReplyText(reply);
    if (ctx_.Debug())
        ctx_.LogLine(QStringLiteral("* SysExParamText:") + reply);
    if (!Answers(ParamText))
        return;
    state_.text = reply;
    Answered(true);
}

void SysExReceiver::HandleValueEvent(const QByteArray& frame)
{
    if (!HasBytes(frame, kBodyOffset, 4))
        return;
    const ParamNumber param = ReadPair(frame, kBodyOffset);
    const int value = ReadPair(frame, kBodyOffset + 2);
    if (ctx_.Debug())
        ctx_.LogLine(QStringLiteral("* SysExEvent:%1=%2").arg(param).arg(value));
    // Stored whether or not an exchange waits, since the module also sends value events on its
    // own.
    Store(param, value);
}

void SysExReceiver::HandleValueBlock(const QByteArray& frame)
{
    if (!HasBytes(frame, kBodyOffset, 2))
        return;
    const ParamNumber start = ReadPair(frame, kBodyOffset);
    int values = 0;
    // Stops at the first pair the piece does not fully hold, or at kValueBlockMaxValues. A frame
    // holding three pairs stores start, start+1 and start+2.
    for (; values < kValueBlockMaxValues; ++values) {
        const int at = kValueBlockFirstValue + 2 * values;
        if (!HasBytes(frame, at, 2))
            break;
        Store(start + values, ReadPair(frame, at));
    }
    // Value blocks also come unsolicited (a recall): only one inside the requested group answers.
    const bool inGroup = start >= expected_.groupStart && start < expected_.groupStart + expected_.groupCount;
    if (!inGroup || state_.complete || !expected_.Includes(ValueBlock))
        return;
    // Example: groupCount 10 and a first block of 6 values gives Answered(false), which ends the
    // wait without completing; a later block of 4 reaches 10 and completes.
    groupValues_ += values;
    // After giving up, partial blocks raise nothing, and only the block that reaches the full
    // count completes the exchange.
    if (givenUp_) {
        if (groupValues_ >= expected_.groupCount)
            Answered(true);
        return;
    }
    Answered(groupValues_ >= expected_.groupCount);
}

void SysExReceiver::HandleDataBlock(const QByteArray& frame)
{
    // The command byte is checked against the exchange before anything is decoded, so a frame that
    // does not answer never touches the data buffer.
    if (!HasBytes(frame, kDataLengthOffset, 2) || !Answers(Byte(frame, kCommandOffset)))
        return;
    const int length = ReadPair(frame, kDataLengthOffset);
    if (const QString damage = DataFrameDamage(frame, length); !damage.isEmpty()) {
        // The frame has no sum: its size and its 7-bit bytes are all there is to check.
        ctx_.LogLine(QStringLiteral("### ERROR: SysEx data frame damaged: ") + damage);
        // A damaged frame still answers the exchange, but reports -1 bytes, the same as when no
        // block came.
        state_.blockBytes = -1;
        Answered(true);
        return;
    }
    if (length > DataBuffer::kSize)
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx data block of %1 bytes clipped to %2 bytes")
                         .arg(length)
                         .arg(DataBuffer::kSize));
    const int written = DecodeGroups(frame, kDataOffset, length, ctx_.data);
    // Warns only when the block fell short of both its announced length and the buffer, so a block
    // that was merely clipped is not also called short.
    if (written < length && written < DataBuffer::kSize)
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx data block short: %1 of %2 bytes").arg(written).arg(length));
    state_.blockBytes = written;
    Answered(true);
}

void SysExReceiver::Store(ParamNumber param, int value)
{
    // Only full-width over the serial cable; a MIDI value keeps its low byte.
    if (!ctx_.mirror.StoreReceived(param, value, false))
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx value for unknown parameter %1 ignored").arg(param));
}

void SysExReceiver::OnMidiData(const QString& portName, quint8 status, quint8 data1, quint8 data2)
{
    // Short messages are only traced, so nothing is done while debugging is off.
    if (status == kActiveSensing || !ctx_.Debug())
        return;
    ctx_.LogLine(QString::asprintf("* MIDI IN %s: %.2x %.2x %.2x (%s)", qUtf8Printable(portName), status, data1, data2,
                                   qUtf8Printable(ShortMessageKind(status, data2))));
}

}  // namespace kj65
