// The serial transport at byte level against a scripted device.
#include "link/ftdi_transport.h"
#include "link/ftdi_wire.h"

#include <gtest/gtest.h>

#include <functional>

namespace kj65 {
namespace {

// A device that answers each write through a script and records what was written.
class ScriptedPipe : public SerialPipe {
public:
    std::function<QByteArray(const QByteArray&)> answer = [](const QByteArray&) { return QByteArray(); };
    QList<QByteArray> writes;
    QByteArray pending;

    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Reset() override { return true; }
    bool SetLine(int) override { return true; }
    void Write(const QByteArray& bytes) override
    {
        writes.append(bytes);
        pending += answer(bytes);
    }
    QByteArray ReadAvailable() override { return std::exchange(pending, {}); }
    bool WaitForInput(int) override { return !pending.isEmpty(); }
    bool Failed() const override { return false; }

private:
    bool open_ = false;
};

class ScriptedSource : public SerialDeviceSource {
public:
    ScriptedPipe* pipe = nullptr;
    QList<FtdiDeviceEntry> ListDevices() override { return {{"S1", "scripted", "s"}}; }
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry&) override
    {
        auto p = std::make_unique<ScriptedPipe>();
        pipe = p.get();
        return p;
    }
};

class FtdiTransportTest : public ::testing::Test {
protected:
    FtdiTransportTest()
    {
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
        ftdi.FtdiListDevices();
        EXPECT_EQ(ftdi.FtdiOpen(0), "### USB connected");
        pipe = source.pipe;
    }
    void AnswerAll(const QByteArray& reply)
    {
        pipe->answer = [reply](const QByteArray&) { return reply; };
    }

    LinkContext ctx;
    ScriptedSource source;
    FtdiTransport ftdi{ctx, {&source}};
    ScriptedPipe* pipe = nullptr;
    QStringList log;
};

TEST_F(FtdiTransportTest, ReplyIsTheLastNonEmptyLineBeforeThePrompt)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"120\r\n>", "120"},
        {"1080?\r\n120\r\n>", "120"},  // an echo line first
        {">", ""},
    };
    for (const auto& [bytes, reply] : cases) {
        AnswerAll(bytes);
        EXPECT_TRUE(ftdi.FtdiExchange("1080?", 100));
        EXPECT_EQ(ctx.state.lastReplyLine, reply);
    }
    EXPECT_EQ(pipe->writes.last(), "1080?\r");
    AnswerAll("12\r\n");
    EXPECT_FALSE(ftdi.FtdiExchange("1080?", 20));
    EXPECT_TRUE(log.contains("### ERROR: Termination Timeout!"));
}

TEST_F(FtdiTransportTest, LineControlBytesCannotSplitTheCommand)
{
    AnswerAll(">");
    ftdi.FtdiSendLine("9800=a\rRST=1\n\x1b");
    EXPECT_EQ(pipe->writes.last(), "9800=a RST=1  \r");
}

TEST_F(FtdiTransportTest, SyncFindsThePromptWithinSixteenReads)
{
    AnswerAll(QByteArray(15, 'x') + '>');
    EXPECT_TRUE(ftdi.FtdiSync());
    AnswerAll(QByteArray(16, 'x') + '>');
    EXPECT_FALSE(ftdi.FtdiSync());
}

TEST_F(FtdiTransportTest, RequestHeaderMustStartWithinNineReads)
{
    const QByteArray frame = wire::ValueFrame(wire::kFrameRequest, 1000, "\x07\x08");
    AnswerAll(QByteArray(1, wire::kAck) + QByteArray(8, 'x') + frame);
    EXPECT_TRUE(ftdi.FtdiRequestValues(1000, 2));
    EXPECT_EQ(ctx.mirror.Get(1001), 8);
    EXPECT_EQ(pipe->writes.last(), wire::RequestFrame(1000, 2));

    AnswerAll(QByteArray(1, wire::kAck) + QByteArray(9, 'x') + frame);
    EXPECT_FALSE(ftdi.FtdiRequestValues(1000, 2));
    EXPECT_EQ(log.count("### ERROR: Timeout limit reached!"), 4);
    EXPECT_TRUE(log.contains("### ERROR: Retry count exceeded!"));
}

TEST_F(FtdiTransportTest, BinarySetIsOneFrameAnsweredByAck)
{
    AnswerAll(QByteArray(1, wire::kAck));
    EXPECT_TRUE(ftdi.FtdiBinarySet(1000, 300));
    EXPECT_EQ(pipe->writes.last(), QByteArray("\x1B\x01\xE8\x03\x01\x2C", 6) + char(0x1B + 1 + 0xE8 + 3 + 1 + 0x2C));
    AnswerAll(QByteArray(1, wire::kNak));
    EXPECT_FALSE(ftdi.FtdiBinarySet(1000, 1));
}

TEST_F(FtdiTransportTest, SendBlockWritesUpToEachAckPointAndExpectsFourAcks)
{
    QByteArray data(512, '\0');
    for (int i = 0; i < 512; ++i)
        data[i] = char(i);
    ctx.data.Write(0, data);
    int acks = 0;
    pipe->answer = [&](const QByteArray& w) {
        if (w.size() == 127)
            return QByteArray("OK\r\n>");
        ++acks;
        return QByteArray(1, wire::kAck);
    };
    EXPECT_TRUE(ftdi.FtdiSendBlock(512));
    EXPECT_EQ(acks, 4);
    ASSERT_EQ(pipe->writes.size(), 5);
    const quint16 sum = wire::Sum16(data.constData(), 512);
    EXPECT_EQ(pipe->writes[0], QByteArray("\x55\xAA", 2) + char(sum & 0xFF) + char(sum >> 8) + data.left(1));
    EXPECT_EQ(pipe->writes[1], data.mid(1, 128));

    pipe->answer = [](const QByteArray&) { return QByteArray(); };
    EXPECT_FALSE(ftdi.FtdiSendBlock(512));  // no ACK after byte 0
}

TEST_F(FtdiTransportTest, ReceivedBlockSumComesHighByteFirst)
{
    const QByteArray data(512, '\x11');
    const quint16 sum = wire::Sum16(data.constData(), 512);
    for (bool swapped : {false, true}) {
        const char hi = char(sum >> 8);
        const char lo = char(sum & 0xFF);
        AnswerAll({});
        pipe->pending = QByteArray("\x55\xAA\x02", 3) + data + (swapped ? lo : hi) + (swapped ? hi : lo) + '>';
        pipe->writes.clear();
        EXPECT_EQ(ftdi.FtdiReceiveBlock("8702=1", 512).Ok(), !swapped);
        EXPECT_EQ(pipe->writes.count(QByteArray(1, wire::kAck)), 4);
        EXPECT_EQ(ctx.data.Read(0, 512), data);
    }
    EXPECT_EQ(log.count("### ERROR: Checksum failed!"), 1);

    pipe->pending = QByteArray("\x55\xAB\x02", 3);
    EXPECT_FALSE(ftdi.FtdiReceiveBlock("8702=1", 512));
    EXPECT_TRUE(log.contains("### ERROR: Block Receive failed!"));
}

TEST_F(FtdiTransportTest, PollTakesUnsolicitedValuesLinesAndPrompts)
{
    QList<int> hooked;
    ctx.mirror.SetValueReceivedHook([&](ParamNumber p, int) { hooked.append(p); });
    pipe->pending = wire::ValueFrame(wire::kFrameUnsolicited, 1268, "\x05\x01") + "late line\r" + '>';
    ftdi.FtdiPoll();
    EXPECT_EQ(ctx.mirror.Get(1268), 5);
    EXPECT_EQ(ctx.mirror.GetInt(1269), 1);
    EXPECT_EQ(ctx.state.LastBlockStart.load(), 1268);
    EXPECT_EQ(hooked, (QList<int>{1268, 1269}));
    ftdi.FtdiPoll();
    EXPECT_EQ(ctx.state.lastReplyLine, "late line");
    ftdi.FtdiPoll();
    EXPECT_EQ(log.last(), ">");
}

}  // namespace
}  // namespace kj65
