// The command rules of the link: what is sent, how replies are judged, what is logged.

#include "fake_transports_fixture.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

using test::LinkFixture;

// Debug echo is switched on so that any attempt to send would show in the log; with no transport
// every exchange returns link_closed, and neither fake nor log sees anything.
TEST(CommandLayer, WithNoTransportOpenEveryExchangeDoesNothing)
{
    LinkFixture f;
    f.ctx.state.DebugMessages = true;
    EXPECT_EQ(f.link.Kind(), LinkKind::None);
    const LinkResult query = f.link.Query(254, 100);
    EXPECT_EQ(query.outcome, Outcome::link_closed);
    EXPECT_TRUE(query.reply.isEmpty());
    for (const LinkResult& r :
         {f.link.Set(1000, 5, 100), f.link.Command(QStringLiteral("WEN=1"), 100), f.link.Send(QStringLiteral("WEN=1")),
          f.link.SendValues(1000, 16), f.link.RequestValues(1000, 16), f.link.Read(t_block_request::flash_block, 800),
          f.link.ReadCcSet(2)})
        EXPECT_EQ(r.outcome, Outcome::link_closed) << r.Describe().toStdString();
    EXPECT_FALSE(f.link.VerifyLink(3));
    EXPECT_TRUE(f.ftdi.lines.isEmpty());
    EXPECT_TRUE(f.midi.frames.isEmpty());
    EXPECT_TRUE(f.log.isEmpty());
}

// Lines starting with "/" and empty lines count as success without reaching either transport.
TEST(CommandLayer, CommentsAndEmptyLinesAreNeverSent)
{
    LinkFixture f;
    f.OpenFtdi();
    EXPECT_TRUE(f.link.Command(QStringLiteral("/ a comment"), 100));
    EXPECT_TRUE(f.link.Send(QStringLiteral("/ another")));
    EXPECT_TRUE(f.link.Send(QString()));
    EXPECT_TRUE(f.ftdi.lines.isEmpty());

    // Marking the FTDI fake closed before opening MIDI makes the second half run over the MIDI
    // path only.
    f.ftdi.open = false;
    f.OpenMidi();
    EXPECT_TRUE(f.link.Command(QStringLiteral("/x"), 100));
    EXPECT_TRUE(f.link.Send(QStringLiteral("/x")));
    EXPECT_TRUE(f.link.Send(QString()));
    EXPECT_TRUE(f.midi.frames.isEmpty());
}

// Over FTDI, parameters 1000 through 1384 are set as binary writes and those outside, such as 999
// and 1385, as text lines; both bounds are checked from each side.
TEST(CommandLayer, FtdiSetsTheEditPageUpTo1384InBinary)
{
    LinkFixture f;
    f.OpenFtdi();
    // Only the text sets are scripted: a binary set needs no reply to count as acknowledged.
    f.ftdi.replies = {{"999=5", "999=5"}, {"1385=5", "1385=5"}};
    const LinkResult binary = f.link.Set(1000, 5, 100);
    EXPECT_TRUE(binary) << binary.Describe().toStdString();  // acknowledged
    EXPECT_TRUE(binary.reply.isEmpty());  // no text reply exists for a binary set
    EXPECT_TRUE(f.link.Set(1384, 6, 100));
    EXPECT_EQ(f.ftdi.binarySets, (QList<QPair<int, int>>{{1000, 5}, {1384, 6}}));

    const LinkResult text = f.link.Set(999, 5, 100);
    EXPECT_TRUE(text);
    EXPECT_EQ(text.reply, QStringLiteral("999=5"));
    EXPECT_TRUE(f.link.Set(1385, 5, 100));
    EXPECT_EQ(f.ftdi.lines, (QStringList{"999=5", "1385=5"}));
}

// Every reply here other than the echo "1390=5" is a module error; the error line is logged only
// when the reply holds "ERR" but neither begins with it nor mentions "SD".
TEST(CommandLayer, SetErrorRule)
{
    struct Case {
        const char* reply;
        bool logged;  // the "# ERROR on Cmd" line
        Outcome outcome;
    } const cases[] = {
        // A reply that begins with "ERR" is no error line, but the module did not say OK either.
        {"ERR 3", false, Outcome::module_error},
        {"1390=ERR", true, Outcome::module_error},
        {" ERR", true, Outcome::module_error},
        {"ERR SD card missing", false, Outcome::module_error},
        {"1390 ERR SD", false, Outcome::module_error},  // anything with "SD" is a card report
        {"1390=5", false, Outcome::ok},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.OpenFtdi();
        // The reply is scripted under the text the set sends, "1390=5", since 1390 lies above the
        // binary range.
        f.ftdi.replies = {{"1390=5", QString::fromLatin1(c.reply)}};
        const LinkResult r = f.link.Set(1390, 5, 100);
        EXPECT_EQ(r.outcome, c.outcome) << c.reply;
        EXPECT_EQ(r.reply, QString::fromLatin1(c.reply));
        EXPECT_EQ(f.log.contains(QStringLiteral("# ERROR on Cmd: 1390=5 -> ") + QString::fromLatin1(c.reply)), c.logged)
            << c.reply;
    }
}

// Over MIDI a command's reply is judged as it stands: "ERR" is a module error, "OK" a success, and
// both are kept in the result.
TEST(CommandLayer, CommandOutcomes)
{
    LinkFixture f;
    f.OpenMidi();
    f.midi.replies = {{"RCS=1", "ERR"}, {"WEN=1", "OK"}};
    const LinkResult refused = f.link.Command(QStringLiteral("RCS=1"), 100);
    EXPECT_EQ(refused.outcome, Outcome::module_error);
    EXPECT_EQ(refused.reply, QStringLiteral("ERR"));
    const LinkResult accepted = f.link.Command(QStringLiteral("WEN=1"), 100);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(accepted.reply, QStringLiteral("OK"));
    // A missing reply is no success, and the time-out is reported.
    const LinkResult silent = f.link.Command(QStringLiteral("RST=1"), 100);
    EXPECT_EQ(silent.outcome, Outcome::no_reply);
    EXPECT_TRUE(silent.reply.isEmpty());
    EXPECT_TRUE(f.log.contains(QStringLiteral("### WARNING: SysEx Response Timeout!")));
}

// Send returns as soon as the line is written; a text holding a carriage return is refused whole,
// so one Send never carries two commands.
TEST(CommandLayer, SendGoesOutWithoutWaiting)
{
    LinkFixture f;
    f.OpenFtdi();
    EXPECT_TRUE(f.link.Send(QStringLiteral("RST=1")));  // no reply scripted: nothing is waited for
    EXPECT_EQ(f.ftdi.lines, QStringList{"RST=1"});
    const LinkResult split = f.link.Send(QStringLiteral("RST=1\rWEN=1"));
    EXPECT_EQ(split.outcome, Outcome::refused);
    EXPECT_EQ(f.ftdi.lines, QStringList{"RST=1"});
}

// The second query must not pick up the first one's reply; unlike a command, a query that times
// out logs no warning.
TEST(CommandLayer, MidiQueryAfterATimeoutHasNoReplyOfAnEarlierOne)
{
    LinkFixture f;
    f.OpenMidi();
    f.midi.replies = {{"254?", "5.625 KJ6"}};
    const LinkResult answered = f.link.Query(254, 100);
    EXPECT_TRUE(answered);
    EXPECT_EQ(answered.reply, QStringLiteral("5.625 KJ6"));
    const LinkResult silent = f.link.Query(3, 100);
    EXPECT_EQ(silent.outcome, Outcome::no_reply);
    EXPECT_TRUE(silent.reply.isEmpty());
    EXPECT_FALSE(f.log.contains(QStringLiteral("### WARNING: SysEx Response Timeout!")));
}

// With debug on, commands and sends echo the line sent and replies are logged after "<-- ", but
// queries and sets log only their reply.
TEST(CommandLayer, DebugSwitchEchoesRequestsAndReplies)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = {{"WEN=1", "OK"}, {"254?", "5.625 KJ6"}, {"1=2", "1=2"}};
    f.link.Command(QStringLiteral("WEN=1"), 100);
    f.link.Query(254, 100);
    EXPECT_TRUE(f.log.isEmpty());

    f.ctx.state.DebugMessages = true;
    f.link.Command(QStringLiteral("WEN=1"), 100);
    f.link.Query(254, 100);
    f.link.Send(QStringLiteral("RLD=1"));
    f.link.Set(1, 2, 100);
    EXPECT_EQ(f.log, (QStringList{"WEN=1", "<-- OK", "<-- 5.625 KJ6", "RLD=1", "<-- 1=2"}));
}

// Block sends and requests wait for a reply even when the count is 0; nothing is scripted, so each
// logs one time-out warning.
TEST(CommandLayer, BlockSendsAndRequestsWaitForTheModule)
{
    LinkFixture f;
    f.OpenMidi();
    f.link.SendValues(1000, 0);
    f.link.RequestValues(1200, 16);
    EXPECT_EQ(f.midi.frames, (QStringList{"group 1000,0", "request 1200,16"}));
    EXPECT_EQ(f.log.count(QStringLiteral("### WARNING: SysEx Response Timeout!")), 2);
}

// For set 0 the selection line is "4800=1"; the read itself, "8704=1", goes out only after that
// selection is answered with OK.
TEST(CommandLayer, CcPagesAreSelectedBeforeTheyAreRead)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = {{"8704=1", "block"}};
    // Without the set loaded the read would hand out whichever set was loaded before.
    EXPECT_FALSE(f.link.ReadCcSet(0).Ok());
    EXPECT_EQ(f.ftdi.lines, (QStringList{"4800=1"}));
    f.ftdi.replies.insert(QStringLiteral("4800=1"), QStringLiteral("OK"));
    EXPECT_TRUE(f.link.ReadCcSet(0).Ok());
    EXPECT_EQ(f.ftdi.lines, (QStringList{"4800=1", "4800=1", "8704=1"}));
    // A flash block read asks with "8702=" and the address; it fails here because nothing answers
    // it.
    EXPECT_FALSE(f.link.Read(t_block_request::flash_block, 800).Ok());
    EXPECT_EQ(f.ftdi.lines.last(), QStringLiteral("8702=800"));
}

// A MIDI block read asks for 512 bytes and succeeds only when the data frame brings at least that
// many; a short block or a status frame is a receive failure, and no frame at all a time-out.
TEST(CommandLayer, MidiBlockReadCountsOnlyAWholeBlock)
{
    struct Case {
        int delivered;  // bytes the data frame brought, -1 for none
        bool statusOnly;
        bool ok;
        const char* line;
    } const cases[] = {
        {518, false, true, nullptr},  // whole groups may run past the block
        {512, false, true, nullptr},
        {-1, true, false, "### ERROR: Block Receive failed!"},  // a status frame, no data
        {511, false, false, "### ERROR: Block Receive failed!"},
        {-1, false, false, "### WARNING: SysEx Response Timeout!"},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.OpenMidi();
        f.midi.blockBytes = c.delivered;
        f.midi.statusOnly = c.statusOnly;
        EXPECT_EQ(f.link.Read(t_block_request::flash_block, 800).Ok(), c.ok) << c.delivered;
        // Every case sends the same single request, so the outcome depends only on what comes
        // back.
        EXPECT_EQ(f.midi.frames, QStringList{"block 800,512"});
        const QStringList expected = c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList{};
        EXPECT_EQ(f.log, expected) << c.delivered;
    }
}

// ClearLog both signals the log's listeners and empties the two last-reply fields, so no later
// read sees a reply from before the clear.
TEST(CommandLayer, ClearLogForgetsTheLastReplies)
{
    LinkFixture f;
    bool cleared = false;
    QObject::connect(&f.ctx.log, &LinkLog::cleared, [&] { cleared = true; });
    f.ctx.state.lastReplyLine = QStringLiteral("1");
    f.ctx.state.SetLastReplyText(QStringLiteral("2"));
    f.link.ClearLog();
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(f.ctx.state.lastReplyLine.isEmpty());
    EXPECT_TRUE(f.ctx.state.LastReplyText().isEmpty());
}

}  // namespace
}  // namespace kj65
