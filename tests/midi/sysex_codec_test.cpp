// Byte-exact frames of both directions, the group encoding and the decoder's limits.
#include "link/data_buffer.h"
#include "link/sysex_codec.h"

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::sysex;

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

struct FrameCase {
    const char* name;
    QByteArray frame;
    const char* expected;
};

TEST(SysExCodec, HostFramesAreByteExact)
{
    // Each expected frame starts with the module header F0 00 20 04 33 and a command byte. Numbers
    // and values go out as seven-bit pairs: 1000 = 7·128 + 104 gives 07 68, and 300 = 2·128 + 44
    // gives 02 2C. A group repeats one such pair of pairs per value: 1001 gives 07 69 and 200
    // gives 01 48. The flash block request carries block 805 as 06 25 and its length 512 as 04 00.
    const FrameCase cases[] = {
        {"set value 1000=300", SetValueFrame(1000, 300), "F0 00 20 04 33 07 07 68 02 2C F7"},
        {"query 254", RequestParamTextFrame(QueriedNumber(QStringLiteral("254?"))), "F0 00 20 04 33 17 01 7E F7"},
        {"command text", CommandStringFrame("9995=1"), "F0 00 20 04 33 03 39 39 39 35 3D 31 00 F7"},
        {"group of two", SendGroupFrame(1000, {5, 200}), "F0 00 20 04 33 07 07 68 00 05 07 69 01 48 F7"},
        {"group request", RequestGroupFrame(1000, 16), "F0 00 20 04 33 09 07 68 00 10 F7"},
        {"flash block", BlockRequestFrame(RequestFlashBlock, 805, 512), "F0 00 20 04 33 1A 06 25 04 00 F7"},
        {"eeprom", BlockRequestFrame(RequestEeprom, 7, 4096), "F0 00 20 04 33 1C 00 00 20 00 F7"},
        {"edit pages", BlockRequestFrame(RequestEditPages, 0, 512), "F0 00 20 04 33 1E 00 00 04 00 F7"},
        {"cc pages", BlockRequestFrame(RequestCcPages, 0, 3072), "F0 00 20 04 33 30 00 00 18 00 F7"},
        {"write block", WriteBlockFrame(959, 2048), "F0 00 20 04 33 21 07 3F 10 00 F7"},
        {"status request", Frame(StatusRequest), "F0 00 20 04 33 01 F7"},
        {"status from module", StatusFrame(0x41), "F0 00 20 04 33 02 41 F7"},
        {"value event", ValueEventFrame(9999, 16383), "F0 00 20 04 33 06 4E 0F 7F 7F F7"},
        {"value block", ValueBlockFrame(1496, {1, 165}), "F0 00 20 04 33 0A 0B 58 00 01 01 25 F7"},
        {"text reply", ParamTextFrame("OK"), "F0 00 20 04 33 18 4F 4B F7"},
    };
    // Frames are compared as upper-case hex with spaces, so the expected strings must use that
    // form.
    for (const FrameCase& c : cases)
        EXPECT_EQ(c.frame.toHex(' ').toUpper(), QByteArray(c.expected)) << c.name;
}

TEST(SysExCodec, ChunkOfAll80EncodesTopBitsAndCheckByte)
{
    // Each 0x80 byte loses its top bit to the group's top-bit byte, so every data byte encodes as
    // 00. The four full groups of seven get 7F, and the trailing four-byte group gets 0F.
    const QByteArray frame = DataChunkFrame(5, QByteArray(32, char(0x80)));
    // The frame holds the header, the chunk number, the encoded bytes, one check byte and F7.
    ASSERT_EQ(frame.size(), kBodyOffset + 1 + kChunkEncodedBytes + 1 + 1);
    EXPECT_EQ(quint8(frame[kBodyOffset]), 5);
    const QByteArray encoded = frame.mid(kBodyOffset + 1, kChunkEncodedBytes);
    QByteArray expected;
    for (int g = 0; g < 4; ++g)
        expected += QByteArray(7, '\0') + char(0x7F);
    expected += QByteArray(4, '\0') + char(0x0F);
    EXPECT_EQ(encoded.toHex(), expected.toHex());
    // The check byte matches the seven-bit sum of the encoded bytes: 4·127 + 15 = 523, masked to
    // 11.
    EXPECT_EQ(quint8(frame[frame.size() - 2]), (4 * 127 + 15) & 0x7F);
}

TEST(SysExCodec, GroupBitOrderPutsFirstByteHighest)
{
    // Only the first byte of a full group and the last of the four-byte group carry a top bit.
    QByteArray source(32, '\0');
    source[0] = char(0x81);
    source[31] = char(0xFF);
    const QByteArray encoded = EncodeGroups(source);
    // The first byte's top bit sits in bit 6 of the full group's top-bit byte.
    EXPECT_EQ(quint8(encoded[7]), 0x40);
    EXPECT_EQ(quint8(encoded[0]), 0x01);
    // Source bytes 28..31 encode to 32..35, with their top-bit byte at 36. The last source byte's
    // top bit is bit 0 there, matching the 0F seen for a four-byte group.
    EXPECT_EQ(quint8(encoded[36]), 0x01);
    EXPECT_EQ(quint8(encoded[35]), 0x7F);
}

TEST(SysExCodec, PairHighByteIsNotMasked)
{
    // The value is high·128 + low, so 7F 7F gives 127·128 + 127 = 16383. For 4E 8F, 78·128 plus
    // the masked 0F gives 9999.
    EXPECT_EQ(ReadPair(Hex("7F7F"), 0), 16383);
    EXPECT_EQ(ReadPair(Hex("0768"), 0), 1000);
    EXPECT_EQ(ReadPair(Hex("4E8F"), 0), 9999);  // the low byte is masked
}

TEST(SysExCodec, FlashBlockFrameDecodes74GroupsInto518Bytes)
{
    QByteArray data(512, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 37 + 11);
    const QByteArray frame = DataFrame(FlashBlockData, data);
    // 512 bytes need 74 groups of seven, since 73·7 = 511 is one short, followed by F7.
    EXPECT_EQ(frame.size(), kDataOffset + 74 * kGroupSize + 1);
    EXPECT_EQ(ReadPair(frame, kDataLengthOffset), 512);

    DataBuffer buffer;
    // The 0xEE fill shows which bytes the decoder left untouched.
    buffer.Fill(0xEE);
    // The decoder writes whole groups, so it writes 74·7 = 518 bytes, more than the announced 512.
    EXPECT_EQ(DecodeGroups(frame, kDataOffset, 512, buffer), 518);
    EXPECT_EQ(buffer.Read(0, 512), data);
    EXPECT_EQ(buffer.Read(512, 6), QByteArray(6, '\0'));  // the padding of the last group
    EXPECT_EQ(buffer.At(518), 0xEE);
}

TEST(SysExCodec, DecoderStopsAtBufferEndAndAtCutFrames)
{
    // A frame announcing the largest length with more groups than the buffer holds.
    const QByteArray big = DataFrame(EepromData, QByteArray(9000, char(0xAB)));
    DataBuffer buffer;
    EXPECT_EQ(DecodeGroups(big, kDataOffset, kMaxPairValue, buffer), DataBuffer::kSize);
    EXPECT_EQ(buffer.At(DataBuffer::kSize - 1), 0xAB);

    // Without F7 and with a partial last group: only whole groups are written.
    const QByteArray cut = DataFrame(EepromData, QByteArray(70, char(0x12))).left(kDataOffset + 3 * kGroupSize + 5);
    buffer.Fill(0);
    EXPECT_EQ(DecodeGroups(cut, kDataOffset, 70, buffer), 21);
    EXPECT_EQ(buffer.At(21), 0);

    // F7 inside the data ends the decoding.
    QByteArray ended = DataFrame(EepromData, QByteArray(70, char(0x12)));
    // F7 lands inside the second group, so only the first group's 7 bytes count.
    ended[kDataOffset + kGroupSize + 3] = char(kEnd);
    EXPECT_EQ(DecodeGroups(ended, kDataOffset, 70, buffer), 7);
}

TEST(SysExCodec, HeaderCheck)
{
    EXPECT_TRUE(HasModuleHeader(StatusFrame(0)));
    EXPECT_FALSE(HasModuleHeader(Hex("F000200433F7")));           // 6 bytes
    // Refused despite the right header, as it is one byte shorter than a status frame.
    EXPECT_FALSE(HasModuleHeader(Hex("F00020043302F7")));         // 7 bytes
    EXPECT_FALSE(HasModuleHeader(Hex("F000200434020000F7")));     // another device
    EXPECT_FALSE(HasModuleHeader(Hex("F07E00060100F7F7")));       // another manufacturer
}

TEST(SysExCodec, StatusNamesAndTexts)
{
    // Bit 6 has no name, so 0x41 names only bit 0 and 0x40 names nothing.
    EXPECT_EQ(StatusBitNames(0x41), QStringLiteral(" CmdErr"));
    EXPECT_EQ(StatusBitNames(0x40), QString());
    EXPECT_EQ(StatusBitNames(0x3F), QStringLiteral(" CmdErr SDcardErr NotFinalized FlashErr ConfErr UpdateErr"));

    EXPECT_EQ(QueriedNumber(QStringLiteral("9990?")), 9990);
    // A query that is not numeric yields 0, as does text without '?'.
    EXPECT_EQ(QueriedNumber(QStringLiteral("RST?")), 0);
    EXPECT_EQ(QueriedNumber(QStringLiteral("WEN")), 0);

    EXPECT_TRUE(IsFrameText(QStringLiteral("9800=\"My Preset\"")));
    // Only printable ASCII passes, so é, CR and DEL are refused.
    EXPECT_FALSE(IsFrameText(QStringLiteral("9800=Caf\u00e9")));
    EXPECT_FALSE(IsFrameText(QStringLiteral("9800=a\rb")));
    EXPECT_FALSE(IsFrameText(QStringLiteral("9800=a\x7f")));
}

}  // namespace
