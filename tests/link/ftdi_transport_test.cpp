// The serial transport at byte level against a scripted device.
#include "link/ftdi_transport.h"
#include "link/ftdi_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kj65 {
namespace {

// A device that answers each write through a script and records what was written. A chatty one
// always has the next byte of its chatter waiting; a failed one refuses writes and has nothing to
// read; one that is gone after pending fails once pending has been read.
class ScriptedPipe : public SerialPipe {
public:
    // Called with each accepted write; whatever it returns is queued in pending, so a reply is
    // readable as soon as its command has been written.
    std::function<QByteArray(const QByteArray&)> answer = [](const QByteArray&) { return QByteArray(); };
    QList<QByteArray> writes;
    // Bytes waiting to be read; ReadAvailable hands over all of them in one call and empties it.
    QByteArray pending;
    QByteArray chatter;  // sent over and over once pending has been read
    bool failed = false;
    // Unlike failed, refusing writes leaves reads working and Failed() false, so only the write
    // itself reports the loss.
    bool refuseWrites = false;
    bool goneAfterPending = false;

    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Reset() override { return true; }
    bool SetLine(int) override { return true; }
    bool Write(const QByteArray& bytes) override
    {
        if (failed || refuseWrites)
            return false;
        // Refused writes are neither recorded nor answered.
        writes.append(bytes);
        pending += answer(bytes);
        return true;
    }
    QByteArray ReadAvailable() override
    {
        if (!pending.isEmpty())
            return std::exchange(pending, {});
        // Failure latches: goneAfterPending turns the first read that finds pending empty into a
        // lasting failure, so bytes already queued still arrive first.
        failed = failed || goneAfterPending;
        if (failed || chatter.isEmpty())
            return {};
        // One byte per read, cycling through chatter: with chatter "ab" successive reads give a,
        // b, a, b and so on, never running dry.
        return QByteArray(1, chatter[chatterPos_++ % chatter.size()]);
    }
    // A chatty device always reports input, so no wait for a quiet line ever succeeds against it.
    bool WaitForInput(int) override { return !failed && (!pending.isEmpty() || !chatter.isEmpty()); }
    bool Failed() const override { return failed; }

private:
    bool open_ = false;
    qsizetype chatterPos_ = 0;
};

class ScriptedSource : public SerialDeviceSource {
public:
    ScriptedPipe* pipe = nullptr;
    // One device; its third field "s" is the name the transport puts into its "Serial device lost:
    // s" line.
    QList<FtdiDeviceEntry> ListDevices() override { return {{"S1", "scripted", "s"}}; }
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry&) override
    {
        auto p = std::make_unique<ScriptedPipe>();
        // The transport takes ownership of the pipe; the raw pointer names the newest one, so
        // after a reopen it points at the fresh pipe.
        pipe = p.get();
        return p;
    }
};

class FtdiTransportTest : public ::testing::Test {
protected:
    // Every test starts with the scripted device listed and opened as index 0; source.pipe exists
    // only once the open has created it, hence the copy afterwards.
    FtdiTransportTest()
    {
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
        ftdi.FtdiListDevices();
        EXPECT_EQ(ftdi.FtdiOpen(0), "### USB connected");
        pipe = source.pipe;
    }
    void AnswerAll(const QByteArray& reply)
    {
        // The same reply is queued after every write, whatever was written.
        pipe->answer = [reply](const QByteArray&) { return reply; };
    }

    // Counts error lines, so a device loss can be checked to be reported exactly once.
    int ErrorLines() const
    {
        return int(std::count_if(log.begin(), log.end(), [](const QString& l) { return l.startsWith("### ERROR"); }));
    }

    LinkContext ctx;
    ScriptedSource source;
    // Declared after ctx and source, so it is built after them and destroyed before them.
    FtdiTransport ftdi{ctx, {&source}};
    ScriptedPipe* pipe = nullptr;
    QStringList log;
};

TEST_F(FtdiTransportTest, ReplyIsTheLastNonEmptyLineBeforeThePrompt)
{
    // The reply is the last non-empty line before the prompt; a lone prompt still succeeds, with
    // an empty reply.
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
    // The transport ends the command with a single carriage return.
    EXPECT_EQ(pipe->writes.last(), "1080?\r");
    AnswerAll("12\r\n");
    // Without a prompt the exchange fails once its 20 ms run out.
    EXPECT_FALSE(ftdi.FtdiExchange("1080?", 20));
    EXPECT_TRUE(log.contains("### ERROR: Termination Timeout!"));
}

TEST_F(FtdiTransportTest, LineControlBytesCannotSplitTheCommand)
{
    AnswerAll(">");
    // Carriage return, line feed and escape each become a blank: "9800=a\rRST=1\n\x1b" goes out as
    // "9800=a RST=1", two blanks, then the one terminating "\r".
    ftdi.FtdiSendLine("9800=a\rRST=1\n\x1b");
    EXPECT_EQ(pipe->writes.last(), "9800=a RST=1  \r");
}

TEST_F(FtdiTransportTest, SyncFindsThePromptWithinSixteenReads)
{
    // With 15 junk bytes the prompt is the 16th byte and is found; with 16 it is the 17th and sync
    // fails.
    AnswerAll(QByteArray(15, 'x') + '>');
    EXPECT_TRUE(ftdi.FtdiSync());
    AnswerAll(QByteArray(16, 'x') + '>');
    EXPECT_FALSE(ftdi.FtdiSync());
}

TEST_F(FtdiTransportTest, RequestHeaderMustStartWithinNineReads)
{
    // Layout as the sums show: 1B, 02, 1000 low byte first (E8 03), count 2, values 07 08, then
    // the low byte of the sum of all earlier bytes: 27+2+232+3+2+7+8 = 281, low byte 0x19.
    const QByteArray frame = QByteArray::fromHex("1b02e80302070819");  // 1000: 7, 8
    // The ACK answers the request; eight junk bytes before the frame header are still tolerated.
    AnswerAll(QByteArray(1, wire::kAck) + QByteArray(8, 'x') + frame);
    EXPECT_TRUE(ftdi.FtdiRequestValues(1000, 2));
    EXPECT_EQ(ctx.mirror.Get(1001), 8);
    // The request itself: 1B 02 E8 03 02 and sum byte 0x0A, the low byte of 27+2+232+3+2 = 266.
    EXPECT_EQ(pipe->writes.last(), QByteArray::fromHex("1b02e803020a"));

    // Nine junk bytes are one too many: every attempt times out.
    AnswerAll(QByteArray(1, wire::kAck) + QByteArray(9, 'x') + frame);
    EXPECT_FALSE(ftdi.FtdiRequestValues(1000, 2));
    // Four attempts, each logging a timeout, then one line saying the retries are used up.
    EXPECT_EQ(log.count("### ERROR: Timeout limit reached!"), 4);
    EXPECT_TRUE(log.contains("### ERROR: Retry count exceeded!"));
}

TEST_F(FtdiTransportTest, BinarySetIsOneFrameAnsweredByAck)
{
    AnswerAll(QByteArray(1, wire::kAck));
    // Only the low byte of 300 is sent, 0x2C; the sum byte is the low byte of 27+1+232+3+1+44 =
    // 308, which is 0x34.
    EXPECT_TRUE(ftdi.FtdiBinarySet(1000, 300));
    EXPECT_EQ(pipe->writes.last(), QByteArray("\x1B\x01\xE8\x03\x01\x2C", 6) + char(0x1B + 1 + 0xE8 + 3 + 1 + 0x2C));
    AnswerAll(QByteArray(1, wire::kNak));
    // A NAK makes the set fail.
    EXPECT_FALSE(ftdi.FtdiBinarySet(1000, 1));
}

TEST_F(FtdiTransportTest, SendBlockWritesUpToEachAckPointAndExpectsFourAcks)
{
    QByteArray data(512, '\0');
    // Bytes 0 to 255 twice over, since char(i) keeps only the low byte.
    for (int i = 0; i < 512; ++i)
        data[i] = char(i);
    ctx.data.Write(0, data);
    int acks = 0;
    // Only the final 127-byte chunk gets the module's text reply; every other write is answered
    // with one ACK.
    pipe->answer = [&](const QByteArray& w) {
        if (w.size() == 127)
            return QByteArray("OK\r\n>");
        ++acks;
        return QByteArray(1, wire::kAck);
    };
    EXPECT_TRUE(ftdi.FtdiSendBlock(512));
    EXPECT_EQ(acks, 4);
    // Five writes: the header with the first data byte, three chunks of 128, and the last 127,
    // adding up to 1 + 384 + 127 = 512.
    ASSERT_EQ(pipe->writes.size(), 5);
    const quint16 sum = wire::Sum16(data.constData(), 512);
    // The header is 55 AA and the 16-bit sum low byte first, followed at once by data byte 0,
    // whose ACK must come before the chunks go out.
    EXPECT_EQ(pipe->writes[0], QByteArray("\x55\xAA", 2) + char(sum & 0xFF) + char(sum >> 8) + data.left(1));
    EXPECT_EQ(pipe->writes[1], data.mid(1, 128));

    pipe->answer = [](const QByteArray& w) {
        return w.size() == 127 ? QByteArray("ERR checksum\r\n>") : QByteArray(1, wire::kAck);
    };
    // A text reply other than OK after the block gives module_error and carries that line.
    const LinkResult refused = ftdi.FtdiSendBlock(512);
    EXPECT_EQ(refused.outcome, Outcome::module_error);
    EXPECT_EQ(refused.reply, "ERR checksum");

    pipe->answer = [](const QByteArray&) { return QByteArray(); };
    EXPECT_EQ(ftdi.FtdiSendBlock(512).outcome, Outcome::no_reply);  // no ACK after byte 0
}

TEST_F(FtdiTransportTest, GroupWriteIsOneFrameWhateverItsPacing)
{
    for (int i = 0; i < 17; ++i)
        ctx.mirror.Set(1000 + i, quint8(i + 1));
    AnswerAll({});
    // Only the write that ends with the frame's sum byte is answered, so the check holds however
    // the frame is split into writes.
    pipe->answer = [](const QByteArray& w) { return w.endsWith(char(0xB1)) ? QByteArray(1, wire::kAck) : QByteArray(); };
    EXPECT_TRUE(ftdi.FtdiSendValues(1000, 17));
    // Header 1B 01 E8 03 11, then the 17 values 01 to 11; the sum 27+1+232+3+17 plus 1+...+17 =
    // 153 gives 433, low byte 0xB1.
    EXPECT_EQ(pipe->writes.join(), QByteArray::fromHex("1b01e80311" "0102030405060708090a0b0c0d0e0f1011" "b1"));
}

TEST_F(FtdiTransportTest, ReceivedBlockSumComesHighByteFirst)
{
    const QByteArray data(512, '\x11');
    const quint16 sum = wire::Sum16(data.constData(), 512);
    for (bool swapped : {false, true}) {
        const char hi = char(sum >> 8);
        const char lo = char(sum & 0xFF);
        AnswerAll({});
        // Queued before the command is written: header 55 AA 02, the 512 bytes, the sum in the
        // byte order under test, then the prompt.
        pipe->pending = QByteArray("\x55\xAA\x02", 3) + data + (swapped ? lo : hi) + (swapped ? hi : lo) + '>';
        pipe->writes.clear();
        // High byte first succeeds; the swapped order fails the sum check.
        EXPECT_EQ(ftdi.FtdiReceiveBlock("8702=1", 512).Ok(), !swapped);
        // Four ACKs go out during the 512 bytes whether or not the sum matches, and the data is
        // stored in both cases.
        EXPECT_EQ(pipe->writes.count(QByteArray(1, wire::kAck)), 4);
        EXPECT_EQ(ctx.data.Read(0, 512), data);
    }
    EXPECT_EQ(log.count("### ERROR: Checksum failed!"), 1);

    // A wrong second header byte fails the receive with its own error line.
    pipe->pending = QByteArray("\x55\xAB\x02", 3);
    EXPECT_FALSE(ftdi.FtdiReceiveBlock("8702=1", 512));
    EXPECT_TRUE(log.contains("### ERROR: Block Receive failed!"));
}

TEST_F(FtdiTransportTest, PollTakesUnsolicitedValuesLinesAndPrompts)
{
    QList<int> hooked;
    ctx.mirror.SetValueReceivedHook([&](ParamNumber p, int) { hooked.append(p); });
    // Unsolicited frame at 1268 (04F4) with two values, 5 and 1; sum 27+4+244+4+2+5+1 = 287, low
    // byte 0x1F.
    pipe->pending = QByteArray::fromHex("1b04f4040205011f") + "late line\r" + '>';  // 1268: 5, 1
    // Each poll takes one item: first the frame, then the line, then the prompt.
    ftdi.FtdiPoll();
    EXPECT_EQ(ctx.mirror.Get(1268), 5);
    EXPECT_EQ(ctx.mirror.GetInt(1269), 1);
    // LastBlockStart is the frame's first parameter, and the hook runs once per value, in order.
    EXPECT_EQ(ctx.state.LastBlockStart.load(), 1268);
    EXPECT_EQ(hooked, (QList<int>{1268, 1269}));
    ftdi.FtdiPoll();
    // A line ended by a lone carriage return becomes the last reply line.
    EXPECT_EQ(ctx.state.lastReplyLine, "late line");
    ftdi.FtdiPoll();
    EXPECT_EQ(log.last(), ">");
}

TEST_F(FtdiTransportTest, ChattyDeviceEndsEachExchangeAtItsTimeout)
{
    pipe->chatter = "x";
    // Sync gives up after 300 ms of continuous input, with a warning, rather than waiting forever.
    EXPECT_FALSE(ftdi.FtdiSync());
    EXPECT_TRUE(log.contains("### WARNING: The serial device keeps sending; gave up waiting for a quiet line after 300 ms"));
    // Each call returns at its own timeout instead of hanging on a device that never goes quiet.
    EXPECT_EQ(ftdi.FtdiExchange("1080?", 100).outcome, Outcome::no_reply);
    EXPECT_FALSE(ftdi.FtdiRequestValues(1000, 2));
    EXPECT_FALSE(ftdi.FtdiReceiveBlock("8702=1", 512));
    ftdi.FtdiPoll();  // a line that never ends
    EXPECT_TRUE(log.contains("### WARNING: Response Timeout"));

    // A device that sends blocks without end: the read ends on the block sum.
    pipe->chatter = QByteArray("\x55\xAA\x02", 3);
    // With endless repeated block headers the read still ends, and the port stays open rather than
    // failed.
    EXPECT_FALSE(ftdi.FtdiReceiveBlock("8702=1", 512));
    EXPECT_EQ(ftdi.FtdiState(), t_port_state::open);
}

// Each case pairs a way of breaking the device with the first exchange that must notice it; name
// labels the instance.
struct LossCase {
    const char* name;
    std::function<void(ScriptedPipe&)> breakPipe;  // how the device goes away
    std::function<LinkResult(FtdiTransport&)> exchange;
};

class FtdiDeviceLossTest : public FtdiTransportTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(FtdiDeviceLossTest, IsReportedOnceAndEndsEveryLaterExchangeUntilReopened)
{
    // Break the pipe, then run the one exchange that should notice.
    GetParam().breakPipe(*pipe);
    EXPECT_EQ(GetParam().exchange(ftdi).outcome, Outcome::link_closed);
    EXPECT_EQ(ftdi.FtdiState(), t_port_state::failed);
    EXPECT_FALSE(ftdi.FtdiIsOpen());
    // The loss is logged as exactly one error line; the full log is printed if not.
    EXPECT_EQ(ErrorLines(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("### ERROR: Serial device lost: s"));

    // Every later call must return link_closed and add no further error line.
    const QList<std::function<LinkResult()>> later = {
        [&] { return ftdi.FtdiExchange("1080?", 100); },
        [&] { return ftdi.FtdiAwaitPrompt(100); },
        [&] { return ftdi.FtdiBinarySet(1000, 1); },
        [&] { return ftdi.FtdiSendValues(1000, 2); },
        [&] { return ftdi.FtdiRequestValues(1000, 2); },
        [&] { return ftdi.FtdiSendBlock(512); },
        [&] { return ftdi.FtdiReceiveBlock("8702=1", 512); },
    };
    for (const auto& call : later)
        EXPECT_EQ(call().outcome, Outcome::link_closed);
    // Sync, a raw byte write and a poll also add nothing to the log on a failed port.
    EXPECT_FALSE(ftdi.FtdiSync());
    ftdi.FtdiWriteByte(quint8(wire::kAck));
    ftdi.FtdiPoll();
    EXPECT_EQ(ErrorLines(), 1);

    // The device is back: listing and opening give a fresh, working pipe.
    ftdi.FtdiListDevices();
    // Listing again and reopening index 0 creates a new pipe, and the state returns to open.
    ASSERT_EQ(ftdi.FtdiOpen(0), "### USB connected");
    EXPECT_EQ(ftdi.FtdiState(), t_port_state::open);
    // source.pipe names the new pipe; the fixture's pipe still names the first one.
    source.pipe->answer = [](const QByteArray&) { return QByteArray("120\r\n>"); };
    const LinkResult again = ftdi.FtdiExchange("1080?", 100);
    EXPECT_TRUE(again);
    EXPECT_EQ(again.reply, "120");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FtdiDeviceLossTest,
    ::testing::Values(
        LossCase{"GoneDuringAReply",
                 [](ScriptedPipe& p) {
                     // Two bytes of a reply with no line end and no prompt, and the read after
                     // them fails.
                     p.answer = [](const QByteArray&) { return QByteArray("12"); };
                     p.goneAfterPending = true;
                 },
                 [](FtdiTransport& f) { return f.FtdiExchange("1080?", 1000); }},
        LossCase{"WriteRefused", [](ScriptedPipe& p) { p.refuseWrites = true; },
                 [](FtdiTransport& f) { return f.FtdiBinarySet(1000, 1); }},
        LossCase{"GoneHalfWayThroughABlock",
                 [](ScriptedPipe& p) {
                     p.answer = [](const QByteArray& w) {
                         // Only the command, which ends in a carriage return, is answered: a block
                         // header and 200 of the 512 bytes, then the device is gone.
                         return w.endsWith('\r') ? QByteArray("\x55\xAA\x02", 3) + QByteArray(200, '\x11') : QByteArray();
                     };
                     p.goneAfterPending = true;
                 },
                 [](FtdiTransport& f) { return f.FtdiReceiveBlock("8702=1", 512); }},
        LossCase{"GoneWhileIdle", [](ScriptedPipe& p) { p.failed = true; },
                 [](FtdiTransport& f) {
                     f.FtdiPoll();  // the poll notices; the next exchange fails at once
                     return f.FtdiExchange("1080?", 1000);
                 }}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

TEST_F(FtdiTransportTest, UnsolicitedValuesInsideAReplyGoToTheMirror)
{
    // 1268 = 0x3E ('>') arrives in the middle of the reply line "120".
    AnswerAll("12" + QByteArray::fromHex("1b04f404013e56") + "0\r\n>");
    // The frame sits between "12" and "0": its sum is the low byte of 27+4+244+4+1+62 = 342, 0x56,
    // and though its value byte equals the prompt, the reply still reads "120".
    const LinkResult r = ftdi.FtdiExchange("1080?", 100);
    EXPECT_TRUE(r);
    EXPECT_EQ(r.reply, "120");
    EXPECT_EQ(ctx.mirror.Get(1268), 0x3E);
    EXPECT_EQ(ctx.state.LastBlockStart.load(), 1268);

    // Before an acknowledgement: the value 06 inside is no ACK.
    AnswerAll(QByteArray::fromHex("1b04f40401061e") + wire::kNak);
    // The frame's value 06 goes to the mirror; the NAK after it is the answer, giving
    // module_error.
    EXPECT_EQ(ftdi.FtdiBinarySet(1000, 1).outcome, Outcome::module_error);
    EXPECT_EQ(ctx.mirror.Get(1268), 6);

    // Before the answer to a request: both frames reach the mirror.
    AnswerAll(QByteArray(1, wire::kAck) + QByteArray::fromHex("1b04f504010922") + QByteArray::fromHex("1b02e80302070819"));
    // The ACK, an unsolicited frame for 1269 = 9, then the requested frame for 1000 and 1001.
    EXPECT_TRUE(ftdi.FtdiRequestValues(1000, 2));
    EXPECT_EQ(ctx.mirror.Get(1269), 9);
    EXPECT_EQ(ctx.mirror.Get(1000), 7);
}

TEST_F(FtdiTransportTest, StrayDataBlockIsNeitherAReplyNorText)
{
    ctx.state.DebugMessages = true;
    // A block header and 128 bytes with no line end and no prompt.
    const QByteArray strayBlock = QByteArray("\x55\xAA\x02", 3) + QByteArray(128, 'A');
    AnswerAll(strayBlock);
    const LinkResult r = ftdi.FtdiExchange("1080?", 100);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.reply.isEmpty());
    // The drop is a debug line, which is why DebugMessages is turned on above.
    EXPECT_TRUE(log.contains("# Stale data block dropped"));

    AnswerAll("120\r\n>");
    // The dropped block leaves nothing behind: the next exchange reads its reply normally.
    EXPECT_EQ(ftdi.FtdiExchange("1080?", 100).reply, "120");

    ctx.state.lastReplyLine.clear();
    log.clear();
    AnswerAll({});
    // Polling drops the same block instead of taking it as a line.
    pipe->pending = strayBlock + "\r";
    ftdi.FtdiPoll();
    EXPECT_TRUE(ctx.state.lastReplyLine.isEmpty());
    EXPECT_TRUE(log.contains("# Stale data block dropped"));
}

TEST_F(FtdiTransportTest, BlockReadThatBrokeOffIsDrainedBeforeTheNextExchange)
{
    // Half a block, then the rest arrives late, after the read gave up.
    AnswerAll({});
    // Header and 100 of 512 bytes, then nothing: the receive gives up.
    pipe->pending = QByteArray("\x55\xAA\x02", 3) + QByteArray(100, '\x11');
    EXPECT_FALSE(ftdi.FtdiReceiveBlock("8702=1", 512));
    // The late 412 bytes, two sum bytes and a prompt complete the old block; the next exchange
    // must discard them before reading its own "120".
    pipe->pending = QByteArray(412, '\x11') + "\x22\x33>";
    AnswerAll("120\r\n>");
    const LinkResult r = ftdi.FtdiExchange("1080?", 100);
    EXPECT_TRUE(r);
    EXPECT_EQ(r.reply, "120");
}

// The announce handshake is one exchange: a value frame the module sends on its own between
// the line and the ACK goes to the mirror (a 06 inside it is no ACK), and a block goes out only
// after a real ACK.
TEST_F(FtdiTransportTest, AnnouncedBlockWaitsForTheAckPastUnsolicitedFrames)
{
    // Sum 27+4+244+4+1+6 = 286, low byte 0x1E.
    const QByteArray frame = QByteArray::fromHex("1b04f40401061e");  // 1268 = 6
    const t_announce_timing timing{0, 4, 20};
    const QByteArray data(32, '\x5A');
    struct Case {
        const char* name;
        QByteArray afterAnnounce;
        Outcome outcome;
        int ackRetryLines;
        bool framed;
    };
    const Case cases[] = {
        {"ACK at once", QByteArray(1, wire::kAck), Outcome::ok, 0, false},
        {"a frame, then the ACK", frame + wire::kAck, Outcome::ok, 0, true},
        {"a frame and no ACK", frame, Outcome::no_reply, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.data.Write(0, data);
        ctx.mirror.Set(1268, 0);
        log.clear();
        pipe->writes.clear();
        // The announce line gets the case's bytes; every later write is answered as for a plain
        // block send.
        pipe->answer = [&c](const QByteArray& w) {
            if (w.startsWith("8600="))
                return c.afterAnnounce;
            return w.size() == 31 ? QByteArray("OK\r\n>") : QByteArray(1, wire::kAck);  // the block's end, its first byte
        };
        // One exchange decides: ok only after a real ACK, no_reply when only the frame came.
        EXPECT_EQ(ftdi.FtdiSendAnnouncedBlock("8600=32", 32, timing).outcome, c.outcome);
        ASSERT_FALSE(pipe->writes.isEmpty());
        EXPECT_EQ(pipe->writes.first(), "8600=32\r");
        const bool blockSent = std::any_of(pipe->writes.begin(), pipe->writes.end(),
                                           [](const QByteArray& w) { return w.startsWith("\x55\xAA"); });
        // The block header goes out only when the outcome is ok.
        EXPECT_EQ(blockSent, c.outcome == Outcome::ok);
        // The no-ACK case logs three retry lines; the other cases none.
        EXPECT_EQ(log.filter("# INFO: Get ACK Retry #").size(), c.ackRetryLines);
        // The frame's value reaches the mirror whether or not an ACK follows it.
        EXPECT_EQ(ctx.mirror.Get(1268), c.framed ? 6 : 0);
    }
    ftdi.FtdiClose();
    // After closing, the handshake returns link_closed.
    EXPECT_EQ(ftdi.FtdiSendAnnouncedBlock("8600=32", 32, timing).outcome, Outcome::link_closed);
}

}  // namespace
}  // namespace kj65
