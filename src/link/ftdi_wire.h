#pragma once
// Bytes and frames of the serial line protocol, shared by the host transport and the virtual
// module so that both ends agree on one definition.

#include <QByteArray>
#include <QtGlobal>

namespace kj65::wire {

inline constexpr char kCR = 0x0D;       // ends a command line; ends a reply line (as does LF)
inline constexpr char kLF = 0x0A;
inline constexpr char kPrompt = '>';    // the module is ready; ends every reply
inline constexpr char kEsc = 0x1B;      // starts a value frame
inline constexpr char kAck = 0x06;
inline constexpr char kNak = 0x15;
inline constexpr char kBlockMark1 = 0x55;  // 0x55 0xAA starts a data block
inline constexpr char kBlockMark2 = char(0xAA);
inline constexpr char kBlockFromModule = 0x02;  // third byte of a block the module sends
inline constexpr quint8 kFirstText = 0x20;      // bytes below are control bytes, never text

// Value frame: ESC, command, start low, start high, count (0 = 256), values, sum.
inline constexpr char kFrameSetValues = 1;   // host sets values
inline constexpr char kFrameRequest = 2;     // host asks for values / module's reply
inline constexpr char kFrameUnsolicited = 4; // values the module changed on its own
inline constexpr int kFrameHeaderSize = 5;
inline constexpr int kMaxFrameValues = 256;

// The receiver of a data block acknowledges the bytes whose index is a multiple of this.
inline constexpr int kAckInterval = 128;

inline int FrameCount(quint8 countByte) { return countByte == 0 ? kMaxFrameValues : countByte; }

// Low 8 bits of the sum of every byte.
inline quint8 Sum8(const QByteArray& bytes)
{
    quint32 sum = 0;
    for (char b : bytes)
        sum += quint8(b);
    return quint8(sum);
}

// 16-bit sum of the data bytes of a block.
inline quint16 Sum16(const char* data, int n)
{
    quint32 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += quint8(data[i]);
    return quint16(sum);
}

inline QByteArray FrameHeader(char command, int start, int count)
{
    QByteArray f;
    f.append(kEsc).append(command).append(char(start & 0xFF)).append(char((start >> 8) & 0xFF));
    f.append(char(count & 0xFF));
    return f;
}

// A value frame carrying values (1 to 256 of them) with its sum.
inline QByteArray ValueFrame(char command, int start, const QByteArray& values)
{
    QByteArray f = FrameHeader(command, start, int(values.size())) + values;
    return f.append(char(Sum8(f)));
}

// 0x55 0xAA starts a data block; no reply text holds that pair.
inline bool IsBlockMark(quint8 previous, quint8 byte)
{
    return previous == quint8(kBlockMark1) && byte == quint8(kBlockMark2);
}

// A request for count values (0 = 256) with its sum.
inline QByteArray RequestFrame(int start, int count)
{
    QByteArray f = FrameHeader(kFrameRequest, start, count);
    return f.append(char(Sum8(f)));
}

}  // namespace kj65::wire
