// The serial transport through the operating system's path: kj65-sim on a pseudo-terminal,
// opened with QSerialPort as an extra serial device.
#include "link/qserial_pipe.h"
#include "serial_link_fixture.h"
#include "test_waits.h"

#include <QProcess>

namespace kj65::test {
namespace {

class PtyLinkTest : public ::testing::Test {
protected:
    PtyLinkTest()
    {
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
    }
    ~PtyLinkTest() override
    {
        link.CloseAll();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            sim.waitForFinished(3000);
        }
    }

    // Starts kj65-sim with args and connects to its device; false when either fails. Without
    // MIDI ports: a busy or missing MIDI system must not hold up the serial side.
    bool StartAndConnect(const QStringList& args)
    {
        sim.start(QStringLiteral(KJ65_SIM_PROGRAM), args + QStringList{QStringLiteral("--no-midi")});
        if (!sim.waitForStarted(kGenerousWaitMs) || !sim.waitForReadyRead(kGenerousWaitMs))
            return false;
        const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
        qputenv(SystemSerialSource::kExtraPortsVariable, path.toLocal8Bit());
        link.SetTransports(&ftdi, nullptr);
        link.Choice().useFtdi = true;
        link.Connect(true);
        return link.IsConnected();
    }

    QProcess sim;
    LinkContext ctx;
    SystemSerialSource system;
    int hostAcks = 0;
    AckCountingSource counting{system, hostAcks};
    FtdiTransport ftdi{ctx, {&counting}};
    Link link{ctx};
    QStringList log;
};

TEST_F(PtyLinkTest, ExchangesEverythingThroughTheTerminal)
{
    ASSERT_TRUE(StartAndConnect({QStringLiteral("--echo")}));
    ASSERT_TRUE(link.ReadBoardInfo());
    EXPECT_EQ(link.BoardInfo.UserName, "Virtual Organist");
    EXPECT_EQ(link.BoardInfo.ScanVersionStr, "53.07");

    const LinkResult set = link.Set(1010, 64, 200);
    EXPECT_TRUE(set) << set.Describe().toStdString();  // binary, acknowledged
    EXPECT_TRUE(set.reply.isEmpty());  // no text reply
    const LinkResult query = link.Query(1010, 200);
    EXPECT_TRUE(query);
    EXPECT_EQ(query.reply, "64");  // the echo line comes first; the value line is the reply

    hostAcks = 0;
    ASSERT_TRUE(link.Read(t_block_request::eeprom).Ok());
    EXPECT_EQ(hostAcks, 32);
    EXPECT_EQ(ctx.data.Read(0, VirtualModule::kEepromSize), VirtualModule().Eeprom());

    ASSERT_TRUE(link.Command("WEN=1", 200).Ok());
    ASSERT_TRUE(link.Command("902=4", 200).Ok());  // lower voice 4 holds drawbar 1016 = 0
    ctx.mirror.Set(1016, 9);
    ctx.state.LastBlockStart = -1;
    ASSERT_TRUE(link.Command("1270=4", 200).Ok());
    WaitUntil([&] { return ctx.state.LastBlockStart.load() == 1016; }, kGenerousWaitMs, [&] { ftdi.FtdiPoll(); });
    EXPECT_EQ(ctx.state.LastBlockStart.load(), 1016);
    EXPECT_EQ(ctx.mirror.Get(1016), 0);
}

TEST_F(PtyLinkTest, StalledBlockEndsWithChecksumFailure)
{
    ASSERT_TRUE(StartAndConnect({QStringLiteral("--fault"), QStringLiteral("stall")}));
    EXPECT_FALSE(link.Read(t_block_request::eeprom).Ok());
    EXPECT_TRUE(log.contains("### ERROR: Checksum failed!"));
}

TEST_F(PtyLinkTest, DisappearingDeviceEndsTheReadAtOnce)
{
    ASSERT_TRUE(StartAndConnect({QStringLiteral("--fault"), QStringLiteral("disconnect")}));
    const QString lost = QStringLiteral("### ERROR: Serial device lost: ") + qEnvironmentVariable(SystemSerialSource::kExtraPortsVariable);
    EXPECT_FALSE(link.Read(t_block_request::flash_block, 800).Ok());
    EXPECT_EQ(log.count(lost), 1) << log.join('\n').toStdString();
    EXPECT_EQ(ftdi.FtdiState(), t_port_state::failed);
    EXPECT_FALSE(link.IsConnected());
    // The read's wait runs the event loop, so the process may already be known to have ended.
    EXPECT_TRUE(sim.state() == QProcess::NotRunning || sim.waitForFinished(3000));

    // Later exchanges fail without a second report; a module on a new terminal connects again.
    EXPECT_EQ(link.Query(254, 200).outcome, Outcome::link_closed);
    EXPECT_EQ(log.count(lost), 1);
    ASSERT_TRUE(StartAndConnect({}));
    EXPECT_TRUE(link.Query(254, 200));
}

// The port's wait runs the event loop; the link listens for the port's data by itself.
TEST_F(PtyLinkTest, TimersFireWhileAQueryWaitsForASilentModule)
{
    ASSERT_TRUE(StartAndConnect({QStringLiteral("--fault"), QStringLiteral("silent-after-connect")}));
    bool answered = true;
    EXPECT_GT(TimerTicksDuring([&] { answered = bool(link.Query(1080, 300)); }), 0);
    EXPECT_FALSE(answered);
}

TEST_F(PtyLinkTest, UnaskedValuesAreTakenWithoutAnyoneCallingThePoll)
{
    ASSERT_TRUE(StartAndConnect({}));
    ASSERT_TRUE(link.Command("WEN=1", 200).Ok());
    ASSERT_TRUE(link.Command("902=4", 200).Ok());  // lower voice 4 holds drawbar 1016 = 0
    ctx.mirror.Set(1016, 9);
    ctx.state.LastBlockStart = -1;
    ASSERT_TRUE(link.Command("1270=4", 200).Ok());  // the module reports the drawbars it changed
    EXPECT_TRUE(WaitUntil([&] { return ctx.state.LastBlockStart.load() == 1016; }));
    EXPECT_EQ(ctx.mirror.Get(1016), 0);
    EXPECT_TRUE(link.IsConnected());
}

TEST_F(PtyLinkTest, PollNoticesADeviceThatVanishedWhileIdle)
{
    ASSERT_TRUE(StartAndConnect({}));
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(3000));
    WaitUntil([&] { return !link.IsConnected(); }, kGenerousWaitMs, [&] { link.Poll(); });
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(ftdi.FtdiState(), t_port_state::failed);
    EXPECT_EQ(log.filter("### ERROR: Serial device lost: ").size(), 1) << log.join('\n').toStdString();
}

}  // namespace
}  // namespace kj65::test
