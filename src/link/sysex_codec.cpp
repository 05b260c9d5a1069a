/*
 * Builds and reads the module's SysEx frames. Each builder passes its body through Frame, which
 * adds the header, the command byte and F7. Numbers become two 7-bit bytes through AppendPair and
 * are read back with ReadPair. Binary data goes through EncodeGroups on the way out and
 * DecodeBytes on the way back. Data chunks also get a check byte over their encoded bytes. Nothing
 * is kept between calls.
 */
#include "link/sysex_codec.h"

#include "link/data_buffer.h"

#include <algorithm>
#include <array>

namespace kj65::sysex {

namespace {

constexpr quint8 kDataMask = 0x7F;
constexpr quint8 kTopBit = 0x80;
// Names of bits 0 to 5; bit 6 (Timeout) is never named in the log.
const std::array<const char*, 6> kStatusNames = {
    " CmdErr", " SDcardErr", " NotFinalized", " FlashErr", " ConfErr", " UpdateErr"};

// Reads the byte as unsigned so that values from 0x80 up stay positive. The caller must keep index
// inside bytes.
quint8 Byte(const QByteArray& bytes, int index) { return static_cast<quint8>(bytes[index]); }

}  // namespace

// A frame whose body is a row of pairs.
static QByteArray PairFrame(Command command, std::initializer_list<int> numbers)
{
    QByteArray body;
    for (int n : numbers)
        AppendPair(body, n);
    return Frame(command, body);
}

void AppendPair(QByteArray& out, int n)
{
    // Bits above 14 are lost. 300 is sent as 02 2C.
    out.append(char((n >> 7) & kDataMask));
    out.append(char(n & kDataMask));
}

int ReadPair(const QByteArray& frame, int offset)
{
    return (int(Byte(frame, offset)) << 7) | (Byte(frame, offset + 1) & kDataMask);
}

QByteArray Frame(Command command, const QByteArray& body)
{
    QByteArray frame(kHeader, kHeaderSize);
    frame.append(char(command));
    frame.append(body);
    frame.append(char(kEnd));
    return frame;
}

bool HasModuleHeader(const QByteArray& frame)
{
    return frame.size() > kMaxIgnoredSize && frame.startsWith(QByteArray::fromRawData(kHeader, kHeaderSize));
}

QByteArray EncodeGroups(const QByteArray& source)
{
    QByteArray out;
    // Leaves room for one top-bit byte per seven data bytes, plus one more.
    out.reserve(source.size() + source.size() / kGroupDataBytes + 1);
    for (int first = 0; first < source.size(); first += kGroupDataBytes) {
        const int n = std::min<int>(kGroupDataBytes, int(source.size()) - first);
        quint8 topBits = 0;
        for (int i = 0; i < n; ++i) {
            const quint8 b = Byte(source, first + i);
            out.append(char(b & kDataMask));
            // The group's first byte ends up as the highest of its n bits. For the bytes 80 01 FF,
            // the data becomes 00 01 7F and the top-bit byte is 05.
            topBits = quint8((topBits << 1) | (b >> 7));
        }
        out.append(char(topBits));
    }
    return out;
}

QByteArray DecodeBytes(const QByteArray& encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    // A group needs at least one data byte and its top-bit byte. With 11 encoded bytes, the second
    // group has n = 2 and its top bits at index 10.
    for (int first = 0; first + 1 < encoded.size(); first += kGroupSize) {
        const int n = std::min<int>(kGroupDataBytes, int(encoded.size()) - first - 1);
        const quint8 topBits = Byte(encoded, first + n);
        for (int i = 0; i < n; ++i) {
            const bool top = topBits & (1 << (n - 1 - i));
            out.append(char(Byte(encoded, first + i) | (top ? kTopBit : 0)));
        }
    }
    return out;
}

int DecodeGroups(const QByteArray& frame, int offset, int length, DataBuffer& out)
{
    // Whole groups only, up to the first one that holds F7 or runs past the frame.
    int groups = 0;
    // Counts whole groups until length is covered, so length 10 takes two groups and decodes 14
    // bytes. An F7 inside a group marks the frame's end, which stops the count there.
    for (int at = offset; groups * kGroupDataBytes < length && at + kGroupSize <= frame.size(); at += kGroupSize) {
        if (QByteArrayView(frame).sliced(at, kGroupSize).contains(char(kEnd)))
            break;
        ++groups;
    }
    return out.Write(0, DecodeBytes(frame.mid(offset, qsizetype(groups) * kGroupSize)));
}

quint8 CheckByte(const QByteArray& encoded)
{
    int sum = 0;
    for (char c : encoded)
        sum += static_cast<quint8>(c);
    return quint8(sum & kDataMask);
}

QByteArray CommandStringFrame(const QByteArray& text)
{
    QByteArray body = text;
    // The NUL byte ends the text in the frame.
    body.append('\0');
    return Frame(CmdString, body);
}

QByteArray RequestParamTextFrame(ParamNumber n) { return PairFrame(RequestParamText, {n}); }

QByteArray SetValueFrame(ParamNumber n, int value) { return PairFrame(SetValue, {n, value}); }

QByteArray SendGroupFrame(ParamNumber start, const QList<int>& values)
{
    QByteArray body;
    for (int i = 0; i < values.size(); ++i) {
        AppendPair(body, start + i);
        AppendPair(body, values[i]);
    }
    return Frame(SetValue, body);
}

QByteArray RequestGroupFrame(ParamNumber start, int count) { return PairFrame(RequestGroup, {start, count}); }

QByteArray BlockRequestFrame(Command command, int block, int length)
{
    // Only the flash request names a block; the other requests send a zero pair in its place.
    return PairFrame(command, {command == RequestFlashBlock ? block : 0, length});
}

QByteArray DataChunkFrame(int chunk, const QByteArray& source)
{
    QByteArray bytes = source.left(kChunkSourceBytes);
    // Padding to 32 bytes gives four full groups and one group of four, 37 encoded bytes.
    bytes.append(QByteArray(kChunkSourceBytes - bytes.size(), '\0'));
    const QByteArray encoded = EncodeGroups(bytes);
    QByteArray body;
    // Only seven bits fit, so chunk 128 is sent as 0.
    body.append(char(chunk & kDataMask));
    body.append(encoded);
    body.append(char(CheckByte(encoded)));
    return Frame(DataChunk, body);
}

QByteArray WriteBlockFrame(int block, int length) { return PairFrame(WriteBlock, {block, length}); }

// Masking keeps the byte below 0x80, as every byte between header and F7 must be.
QByteArray StatusFrame(quint8 status) { return Frame(Status, QByteArray(1, char(status & kDataMask))); }

QByteArray ParamTextFrame(const QByteArray& text) { return Frame(ParamText, text); }

QByteArray ValueEventFrame(ParamNumber n, int value) { return PairFrame(ValueEvent, {n, value}); }

QByteArray ValueBlockFrame(ParamNumber start, const QList<int>& values)
{
    QByteArray body;
    AppendPair(body, start);
    // Values beyond the first 122 are left out.
    for (int i = 0; i < std::min<int>(kValueBlockMaxValues, int(values.size())); ++i)
        AppendPair(body, values[i]);
    return Frame(ValueBlock, body);
}

QByteArray DataFrame(Command command, const QByteArray& data)
{
    // The module always sends whole groups; the padding beyond length is never read as data.
    const int padded = int((data.size() + kGroupDataBytes - 1) / kGroupDataBytes) * kGroupDataBytes;
    QByteArray body(2, '\0');
    AppendPair(body, int(data.size()));
    body.append(EncodeGroups(data + QByteArray(padded - data.size(), '\0')));
    return Frame(command, body);
}

QString StatusBitNames(quint8 status)
{
    QString names;
    // Bit 6 and bit 7 have no entry here, so they are never named.
    for (size_t bit = 0; bit < kStatusNames.size(); ++bit)
        if (status & (1 << bit))
            names += QLatin1String(kStatusNames[bit]);
    return names;
}

ParamNumber QueriedNumber(const QString& text)
{
    bool ok = false;
    // Without "?", indexOf gives -1 and left(-1) keeps the whole text, so "12" gives 12. Text that
    // is not a number gives 0.
    const int n = text.left(text.indexOf(QLatin1Char('?'))).trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool IsFrameText(const QString& text)
{
    // An empty text counts as valid.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

}  // namespace kj65::sysex
