// The virtual module's serial side at byte level.
#include "link/ftdi_wire.h"
#include "sim/serial_module.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

class SerialModuleTest : public ::testing::Test {
protected:
    VirtualModule module;
    SerialModule serial{module};
};

TEST_F(SerialModuleTest, LinesGetReplyAndPromptWithOptionalEcho)
{
    EXPECT_EQ(serial.Feed("\r"), ">");
    EXPECT_EQ(serial.Feed("1081?\r"), "50\r\n>");
    EXPECT_EQ(serial.Feed("1081?\r\n"), "50\r\n>");  // the LF of CR LF is no second line
    serial.SetEcho(true);
    EXPECT_EQ(serial.Feed("1081?\r"), "1081?\r\n50\r\n>");
}

TEST_F(SerialModuleTest, ValueFramesSetAndAnswerOrAreRefused)
{
    EXPECT_EQ(serial.Feed(wire::ValueFrame(wire::kFrameSetValues, 1300, "\x05\x06")), QByteArray(1, wire::kAck));
    EXPECT_EQ(module.Value(1301), 6);
    QByteArray bad = wire::ValueFrame(wire::kFrameSetValues, 1300, "\x09");
    bad.back() = char(bad.back() + 1);
    EXPECT_EQ(serial.Feed(bad), QByteArray(1, wire::kNak));
    EXPECT_EQ(module.Value(1300), 5);

    EXPECT_EQ(serial.Feed(wire::RequestFrame(1300, 2)),
              QByteArray(1, wire::kAck) + wire::ValueFrame(wire::kFrameRequest, 1300, "\x05\x06"));
    const QByteArray all = serial.Feed(wire::RequestFrame(1000, 0));
    EXPECT_EQ(all.size(), 1 + wire::kFrameHeaderSize + 256 + 1);  // count 0 carries 256 values
}

TEST_F(SerialModuleTest, RecallReportsValuesAfterThePrompt)
{
    module.Execute("WEN=1");
    module.Execute("901=0");
    const QByteArray out = serial.Feed("1269=0\r");
    ASSERT_TRUE(out.startsWith("OK\r\n>"));
    QByteArray values;
    for (int i = 0; i < 12; ++i)
        values.append(char(module.Value(1000 + i)));
    EXPECT_EQ(out.mid(5), wire::ValueFrame(wire::kFrameUnsolicited, 1000, values));
}

TEST_F(SerialModuleTest, BlockOutWaitsForEachAckAndSendsTheSumHighByteFirst)
{
    QByteArray out = serial.Feed("8703=0\r");
    EXPECT_EQ(out, QByteArray("\x55\xAA\x02", 3) + module.EditPage().left(1));  // waits after byte 0
    for (int ack = 1; ack < 4; ++ack)
        EXPECT_EQ(serial.Feed(QByteArray(1, wire::kAck)).size(), 128) << ack;
    out = serial.Feed(QByteArray(1, wire::kAck));
    const QByteArray page = module.EditPage();
    const quint16 sum = wire::Sum16(page.constData(), int(page.size()));
    EXPECT_EQ(out, page.mid(385) + char(sum >> 8) + char(sum & 0xFF) + '>');
}

TEST_F(SerialModuleTest, BlockInAcksEvery128BytesAndChecksTheLowByteFirstSum)
{
    EXPECT_EQ(serial.Feed("8600=512\r"), QByteArray(1, wire::kAck));
    const QByteArray data(512, '\x03');
    const quint16 sum = wire::Sum16(data.constData(), 512);
    QByteArray block = QByteArray("\x55\xAA", 2) + char(sum & 0xFF) + char(sum >> 8) + data;
    EXPECT_EQ(serial.Feed(block), QByteArray(4, wire::kAck) + "OK\r\n>");

    serial.Feed("8600=512\r");
    std::swap(block[2], block[3]);
    EXPECT_EQ(serial.Feed(block), QByteArray(4, wire::kAck) + "ERR checksum\r\n>");
}

TEST_F(SerialModuleTest, AnAbandonedFrameIsDroppedAfterAPause)
{
    serial.Feed(QByteArray("\x1B\x01", 2), 0);
    EXPECT_EQ(serial.Feed("1081?\r", SerialModule::kStaleMs + 1), "50\r\n>");
}

}  // namespace
}  // namespace kj65
