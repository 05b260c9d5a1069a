// The command rules of the link: what is sent, how replies are judged, what is logged.

#include "fake_transports_fixture.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

using test::LinkFixture;

TEST(CommandLayer, WithNoTransportOpenEveryExchangeDoesNothing)
{
    LinkFixture f;
    f.ctx.state.DebugMessages = true;
    QString reply = QStringLiteral("stale");
    EXPECT_EQ(f.link.Kind(), LinkKind::None);
    EXPECT_FALSE(f.link.QueryParam(254, 100, reply));
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_FALSE(f.link.SetParam(1000, 5, 100, reply));
    EXPECT_FALSE(f.link.SendCommand(QStringLiteral("WEN=1"), 100, reply));
    f.link.SendLine(QStringLiteral("WEN=1"));
    f.link.SendParamBlock(1000, 16);
    f.link.RequestParamBlock(1000, 16);
    EXPECT_FALSE(f.link.VerifyLink(3));
    EXPECT_FALSE(f.link.ReadFlashBlock(800));
    EXPECT_FALSE(f.link.ReadCcPages(2));
    EXPECT_TRUE(f.ftdi.sentLines.isEmpty());
    EXPECT_TRUE(f.midi.frames.isEmpty());
    EXPECT_TRUE(f.log.isEmpty());
}

TEST(CommandLayer, CommentsAndEmptyLinesAreNeverSent)
{
    LinkFixture f;
    f.OpenFtdi();
    QString reply;
    EXPECT_TRUE(f.link.SendCommand(QStringLiteral("/ a comment"), 100, reply));
    f.link.SendLine(QStringLiteral("/ another"));
    f.link.SendLine(QString());
    EXPECT_TRUE(f.ftdi.sentLines.isEmpty());

    f.ftdi.open = false;
    f.OpenMidi();
    EXPECT_TRUE(f.link.SendCommand(QStringLiteral("/x"), 100, reply));
    f.link.SendLine(QStringLiteral("/x"));
    f.link.SendLine(QString());
    EXPECT_TRUE(f.midi.frames.isEmpty());
}

TEST(CommandLayer, FtdiSetsTheEditPageUpTo1384InBinary)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = {{"999=5", "999=5"}, {"1385=5", "1385=5"}};
    QString reply = QStringLiteral("stale");

    EXPECT_FALSE(f.link.SetParam(1000, 5, 100, reply));  // no text reply exists for a binary set
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_FALSE(f.link.SetParam(1384, 6, 100, reply));
    EXPECT_EQ(f.ftdi.binarySets, (QList<QPair<int, int>>{{1000, 5}, {1384, 6}}));

    EXPECT_TRUE(f.link.SetParam(999, 5, 100, reply));
    EXPECT_EQ(reply, QStringLiteral("999=5"));
    EXPECT_TRUE(f.link.SetParam(1385, 5, 100, reply));
    EXPECT_EQ(f.ftdi.sentLines, (QStringList{"999=5", "1385=5"}));
}

TEST(CommandLayer, SetParamErrorRule)
{
    struct Case {
        const char* reply;
        bool error;
    } const cases[] = {
        {"ERR 3", false},            // a reply that begins with "ERR" is not an error
        {"1390=ERR", true},
        {" ERR", true},
        {"ERR SD card missing", false},
        {"1390 ERR SD", false},      // anything with "SD" is a card report, not an error
        {"1390=5", false},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.OpenFtdi();
        f.ftdi.replies = {{"1390=5", QString::fromLatin1(c.reply)}};
        QString reply;
        EXPECT_EQ(f.link.SetParam(1390, 5, 100, reply), !c.error) << c.reply;
        EXPECT_EQ(f.log.contains(QStringLiteral("# ERROR on Cmd: 1390=5 -> ") + QString::fromLatin1(c.reply)), c.error)
            << c.reply;
    }
}

TEST(CommandLayer, SendCommandFailsOnlyOnErr)
{
    LinkFixture f;
    f.OpenMidi();
    f.midi.replies = {{"RCS=1", "ERR"}, {"WEN=1", "OK"}};
    QString reply;
    EXPECT_FALSE(f.link.SendCommand(QStringLiteral("RCS=1"), 100, reply));
    EXPECT_EQ(reply, QStringLiteral("ERR"));
    EXPECT_TRUE(f.link.SendCommand(QStringLiteral("WEN=1"), 100, reply));
    // A missing reply does not fail the command, but the time-out is reported.
    EXPECT_TRUE(f.link.SendCommand(QStringLiteral("RST=1"), 100, reply));
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_TRUE(f.log.contains(QStringLiteral("### WARNING: SysEx Response Timeout!")));
}

TEST(CommandLayer, MidiQueryAfterATimeoutHasNoReplyOfAnEarlierOne)
{
    LinkFixture f;
    f.OpenMidi();
    f.midi.replies = {{"254?", "5.625 KJ6"}};
    QString reply;
    EXPECT_TRUE(f.link.QueryParam(254, 100, reply));
    EXPECT_EQ(reply, QStringLiteral("5.625 KJ6"));
    EXPECT_FALSE(f.link.QueryParam(3, 100, reply));
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(f.link.Query(3, 100).outcome, Outcome::no_reply);
    EXPECT_FALSE(f.log.contains(QStringLiteral("### WARNING: SysEx Response Timeout!")));
}

TEST(CommandLayer, DebugSwitchEchoesRequestsAndReplies)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = {{"WEN=1", "OK"}, {"254?", "5.625 KJ6"}, {"1=2", "1=2"}};
    QString reply;
    f.link.SendCommand(QStringLiteral("WEN=1"), 100, reply);
    f.link.QueryParam(254, 100, reply);
    EXPECT_TRUE(f.log.isEmpty());

    f.ctx.state.DebugMessages = true;
    f.link.SendCommand(QStringLiteral("WEN=1"), 100, reply);
    f.link.QueryParam(254, 100, reply);
    f.link.SendLine(QStringLiteral("RLD=1"));
    f.link.SetParam(1, 2, 100, reply);
    EXPECT_EQ(f.log, (QStringList{"WEN=1", "<-- OK", "<-- 5.625 KJ6", "RLD=1", "<-- 1=2"}));
}

TEST(CommandLayer, BlockSendsAndRequestsWaitForTheModule)
{
    LinkFixture f;
    f.OpenMidi();
    f.link.SendParamBlock(1000, 0);
    f.link.RequestParamBlock(1200, 16);
    EXPECT_EQ(f.midi.frames, (QStringList{"group 1000,0", "request 1200,16"}));
    EXPECT_EQ(f.log.count(QStringLiteral("### WARNING: SysEx Response Timeout!")), 2);
}

TEST(CommandLayer, CcPagesAreSelectedBeforeTheyAreRead)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = {{"8704=1", "block"}};
    // Without the set loaded the read would hand out whichever set was loaded before.
    EXPECT_FALSE(f.link.ReadCcPages(0));
    EXPECT_EQ(f.ftdi.sentLines, (QStringList{"4800=1"}));
    f.ftdi.replies.insert(QStringLiteral("4800=1"), QStringLiteral("OK"));
    EXPECT_TRUE(f.link.ReadCcPages(0));
    EXPECT_EQ(f.ftdi.sentLines, (QStringList{"4800=1", "4800=1", "8704=1"}));
    EXPECT_FALSE(f.link.ReadFlashBlock(800));
    EXPECT_EQ(f.ftdi.sentLines.last(), QStringLiteral("8702=800"));
}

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
        EXPECT_EQ(f.link.ReadFlashBlock(800), c.ok) << c.delivered;
        EXPECT_EQ(f.midi.frames, QStringList{"block 800,512"});
        const QStringList expected = c.line ? QStringList{QString::fromLatin1(c.line)} : QStringList{};
        EXPECT_EQ(f.log, expected) << c.delivered;
    }
}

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
