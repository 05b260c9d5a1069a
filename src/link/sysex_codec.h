#pragma once
// The module's System Exclusive frames: F0 00 20 04 33 <command> ... F7 in both directions.
// Numbers travel as 14-bit pairs, text as one byte per character, binary data in groups of
// seven bytes followed by a byte that carries their top bits. Pure functions, no state.

#include "link/link_types.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kj65 {

class DataBuffer;

namespace sysex {

inline constexpr quint8 kStart = 0xF0;
inline constexpr quint8 kEnd = 0xF7;
// SysEx start, manufacturer 00 20 04, device 33.
inline constexpr char kHeader[] = {char(0xF0), 0x00, 0x20, 0x04, 0x33};
inline constexpr int kHeaderSize = 5;
inline constexpr int kCommandOffset = 5;
inline constexpr int kBodyOffset = 6;
// Messages of this size or smaller carry nothing the host handles.
inline constexpr int kMaxIgnoredSize = 7;
inline constexpr int kMaxPairValue = 0x3FFF;

// Value blocks (0A): the start pair, then up to this many value pairs.
inline constexpr int kValueBlockMaxValues = 122;
inline constexpr int kValueBlockFirstValue = kBodyOffset + 2;
// Data frames (1B, 1D, 1F, 31): two unused bytes, the length pair, then the groups.
inline constexpr int kDataLengthOffset = kBodyOffset + 2;
inline constexpr int kDataOffset = kBodyOffset + 4;
inline constexpr int kGroupDataBytes = 7;
inline constexpr int kGroupSize = 8;  // seven data bytes and their top-bit byte
// Data chunks (20): 32 source bytes become 37 written bytes and a check byte.
inline constexpr int kChunkSourceBytes = 32;
inline constexpr int kChunkEncodedBytes = 37;

enum Command : quint8 {
    StatusRequest = 0x01,
    Status = 0x02,
    CmdString = 0x03,
    ValueEvent = 0x06,
    SetValue = 0x07,
    RequestGroup = 0x09,
    ValueBlock = 0x0A,
    RequestParamText = 0x17,
    ParamText = 0x18,
    RequestFlashBlock = 0x1A,
    FlashBlockData = 0x1B,
    RequestEeprom = 0x1C,
    EepromData = 0x1D,
    RequestEditPages = 0x1E,
    EditPagesData = 0x1F,
    DataChunk = 0x20,
    WriteBlock = 0x21,
    RequestCcPages = 0x30,
    CcPagesData = 0x31,
};

// Bits of the status byte (frame 02).
enum StatusBit : quint8 {
    CmdErr = 0x01,
    SDcardErr = 0x02,
    NotFinalized = 0x04,
    FlashErr = 0x08,
    ConfErr = 0x10,
    UpdateErr = 0x20,
    Timeout = 0x40,
};
// The bits that make a status an error worth a log line.
inline constexpr quint8 kStatusErrorMask = CmdErr | FlashErr | ConfErr | UpdateErr;

// ---- Pairs and frames ---------------------------------------------------------------------
void AppendPair(QByteArray& out, int n);  // high = (n >> 7) & 7F, then low = n & 7F
// Reads the pair at offset; the high byte is not masked, so up to 16383 (and more for bad bytes).
int ReadPair(const QByteArray& frame, int offset);
QByteArray Frame(Command command, const QByteArray& body = {});
// True when frame is longer than kMaxIgnoredSize and starts with the header.
bool HasModuleHeader(const QByteArray& frame);

// ---- Group encoding -----------------------------------------------------------------------
// Groups of seven bytes (the last may be shorter), each followed by its top bits: the group's
// first byte gives the highest bit of that byte, its last byte bit 0.
QByteArray EncodeGroups(const QByteArray& source);
// Undoes EncodeGroups (a shorter last group included).
QByteArray DecodeBytes(const QByteArray& encoded);
// Decodes whole eight-byte groups of frame from offset into the buffer from offset 0 until at
// least length bytes are written or the groups run out (F7 or the end); never writes past the
// buffer. Returns the number of bytes written.
int DecodeGroups(const QByteArray& frame, int offset, int length, DataBuffer& out);
// Sum of the encoded bytes, low seven bits.
quint8 CheckByte(const QByteArray& encoded);

// ---- Host to module -----------------------------------------------------------------------
QByteArray CommandStringFrame(const QByteArray& text);  // 03: text, 00
QByteArray RequestParamTextFrame(ParamNumber n);        // 17
QByteArray SetValueFrame(ParamNumber n, int value);     // 07
QByteArray SendGroupFrame(ParamNumber start, const QList<int>& values);  // 07, one pair each
QByteArray RequestGroupFrame(ParamNumber start, int count);  // 09
// 1A with (block, length), or 1C / 1E / 30 with 00 00 and length.
QByteArray BlockRequestFrame(Command command, int block, int length);
// 20: chunk number, the 32 bytes encoded (shorter sources are padded with zeros), check byte.
QByteArray DataChunkFrame(int chunk, const QByteArray& source);
QByteArray WriteBlockFrame(int block, int length);  // 21

// ---- Module to host -----------------------------------------------------------------------
QByteArray StatusFrame(quint8 status);                   // 02
QByteArray ParamTextFrame(const QByteArray& text);       // 18
QByteArray ValueEventFrame(ParamNumber n, int value);    // 06
QByteArray ValueBlockFrame(ParamNumber start, const QList<int>& values);  // 0A, up to 122 values
// 1B / 1D / 1F / 31: two unused bytes, the length pair, the data in whole groups of seven.
QByteArray DataFrame(Command command, const QByteArray& data);

// " CmdErr SDcardErr ..." for the set bits among bits 0 to 5, in bit order.
QString StatusBitNames(quint8 status);
// The command text of a line without "=": the number before the first "?", 0 when none.
ParamNumber QueriedNumber(const QString& text);
// True when every character of text may travel as one SysEx text byte (20..7E).
bool IsFrameText(const QString& text);

}  // namespace sysex
}  // namespace kj65
