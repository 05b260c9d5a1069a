#include "link/sysex_receiver.h"

#include "link/event_wait.h"
#include "link/sysex_codec.h"

#include <array>

namespace kj65 {

using namespace sysex;

namespace {

constexpr quint8 kActiveSensing = 0xFE;
constexpr quint8 kFirstPrintable = 0x20;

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
    switch (status & 0xF0) {
    case 0xB0:
        return QStringLiteral("CC");
    case 0x80:
        return QStringLiteral("Note OFF");
    case 0x90:
        return data2 == 0 ? QStringLiteral("Note OFF") : QStringLiteral("Note ON");
    default:
        return {};
    }
}

struct Handler {
    Command command;
    void (SysExReceiver::*handle)(const QByteArray&);
};

}  // namespace

void SysExReceiver::OnSysExData(const QByteArray& stream)
{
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

    QMutexLocker lock(&receiveLock_);
    if (ctx_.Debug())
        ctx_.LogLine(QStringLiteral("* MIDI IN (%1 Bytes SysEx) ").arg(stream.size()));
    if (!HasModuleHeader(stream))
        return;
    const quint8 command = Byte(stream, kCommandOffset);
    for (const Handler& h : handlers) {
        if (h.command == command) {
            (this->*h.handle)(stream);
            response_.Raise();  // only after everything the frame carries is stored
            return;
        }
    }
}

void SysExReceiver::HandleStatus(const QByteArray& frame)
{
    if (!HasBytes(frame, kBodyOffset, 1))
        return;
    const quint8 s = Byte(frame, kBodyOffset) & 0x7F;
    const int err = s & kStatusErrorMask;
    ctx_.state.LastStatusErrors.store(err);
    if (err != 0)
        ctx_.LogLine(QStringLiteral("# Status (SysEx): <%1> [%2 ]").arg(err).arg(StatusBitNames(s)));
}

void SysExReceiver::HandleParamText(const QByteArray& frame)
{
    QByteArray text;
    for (int i = kBodyOffset; i < frame.size() && Byte(frame, i) != kEnd; ++i)
        if (Byte(frame, i) >= kFirstPrintable)
            text.append(frame[i]);
    const QString reply = QString::fromLatin1(text);
    ctx_.state.SetLastReplyText(reply);
    if (ctx_.Debug())
        ctx_.LogLine(QStringLiteral("* SysExParamText:") + reply);
}

void SysExReceiver::HandleValueEvent(const QByteArray& frame)
{
    if (!HasBytes(frame, kBodyOffset, 4))
        return;
    const ParamNumber param = ReadPair(frame, kBodyOffset);
    const int value = ReadPair(frame, kBodyOffset + 2);
    if (ctx_.Debug())
        ctx_.LogLine(QStringLiteral("* SysExEvent:%1=%2").arg(param).arg(value));
    Store(param, value);
}

void SysExReceiver::HandleValueBlock(const QByteArray& frame)
{
    if (!HasBytes(frame, kBodyOffset, 2))
        return;
    const ParamNumber start = ReadPair(frame, kBodyOffset);
    for (int i = 0; i < kValueBlockMaxValues; ++i) {
        const int at = kValueBlockFirstValue + 2 * i;
        if (!HasBytes(frame, at, 2))
            break;
        Store(start + i, ReadPair(frame, at));
    }
}

void SysExReceiver::HandleDataBlock(const QByteArray& frame)
{
    if (!HasBytes(frame, kDataLengthOffset, 2))
        return;
    const int length = ReadPair(frame, kDataLengthOffset);
    if (length > DataBuffer::kSize)
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx data block of %1 bytes clipped to %2 bytes")
                         .arg(length)
                         .arg(DataBuffer::kSize));
    const int written = DecodeGroups(frame, kDataOffset, length, ctx_.data);
    if (written < length && written < DataBuffer::kSize)
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx data block short: %1 of %2 bytes").arg(written).arg(length));
    blockBytes_.store(written);
}

void SysExReceiver::Store(ParamNumber param, int value)
{
    // Only full-width over the serial cable; a MIDI value keeps its low byte.
    if (!ctx_.mirror.StoreReceived(param, value, false))
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx value for unknown parameter %1 ignored").arg(param));
}

void SysExReceiver::OnMidiData(const QString& portName, quint8 status, quint8 data1, quint8 data2)
{
    if (status == kActiveSensing || !ctx_.Debug())
        return;
    ctx_.LogLine(QString::asprintf("* MIDI IN %s: %.2x %.2x %.2x (%s)", qUtf8Printable(portName), status, data1, data2,
                                   qUtf8Printable(ShortMessageKind(status, data2))));
}

}  // namespace kj65
