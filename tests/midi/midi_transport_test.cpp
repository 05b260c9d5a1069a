// The host transport against a scripted peer: frames on the wire, traces, refusals, and what the
// receive handler makes of well-formed and broken frames from the module.
#include "link/sysex_codec.h"
#include "midi_fixture.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::sysex;
using namespace kj65::test;

namespace {

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }
// Gives uppercase, space-separated byte pairs, the form of the expected frames in the tables.
QString HexText(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

class MidiTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before OpenPair so the peer can answer through this backend from the first frame.
        peer.backend = &backend;
        OpenPair(midi);
        ASSERT_TRUE(midi.MidiIsOpen());
        link.SetTransports(nullptr, &midi);
        // Turned on for the trace lines that the tests check.
        ctx.state.DebugMessages = true;
    }

    // The last frame the peer got, once it got count frames in all.
    QByteArray SentFrame(int count)
    {
        // WaitUntil's result is not used; if fewer than count frames arrived an empty array comes
        // back, so the comparison fails instead of indexing past the end.
        WaitUntil([&] { return peer.Received().size() >= count; });
        const QList<QByteArray> received = peer.Received();
        return received.size() >= count ? received[count - 1] : QByteArray();
    }

    // A frame from the module answering a request (a text query unless told), then the wait
    // for it. The peer answers nothing here.
    bool FromModule(const QByteArray& frame, int waitMs = 1000,
                    const std::function<void()>& request = {})
    {
        // Without a request, a text query for parameter 0 is sent first so that a wait is pending
        // when the frame arrives.
        if (request)
            request();
        else
            midi.MidiRequestParamText(0);
        backend.ToHost(frame);
        return midi.MidiWaitResponse(waitMs, false);
    }

    // Frames the module sends on its own, handled once a status frame behind them answered.
    void Unsolicited(const QList<QByteArray>& frames)
    {
        // Frames are handled in arrival order, so those queued ahead of the status frame have been
        // processed once its answer ends the wait.
        midi.MidiSendStatusRequest();
        for (const QByteArray& f : frames)
            backend.ToHost(f);
        backend.ToHost(StatusFrame(0));
        ASSERT_TRUE(midi.MidiWaitResponse(1000, false));
    }

    // A 4096-byte EEPROM read from address 0.
    void RequestEeprom() { midi.MidiRequestBlock(t_block_request::eeprom, 0, 4096); }

    ScriptedPeer peer;
    // peer and ctx are declared before backend and midi, which hold references to them, and are
    // destroyed after them.
    InProcessMidiBackend backend{peer};
    LinkContext ctx;
    MidiSysExTransport midi{ctx, backend};
    LogRecorder log{ctx.log};
    Link link{ctx};
};

struct SendCase {
    const char* name;
    std::function<void(Link&, MidiSysExTransport&)> send;
    const char* frame;  // hexadecimal bytes, or empty to compare the size only
    // Used only when frame is empty; a nonzero size selects the size comparison.
    int size;
    const char* trace;
};

TEST_F(MidiTransportTest, SendersPutExactFramesOnTheWireAndTraceThem)
{
    // Every frame gets a zero status back, so each sender's wait ends at once.
    peer.SetReply([](const QByteArray&) { return QList<QByteArray>{StatusFrame(0)}; });
    // Numbers travel as two 7-bit bytes, high first: 07 68 is 7 × 128 + 104 = 1000, 02 2C is 300,
    // 4E 06 is 9990, 06 25 04 00 is block 805 of 512 bytes; the group send of count 0 carries 256
    // four-byte entries.
    const SendCase cases[] = {
        {"set", [](Link& l, MidiSysExTransport&) { l.Set(1000, 300, 200); },
         "F0 00 20 04 33 07 07 68 02 2C F7", 0, "* SysEx SetVal 1000 to 300"},
        {"query as command line", [](Link& l, MidiSysExTransport&) { l.Command(QStringLiteral("254?"), 200); },
         "F0 00 20 04 33 17 01 7E F7", 0, "* SysEx RequParamText 254"},
        {"query", [](Link& l, MidiSysExTransport&) { l.Query(9990, 200); },
         "F0 00 20 04 33 17 4E 06 F7", 0, "* SysEx RequParamText 9990"},
        {"command line", [](Link& l, MidiSysExTransport&) { l.Send(QStringLiteral("WEN=1")); },
         "F0 00 20 04 33 03 57 45 4E 3D 31 00 F7", 0, "* SysEx CmdString WEN=1"},
        {"group request", [](Link& l, MidiSysExTransport&) { l.RequestValues(1000, 16); },
         "F0 00 20 04 33 09 07 68 00 10 F7", 0, "* SysEx RequGroup, Start: 1000, Count: 16"},
        {"group send of 256", [](Link& l, MidiSysExTransport&) { l.SendValues(1000, 0); }, "",
         kBodyOffset + 256 * 4 + 1, "* SysEx RequGroup, Start: 1000, Count: 256"},
        {"flash block", [](Link& l, MidiSysExTransport&) { l.Read(t_block_request::flash_block, 805); },
         "F0 00 20 04 33 1A 06 25 04 00 F7", 0, "* SysEx RequBlock 805"},
        {"eeprom", [](Link& l, MidiSysExTransport&) { l.Read(t_block_request::eeprom); }, "F0 00 20 04 33 1C 00 00 20 00 F7", 0,
         "* SysEx RequEEPROM"},
        {"edit pages", [](Link& l, MidiSysExTransport&) { l.Read(t_block_request::edit_pages); }, "F0 00 20 04 33 1E 00 00 04 00 F7",
         0, "* SysEx RequEditPages"},
        {"cc pages", [](Link&, MidiSysExTransport& m) { m.MidiRequestBlock(t_block_request::cc_pages, 0, 3072); },
         "F0 00 20 04 33 30 00 00 18 00 F7", 0, "* SysEx RequMidiCCpages"},
        {"write block", [](Link&, MidiSysExTransport& m) { m.MidiSendWriteBlock(959, 2048); },
         "F0 00 20 04 33 21 07 3F 10 00 F7", 0, "* SysEx Writeblock 959 len 2048"},
    };
    // The peer keeps every frame, so the nth case's frame is the nth received; the log is cleared
    // each time so the trace belongs to this case.
    int sent = 0;
    for (const SendCase& c : cases) {
        log.Clear();
        c.send(link, midi);
        const QByteArray frame = SentFrame(++sent);
        if (c.size > 0)
            EXPECT_EQ(frame.size(), c.size) << c.name;
        else
            EXPECT_EQ(HexText(frame), QLatin1String(c.frame)) << c.name;
        EXPECT_TRUE(log.Contains(QLatin1String(c.trace))) << c.name << ": " << log.Lines().join('|').toStdString();
    }
}

TEST_F(MidiTransportTest, DataChunkTracesCheckByteAndFrame)
{
    // 32 bytes of 0x80 as chunk 5; the size check holds whatever the data.
    midi.MidiSendDataChunk(QByteArray(32, char(0x80)), 5);
    const QByteArray frame = SentFrame(1);
    EXPECT_TRUE(log.Contains(QStringLiteral("* SysEx SendBlock 5 CheckSum 11")));
    EXPECT_TRUE(log.Contains(QStringLiteral("* SysEx: ") + HexText(frame)));
    // kBodyOffset, one byte, kChunkEncodedBytes of encoded data, then two more bytes.
    EXPECT_EQ(frame.size(), kBodyOffset + 1 + kChunkEncodedBytes + 1 + 1);
}

TEST_F(MidiTransportTest, CommandTextOutsideTheFrameRangeIsRefused)
{
    // é lies outside the 7-bit text range and \r cannot sit in a command line; both are refused
    // before sending.
    link.Send(QStringLiteral("9800=Caf\u00e9"));
    link.Send(QStringLiteral("9800=a\rb"));
    // 16384 is one past 16383, the largest number two 7-bit bytes can hold.
    midi.MidiSetValue(16384, 1);
    link.Send(QStringLiteral("WEN=0"));  // the one that goes out
    // The command text is sent as its characters followed by a zero byte, then F7.
    EXPECT_EQ(HexText(SentFrame(1)), QStringLiteral("F0 00 20 04 33 03 57 45 4E 3D 30 00 F7"));
    EXPECT_EQ(peer.Received().size(), 1);
    const QStringList lines = log.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("### ERROR: Command not sent, characters outside the SysEx text range: 9800=Caf\u00e9")));
    EXPECT_TRUE(lines.contains(QStringLiteral("### ERROR: Command not sent, it holds characters a command line cannot carry: 9800=a?b")));
    EXPECT_TRUE(lines.contains(QStringLiteral("### ERROR: Parameter number 16384 does not fit a SysEx frame")));
}

TEST_F(MidiTransportTest, OnlyTheFramesThatAnswerARequestEndItsWait)
{
    // Each case sends a request and injects one frame, then checks whether that frame ends the
    // wait and with what outcome.
    const struct {
        const char* name;
        std::function<LinkResult(MidiSysExTransport&)> send;
        QByteArray answer;
        Outcome outcome;
        const char* reply;
    } cases[] = {
        {"query, text", [](MidiSysExTransport& m) { return m.MidiRequestParamText(254); }, ParamTextFrame("KJ6.5"),
         Outcome::ok, "KJ6.5"},
        {"query, status", [](MidiSysExTransport& m) { return m.MidiRequestParamText(254); }, StatusFrame(0),
         Outcome::ok, ""},
        {"command, status CmdErr", [](MidiSysExTransport& m) { return m.MidiSendCommandText("WEN=1"); },
         StatusFrame(0x41), Outcome::module_error, ""},
        {"set, text is no answer", [](MidiSysExTransport& m) { return m.MidiSetValue(1000, 1); },
         ParamTextFrame("1000=1"), Outcome::no_reply, ""},
        {"set, value event is no answer", [](MidiSysExTransport& m) { return m.MidiSetValue(1000, 1); },
         ValueEventFrame(1000, 1), Outcome::no_reply, ""},
        {"set, status", [](MidiSysExTransport& m) { return m.MidiSetValue(1000, 1); }, StatusFrame(0x04),
         Outcome::ok, ""},
        {"chunk, UpdateErr", [](MidiSysExTransport& m) { return m.MidiSendDataChunk(QByteArray(32, 'a'), 1); },
         StatusFrame(0x20), Outcome::module_error, ""},
        {"status request, text is no answer", [](MidiSysExTransport& m) { return m.MidiSendStatusRequest(); },
         ParamTextFrame("x"), Outcome::no_reply, ""},
        {"group request, its values", [](MidiSysExTransport& m) { return m.MidiRequestGroup(1000, 2); },
         ValueBlockFrame(1000, {1, 2}), Outcome::ok, ""},
        {"group request, other values", [](MidiSysExTransport& m) { return m.MidiRequestGroup(1000, 2); },
         ValueBlockFrame(1200, {1, 2}), Outcome::no_reply, ""},
        {"flash block, EEPROM frame", [](MidiSysExTransport& m) { return m.MidiRequestBlock(t_block_request::flash_block, 5, 512); },
         DataFrame(EepromData, QByteArray(14, 'e')), Outcome::no_reply, ""},
        {"flash block, status FlashErr", [](MidiSysExTransport& m) { return m.MidiRequestBlock(t_block_request::flash_block, 5, 512); },
         StatusFrame(0x08), Outcome::module_error, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.send(midi).Ok()) << c.name;
        backend.ToHost(c.answer);
        // Cases expected to time out wait only 100 ms to keep the test short; the others get 2000
        // ms.
        const LinkResult r = midi.MidiAwaitAnswer(c.outcome == Outcome::no_reply ? 100 : 2000, false);
        EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.Describe().toStdString();
        EXPECT_EQ(r.reply, QLatin1String(c.reply)) << c.name;
        // A second wait on the same exchange gives the same result.
        if (c.outcome != Outcome::no_reply) {
            // A zero wait on a finished exchange returns the stored result.
            EXPECT_EQ(midi.MidiAwaitAnswer(0, false).outcome, c.outcome) << c.name;
        }
    }
    // "x" comes from the status-request case: text frames update the reply text even when they
    // answer nothing.
    EXPECT_EQ(ctx.state.LastReplyText(), QStringLiteral("x"));  // every text frame is still recorded
}

TEST_F(MidiTransportTest, TimeoutWarnsOnlyWhenAsked)
{
    midi.MidiRequestParamText(3);
    // Only this wait asks for a warning, so the log holds exactly one.
    EXPECT_EQ(midi.MidiAwaitAnswer(50, true).outcome, Outcome::no_reply);
    EXPECT_EQ(midi.MidiAwaitAnswer(10, false).outcome, Outcome::no_reply);
    EXPECT_EQ(log.Lines().count(QStringLiteral("### WARNING: SysEx Response Timeout!")), 1);
}

TEST_F(MidiTransportTest, StatusFramesLogErrorBits)
{
    const auto statusRequest = [this] { midi.MidiSendStatusRequest(); };
    // 0x41 logs error value 1 with CmdErr.
    EXPECT_TRUE(FromModule(StatusFrame(0x41), 1000, statusRequest));
    EXPECT_TRUE(log.Contains(QStringLiteral("# Status (SysEx): <1> [ CmdErr ]")));

    log.Clear();
    EXPECT_TRUE(FromModule(StatusFrame(0x02), 1000, statusRequest));
    // The number in angle brackets is decimal, 0x28 = 40; the 0x02 frame logs no status line, so
    // only one line remains.
    EXPECT_TRUE(FromModule(StatusFrame(0x2A), 1000, statusRequest));  // SDcardErr FlashErr UpdateErr: err = 0x28
    const QStringList status = log.Lines().filter(QStringLiteral("# Status"));
    EXPECT_EQ(status, QStringList{QStringLiteral("# Status (SysEx): <40> [ SDcardErr FlashErr UpdateErr ]")});
}

TEST_F(MidiTransportTest, ValueBlocksStoreAtMost122ValuesAndStopAtF7)
{
    QByteArray body;
    // A start pair of 1000 followed by 123 values 1..123.
    AppendPair(body, 1000);
    for (int i = 0; i < 123; ++i)
        AppendPair(body, i + 1);
    Unsolicited({Frame(ValueBlock, body)});
    EXPECT_EQ(ctx.mirror.Get(1000), 1);
    // 122 values fill 1000..1121, value 122 at 1121; the 123rd is not stored.
    EXPECT_EQ(ctx.mirror.Get(1121), 122);
    EXPECT_EQ(ctx.mirror.Get(1122), 0);

    ctx.mirror.Clear();
    // The F7 stands where the first value would be, so nothing is stored.
    Unsolicited({Hex("F0002004330A0768F7")});  // F7 at offset 8
    EXPECT_EQ(ctx.mirror.Get(1000), 0);
}

TEST_F(MidiTransportTest, ValuesForUnknownParametersAreNotStored)
{
    // Parameter 12000 is unknown; the block from 9998 puts 7 and 8 on 9998 and 9999, and its third
    // value, for 10000, is warned about.
    Unsolicited({ValueEventFrame(12000, 5), ValueBlockFrame(9998, {7, 8, 9})});
    EXPECT_EQ(ctx.mirror.Get(9998), 7);
    EXPECT_EQ(ctx.mirror.Get(9999), 8);
    const QStringList lines = log.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("* SysExEvent:12000=5")));
    EXPECT_TRUE(lines.contains(QStringLiteral("### WARNING: SysEx value for unknown parameter 12000 ignored")));
    EXPECT_TRUE(lines.contains(QStringLiteral("### WARNING: SysEx value for unknown parameter 10000 ignored")));
}

TEST_F(MidiTransportTest, ValueHookRunsOnTheUserInterfaceThreadInOrder)
{
    QList<QPair<int, int>> seen;
    bool onMainThread = true;
    // The hook records each value and whether it ran on the application's thread.
    ctx.mirror.SetValueReceivedHook([&](ParamNumber p, int v) {
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        seen.append({p, v});
    });
    Unsolicited({ValueBlockFrame(1000, {1, 2, 3}), ValueEventFrame(1000, 300)});
    // Delivers any hook calls still queued for this thread before checking.
    QCoreApplication::processEvents();
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(seen, (QList<QPair<int, int>>{{1000, 1}, {1001, 2}, {1002, 3}, {1000, 300}}));
    // The mirror keeps the low byte: 300 & 0xFF is 44.
    EXPECT_EQ(ctx.mirror.Get(1000), 300 & 0xFF);
}

TEST_F(MidiTransportTest, TextRepliesKeepPrintableBytesOnly)
{
    // \r and \n are dropped and the space kept, giving "KJ6.5 V5".
    ASSERT_TRUE(FromModule(ParamTextFrame("KJ6.5\r\n V5")));
    EXPECT_EQ(ctx.state.LastReplyText(), QStringLiteral("KJ6.5 V5"));
    EXPECT_TRUE(log.Contains(QStringLiteral("* SysExParamText:KJ6.5 V5")));
}

TEST_F(MidiTransportTest, FramesThatAreNotTheModulesRaiseNothing)
{
    const QByteArray frames[] = {
        Hex("F000200433F7"),              // too short
        Hex("F00020043318"),              // 7 bytes
        Hex("F000200434184F4BF7"),        // another device
        Hex("F07E7F0601F7F7F7"),          // another manufacturer
        Hex("F000200433774F4BF7"),        // unknown command
    };
    // None of these may end a wait, even within 50 ms.
    for (const QByteArray& f : frames)
        EXPECT_FALSE(FromModule(f, 50)) << f.toHex().constData();
    // No rejected frame sets the reply text.
    EXPECT_EQ(ctx.state.LastReplyText(), QString());
}

TEST_F(MidiTransportTest, LongMessagesArriveInPiecesOf8192Bytes)
{
    ctx.data.Fill(0);
    const QByteArray frame = DataFrame(EepromData, QByteArray(7800, char(0x5A)));
    // More than 8192 bytes, so the backend delivers it in two pieces.
    ASSERT_GT(frame.size(), 8192);
    EXPECT_TRUE(FromModule(frame, 1000, [this] { RequestEeprom(); }));
    // The first piece answers the request; the second is handled on the input thread after it.
    const QString second = QStringLiteral("* MIDI IN (%1 Bytes SysEx) ").arg(frame.size() - 8192);
    WaitUntil([&] { return log.Contains(second); });
    const QStringList lines = log.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("* MIDI IN (8192 Bytes SysEx) ")));
    EXPECT_TRUE(lines.contains(second));
    // The first piece holds 1022 whole groups; the second has no header and is dropped.
    EXPECT_TRUE(lines.contains(QStringLiteral("### WARNING: SysEx data block short: 7154 of 7800 bytes")));
    // 1022 groups of seven bytes make 7154, so 7153 is the last byte written and 7154 keeps the 0
    // from Fill.
    EXPECT_EQ(ctx.data.At(7153), 0x5A);
    EXPECT_EQ(ctx.data.At(7154), 0);
}

TEST_F(MidiTransportTest, OversizedDataBlocksAreClippedToTheBuffer)
{
    QByteArray body(2, '\0');
    // The pair claims kMaxPairValue bytes, 16383 as the warning shows, while only two 7-byte
    // groups follow.
    AppendPair(body, kMaxPairValue);
    body += EncodeGroups(QByteArray(14, char(0x33)));
    EXPECT_TRUE(FromModule(Frame(EepromData, body), 1000, [this] { RequestEeprom(); }));
    EXPECT_TRUE(log.Contains(QStringLiteral("### WARNING: SysEx data block of 16383 bytes clipped to 8192 bytes")));
    // The 14 bytes that arrived are still written; 13 is the last.
    EXPECT_EQ(ctx.data.At(13), 0x33);
}

TEST_F(MidiTransportTest, ShortMessagesAreTracedButNotAnswers)
{
    const struct {
        const char* bytes;
        const char* line;
    } cases[] = {
        {"903C64", "* MIDI IN KJ6.5 Virtual Module MIDI Out: 90 3c 64 (Note ON)"},
        {"903C00", "* MIDI IN KJ6.5 Virtual Module MIDI Out: 90 3c 00 (Note OFF)"},
        {"813C40", "* MIDI IN KJ6.5 Virtual Module MIDI Out: 81 3c 40 (Note OFF)"},
        {"B5077F", "* MIDI IN KJ6.5 Virtual Module MIDI Out: b5 07 7f (CC)"},
        {"C005", "* MIDI IN KJ6.5 Virtual Module MIDI Out: c0 05 00 ()"},
    };
    for (const auto& c : cases) {
        // Short messages never end a wait, so each FromModule fails after 20 ms.
        EXPECT_FALSE(FromModule(Hex(c.bytes), 20));
        EXPECT_TRUE(WaitUntil([&] { return log.Contains(QLatin1String(c.line)); })) << c.line;
    }
    log.Clear();
    // Active sensing is not traced: the note behind it is, and messages arrive in order.
    EXPECT_FALSE(FromModule(Hex("FE"), 20));
    backend.ToHost(Hex("903C64"));
    ASSERT_TRUE(WaitUntil([&] { return !log.Lines().filter(QStringLiteral("* MIDI IN")).isEmpty(); }));
    EXPECT_EQ(log.Lines().filter(QStringLiteral("* MIDI IN")),
              QStringList{QStringLiteral("* MIDI IN KJ6.5 Virtual Module MIDI Out: 90 3c 64 (Note ON)")});
}

TEST_F(MidiTransportTest, NotesGoToTheOpenedOutput)
{
    // Channel 2 gives status 92; velocity 0 goes out as 82 3C 00, a note off, not 92 with velocity
    // 0.
    midi.MidiSendNote(2, 60, 100);
    midi.MidiSendNote(2, 60, 0);
    EXPECT_EQ(HexText(SentFrame(1)), QStringLiteral("92 3C 64"));
    EXPECT_EQ(HexText(SentFrame(2)), QStringLiteral("82 3C 00"));
    // While closed, the note and the set below reach no peer.
    midi.MidiClose();
    midi.MidiSendNote(0, 60, 100);
    midi.MidiSetValue(1000, 1);
    // Nothing sent while closed: the first frame after reopening is the third the peer gets.
    OpenPair(midi);
    midi.MidiSendNote(3, 61, 1);
    EXPECT_EQ(HexText(SentFrame(3)), QStringLiteral("93 3D 01"));
    EXPECT_EQ(peer.Received().size(), 3);
}

// The fault seen before: a block read timed out, its answer came during the next read of the same
// kind and was returned as that read's data. The late answer either reaches the input thread
// before the next request gives the old exchange up (then it is the old request's answer) or
// after (then it is dropped); each order is forced here, and either way the next read returns
// only its own data.
TEST_F(MidiTransportTest, ALateDataFrameIsNeverTakenForTheNextRead)
{
    const QByteArray late(4096, char(0x11));
    const QByteArray fresh(4096, char(0x22));
    const QString dropped = QStringLiteral("* SysEx late frame 1D dropped");
    for (const bool beforeTheNextRequest : {true, false}) {
        SCOPED_TRACE(beforeTheNextRequest ? "late frame before the next request" : "late frame during the next request's wait");
        log.Clear();
        int requests = 0;
        peer.SetReply([&](const QByteArray& f) {
            // Only the second EEPROM request is answered, so the first always times out and its
            // answer is owed.
            if (f.size() > kCommandOffset && quint8(f[kCommandOffset]) == sysex::RequestEeprom && ++requests == 2)
                return QList<QByteArray>{DataFrame(EepromData, fresh)};
            return QList<QByteArray>{};
        });
        RequestEeprom();
        ASSERT_EQ(midi.MidiAwaitAnswer(1000, true).outcome, Outcome::no_reply);  // owed for 1000 ms
        if (beforeTheNextRequest) {
            backend.ToHost(DataFrame(EepromData, late));
            // Still the first request's answer: its wait ends with it.
            ASSERT_TRUE(midi.MidiAwaitAnswer(kGenerousWaitMs, false).Ok());
        } else {
            // Sent from the event loop the next request runs while it waits for the owed answer,
            // that is after that request gave the old exchange up.
            QTimer::singleShot(0, [&] { backend.ToHost(DataFrame(EepromData, late)); });
        }

        ASSERT_TRUE(link.Read(t_block_request::eeprom).Ok());
        EXPECT_EQ(ctx.data.Read(0, 4096), fresh);
        EXPECT_EQ(requests, 2);
        // The dropped line appears only when the late frame comes after the next request gave the
        // old exchange up.
        EXPECT_EQ(log.Contains(dropped), !beforeTheNextRequest);
    }
}

TEST_F(MidiTransportTest, ALateAnswerThatNeverComesDelaysTheNextRequestOnly)
{
    // Only text queries are answered, so the set's answer stays owed.
    peer.SetReply([](const QByteArray& f) {
        return quint8(f[kCommandOffset]) == RequestParamText ? QList<QByteArray>{ParamTextFrame("7")}
                                                             : QList<QByteArray>{};
    });
    midi.MidiSetValue(1000, 1);
    ASSERT_EQ(midi.MidiAwaitAnswer(30, false).outcome, Outcome::no_reply);
    // The owed answer never arrives, yet the query still gets its own reply within its 1000 ms.
    const LinkResult query = link.Query(1000, 1000);
    EXPECT_TRUE(query);
    EXPECT_EQ(query.reply, QStringLiteral("7"));
}

TEST_F(MidiTransportTest, AForeignDataFrameNeverReachesTheDataBuffer)
{
    ctx.data.Fill(0);
    const QByteArray flash(512, char(0x33));
    peer.SetReply([&](const QByteArray&) {
        // The EEPROM frame arrives first, while the flash block is awaited.
        return QList<QByteArray>{DataFrame(EepromData, QByteArray(4096, char(0x44))), DataFrame(FlashBlockData, flash)};
    });
    ASSERT_TRUE(link.Read(t_block_request::flash_block, 805).Ok());
    EXPECT_EQ(ctx.data.Read(0, 512), flash);
    // Offset 600 lies past the 512 flash bytes; EEPROM data there would read 0x44.
    EXPECT_EQ(ctx.data.At(600), 0);  // nothing of the EEPROM frame
    EXPECT_TRUE(log.Contains(QStringLiteral("* SysEx late frame 1D dropped")));
}

TEST_F(MidiTransportTest, RefusedRequestsAreNotSentAndNeverSucceed)
{
    peer.SetReply([](const QByteArray& f) {
        return quint8(f[kCommandOffset]) == RequestParamText ? QList<QByteArray>{ParamTextFrame("5")}
                                                             : QList<QByteArray>{StatusFrame(0)};
    });
    // A first answered query shows the link works, so the refusals below are due to the values
    // alone.
    const LinkResult answered = link.Query(1000, 1000);
    ASSERT_TRUE(answered);
    ASSERT_EQ(answered.reply, QStringLiteral("5"));
    const struct {
        const char* name;
        std::function<LinkResult()> call;
        const char* line;
    } cases[] = {
        {"query 20000", [&] { return link.Query(20000, 200); },
         "### ERROR: Parameter number 20000 does not fit a SysEx frame"},
        {"set 16384", [&] { return link.Set(1000, 16384, 200); }, "### ERROR: Value 16384 does not fit a SysEx frame"},
        {"set -1", [&] { return link.Set(1000, -1, 200); }, "### ERROR: Value -1 does not fit a SysEx frame"},
        {"set of parameter -2", [&] { return link.Set(-2, 1, 200); },
         "### ERROR: Parameter number -2 does not fit a SysEx frame"},
    };
    for (const auto& c : cases) {
        const LinkResult r = c.call();
        EXPECT_EQ(r.outcome, Outcome::refused) << c.name;
        EXPECT_EQ(r.reply, QString()) << c.name;
        EXPECT_TRUE(log.Contains(QLatin1String(c.line))) << c.name;
    }
    // Only the first query reached the peer; no refused request was sent.
    EXPECT_EQ(peer.Received().size(), 1);
}

}  // namespace
