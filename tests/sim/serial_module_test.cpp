// The virtual module's serial side at byte level.
#include "link/ftdi_wire.h"
#include "sim/serial_module.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

// Tests for SerialModule, which wraps a VirtualModule: raw bytes go in through Feed and the bytes
// it would send come back. Text lines get a reply and a '>' prompt, and frames that start with ESC
// are answered with an ACK (06) or NAK (15) byte. Block reads and writes are paced by single ACK
// bytes, and faults armed with SetFault strike at set points of the exchange. The fixture keeps
// both objects, so a test can check module values right after serial input. SerialLineCase lets
// the connect test run a table of lines, each with its expected reply.
struct SerialLineCase {
    const char* line;
    const char* reply;  // nullptr: any reply line
};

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
    // ESC, command, start 1300 low and high, count, values, sum of everything before it.
    EXPECT_EQ(serial.Feed(QByteArray::fromHex("1b01140502050642")), QByteArray::fromHex("06"));
    EXPECT_EQ(module.Value(1301), 6);
    // The sum of these bytes is 0x3f, so the frame's 0x40 is refused with 15 and 1300 keeps its 5
    // instead of 9.
    EXPECT_EQ(serial.Feed(QByteArray::fromHex("1b011405010940")), QByteArray::fromHex("15"));  // sum is 3f
    EXPECT_EQ(module.Value(1300), 5);

    // A read request gets 06 and then a frame with the same command byte 02, the two values and
    // its own sum of 0x43.
    EXPECT_EQ(serial.Feed(QByteArray::fromHex("1b0214050238")), QByteArray::fromHex("061b02140502050643"));
    // Here the sum 1b+02+e8+03+00 = 264 is kept to its low byte, 0x08, so sums wrap modulo 256.
    const QByteArray all = serial.Feed(QByteArray::fromHex("1b02e8030008"));  // 1000, count 0
    EXPECT_EQ(all.size(), 1 + 5 + 256 + 1);  // count 0 carries 256 values
    EXPECT_EQ(all.left(6), QByteArray::fromHex("061b02e80300"));
}

TEST_F(SerialModuleTest, RecallReportsValuesAfterThePrompt)
{
    module.Execute("WEN=1");
    module.Execute("901=0");
    const QByteArray out = serial.Feed("1269=0\r");
    ASSERT_TRUE(out.startsWith("OK\r\n>"));
    QByteArray frame = QByteArray::fromHex("1b04e8030c");  // 12 values from 1000 on
    for (int i = 0; i < 12; ++i)
        frame.append(char(module.Value(1000 + i)));
    quint32 sum = 0;
    for (char b : frame)
        sum += quint8(b);
    // The frame starts after the 5 bytes of "OK\r\n>". It uses command 04 and is summed like the
    // value frames above.
    EXPECT_EQ(out.mid(5), frame + char(sum & 0xFF));
}

TEST_F(SerialModuleTest, BlockOutWaitsForEachAckAndSendsTheSumHighByteFirst)
{
    QByteArray out = serial.Feed("8703=0\r");
    // After the 55 AA 02 mark and one data byte, the module sends nothing more until an ACK
    // arrives. Three ACKs then bring 128 bytes each, 385 bytes in all.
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
    // The immediate ACK invites the host to send the block: mark, sum low byte first, then the
    // data.
    EXPECT_EQ(serial.Feed("8600=512\r"), QByteArray(1, wire::kAck));
    const QByteArray data(512, '\x03');
    const quint16 sum = wire::Sum16(data.constData(), 512);
    QByteArray block = QByteArray("\x55\xAA", 2) + char(sum & 0xFF) + char(sum >> 8) + data;
    EXPECT_EQ(serial.Feed(block), QByteArray(4, wire::kAck) + "OK\r\n>");

    serial.Feed("8600=512\r");
    // 512 bytes of 03 sum to 0x0600. Swapping gives 06 00 instead of 00 06, but all four ACKs
    // still come, because the sum is only checked at the end.
    std::swap(block[2], block[3]);
    EXPECT_EQ(serial.Feed(block), QByteArray(4, wire::kAck) + "ERR checksum\r\n>");
}

TEST_F(SerialModuleTest, AnAbandonedFrameIsDroppedAfterAPause)
{
    serial.Feed(QByteArray("\x1B\x01", 2), 0);
    // The second argument is the clock. Past kStaleMs the half frame is thrown away, so the text
    // line parses normally.
    EXPECT_EQ(serial.Feed("1081?\r", SerialModule::kStaleMs + 1), "50\r\n>");
}


// ---- Faults that strike at a point of the conversation ----------------------------------------

TEST_F(SerialModuleTest, LateHoldsBackOnlyTheFirstBlockReadAfterTheFaultIsSet)
{
    serial.SetFault(ModuleFault::late);
    // A text line does not set off the late fault; only a block read does.
    EXPECT_EQ(serial.Feed("1081?\r"), "50\r\n>");
    EXPECT_EQ(serial.TakeDelayMs(), 0);
    const QByteArray mark("\x55\xAA\x02", 3);
    EXPECT_TRUE(serial.Feed("8702=5\r").startsWith(mark));
    EXPECT_EQ(serial.TakeDelayMs(), SerialModule::kLateMs);
    EXPECT_EQ(serial.TakeDelayMs(), 0);  // taken once

    serial.Feed("\r");  // the host gave up on the block
    // Once spent, the fault stays off even for a new block read, until SetFault arms it again.
    EXPECT_TRUE(serial.Feed("8703=0\r").startsWith(mark));
    EXPECT_EQ(serial.TakeDelayMs(), 0);

    serial.SetLateMs(40);
    serial.SetFault(ModuleFault::late);  // armed again
    serial.Feed("\r");
    serial.Feed("8701=0\r");
    EXPECT_EQ(serial.TakeDelayMs(), 40);
}

TEST_F(SerialModuleTest, UnplugStrikesAtTheFirstBlockReadOrValueFrameUntilReplugged)
{
    serial.SetFault(ModuleFault::unplug);
    EXPECT_EQ(serial.Feed("\r"), ">");
    EXPECT_EQ(serial.Feed("254?\r"), "5.625 KJ6.5 firmware\r\n>");
    EXPECT_FALSE(serial.Unplugged());

    // A block read stops half way through its data.
    QByteArray block = serial.Feed("8703=0\r");
    while (!serial.Unplugged() && block.size() < 1000)
        block += serial.Feed(QByteArray(1, wire::kAck));
    EXPECT_TRUE(serial.Unplugged());
    // The read is cut off after 256 data bytes, and any input after that gets no answer.
    EXPECT_EQ(block, QByteArray("\x55\xAA\x02", 3) + module.EditPage().left(256));
    EXPECT_EQ(serial.Unplugs(), 1);
    EXPECT_EQ(serial.Feed("254?\r"), "");
    EXPECT_EQ(serial.Feed(QByteArray(1, wire::kAck)), "");

    serial.Replug();
    EXPECT_FALSE(serial.Unplugged());
    EXPECT_EQ(serial.Feed("\r1081?\r"), ">50\r\n>");

    // A value frame gets no answer at all.
    EXPECT_EQ(serial.Feed(QByteArray::fromHex("1b0214050238")), "");
    EXPECT_TRUE(serial.Unplugged());
    EXPECT_EQ(serial.Unplugs(), 2);
    EXPECT_FALSE(serial.Disconnected());
}

TEST_F(SerialModuleTest, SilentAfterConnectAnswersTheConnectAndBoardInfoThenNothing)
{
    serial.SetFault(ModuleFault::silent_after_connect);
    const SerialLineCase connect[] = {
        {"\r", ">"},
        {"9995=1\r", "OK\r\n>"},
        {"254?\r", "5.625 KJ6.5 firmware\r\n>"},
        {"1511?\r", "165\r\n>"},
        {"1496?\r", nullptr},
        {"3?\r", nullptr},
        {"8500?\r", nullptr},
        {"9990?\r", "[OWNER: Virtual Organist]\r\n>"},
        {"9941?\r", nullptr},
        {"9800?\r", nullptr},
        {"1511?\r", "165\r\n>"},  // asked again by the board information
    };
    for (const SerialLineCase& c : connect) {
        const QByteArray out = serial.Feed(c.line);
        // Entries with no expected reply only need to end with a reply and prompt.
        if (c.reply)
            EXPECT_EQ(out, c.reply) << c.line;
        else
            EXPECT_TRUE(out.endsWith("\r\n>")) << c.line << out.toStdString();
    }
    // After the repeated 1511 line the module goes quiet for good.
    EXPECT_EQ(serial.Feed("1081?\r"), "");
    for (const char* later : {"\r", "254?\r", "8703=0\r"})
        EXPECT_EQ(serial.Feed(later), "") << later;

    serial.SetFault(ModuleFault::silent_after_connect);  // a new run
    EXPECT_EQ(serial.Feed("254?\r"), "5.625 KJ6.5 firmware\r\n>");
    // A value frame does not count as part of connecting, so it starts the silence too.
    EXPECT_EQ(serial.Feed(QByteArray::fromHex("1b0214050137")), "");  // a value frame is no connect
    EXPECT_EQ(serial.Feed("254?\r"), "");
}

}  // namespace
}  // namespace kj65
