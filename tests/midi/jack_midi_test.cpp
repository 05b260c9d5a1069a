// The MIDI link across a real MIDI stack: kj65-sim serves virtual ports on a JACK server (started
// here with the dummy driver when none runs) and the host reaches them through RtMidi, the large
// EEPROM (about 4.7 kB on the wire) and CC-page frames included.
#include "link/rtmidi_backend.h"
#include "midi_fixture.h"
#include "sim/sysex_virtual_ports.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

#ifdef KJ65_SIM_PROGRAM

// Checks the ports carrying this test's tag, nothing else.
class TaggedPorts : public LinkPrompter {
public:
    explicit TaggedPorts(QString tag) : tag_(std::move(tag)) {}
    bool ChoosePorts(PortChoice& choice) override
    {
        // Clears every check first, so the selection holds only what PreselectPorts marks for the
        // tag.
        choice.UncheckAll();
        // Counts as a choice only when PreselectPorts succeeds and at least one input and one
        // output end up checked, so a tag that matches nothing refuses rather than picking other
        // ports.
        return choice.PreselectPorts(tag_) && choice.LastCheckedInput() >= 0 && choice.LastCheckedOutput() >= 0;
    }

private:
    QString tag_;
};

bool JackRuns()
{
    // Set in this process's environment and left there, so the RtMidiBackend built later in SetUp
    // also asks for JACK.
    qputenv("KJ65_MIDI_API", "jack");
    return ChooseRtMidiApi(kHostClientName).api == RtMidi::UNIX_JACK;
}

class JackMidiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!JackRuns()) {
            const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
            if (jackd.isEmpty())
                GTEST_SKIP() << "no JACK server runs and jackd is not installed";
            // The command CI uses too: no sound hardware, no realtime rights needed.
            jack_.start(jackd, {"--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"});
            // Polls JackRuns for up to kGenerousWaitMs, running Pump(100) between checks.
            WaitUntil([] { return JackRuns(); }, kGenerousWaitMs, [] { Pump(100); });
            // Checked again because WaitUntil's result is not used; jackd's stderr goes into the
            // skip message.
            if (!JackRuns())
                GTEST_SKIP() << "no JACK server runs and jackd could not start one: "
                             << jack_.readAllStandardError().toStdString();
        }
        // Built from the process id, so each test process looks only for its own kj65-sim's ports.
        const QString tag = QStringLiteral("test%1").arg(QCoreApplication::applicationPid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KJ65_MIDI_API"), QStringLiteral("jack"));
        // The sim gets the system environment plus the JACK API and the tag, so its virtual ports
        // carry the tag TaggedPorts looks for.
        env.insert(QLatin1String(SysExVirtualPorts::kTagVariable), tag);
        sim_.setProcessEnvironment(env);
        sim_.start(QStringLiteral(KJ65_SIM_PROGRAM), {});
        ASSERT_TRUE(sim_.waitForStarted(kGenerousWaitMs));
        QByteArray err;
        // Reads the sim's stderr in 100 ms slices until it mentions "MIDI ports"; this wait's
        // outcome is not checked, so a sim that never says so shows up as a failed Connect below.
        WaitUntil([&] { return err.contains("MIDI ports"); }, kGenerousWaitMs, [&] {
            sim_.waitForReadyRead(100);
            err += sim_.readAllStandardError();
        });

        backend_ = std::make_unique<RtMidiBackend>();
        midi_ = std::make_unique<MidiSysExTransport>(ctx, *backend_);
        prompter_ = std::make_unique<TaggedPorts>(tag);
        link.SetPrompter(prompter_.get());
        // Only the MIDI transport is given; the first slot stays null.
        link.SetTransports(nullptr, midi_.get());
        link.Connect(false);
        // On failure, prints the input ports the backend sees and everything logged so far.
        ASSERT_TRUE(link.IsConnected()) << "inputs: " << midi_->MidiInputPorts().join(", ").toStdString()
                                        << "\n" << log.Lines().join('\n').toStdString();
    }

    void TearDown() override
    {
        // Closes the host side while the sim and the server still run; the sim is then stopped
        // before the server it is a client of.
        link.CloseAll();
        if (sim_.state() != QProcess::NotRunning) {
            sim_.terminate();
            sim_.waitForFinished(3000);
        }
        // NotRunning when a server was already running before SetUp, so such a server is never
        // terminated.
        if (jack_.state() != QProcess::NotRunning) {
            jack_.terminate();
            jack_.waitForFinished(3000);
        }
    }

    QProcess jack_;
    QProcess sim_;
    // Declaration order matters: ctx comes before log and link, which refer to it, and link is
    // destroyed first, before the prompter, transport and backend it points to.
    LinkContext ctx;
    LogRecorder log{ctx.log};
    std::unique_ptr<RtMidiBackend> backend_;
    std::unique_ptr<MidiSysExTransport> midi_;
    std::unique_ptr<TaggedPorts> prompter_;
    Link link{ctx};
    VirtualModule reference;  // a factory-fresh module: what kj65-sim holds before the test changes it
};

TEST_F(JackMidiTest, ExchangesAndBlockReadsCrossJack)
{
    ASSERT_TRUE(link.ReadBoardInfo());
    EXPECT_EQ(link.BoardInfo.UserName, QStringLiteral("Virtual Organist"));
    EXPECT_EQ(link.BoardInfo.ScanVersionStr, QStringLiteral("53.07"));

    EXPECT_TRUE(link.Set(1010, 300, 200));
    const LinkResult query = link.Query(1010, 200);
    EXPECT_TRUE(query);
    EXPECT_EQ(query.reply, QStringLiteral("300"));
    // Keeps reference in step with the sim, so later block comparisons expect the changed value.
    reference.SetValue(1010, 300);

    for (int i = 0; i < 32; ++i)
        ctx.mirror.Set(1100 + i, quint8(i + 40));
    link.SendValues(1100, 32);
    ctx.mirror.Clear();
    link.RequestValues(1100, 32);
    // Waits on 1131, the last of the group (1100 + 31), whose value is 31 + 40 = 71.
    WaitUntil([&] { return ctx.mirror.Get(1131) == 31 + 40; });
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(ctx.mirror.Get(1100 + i), i + 40) << i;
        reference.SetValue(1100 + i, i + 40);
    }

    ASSERT_TRUE(link.Read(t_block_request::flash_block, VirtualModule::kFirstPresetBlock).Ok());
    // reference carries the values set above, so the expected block matches the sim's changed
    // state.
    EXPECT_EQ(ctx.data.Read(0, 512), reference.BlockBytes(ModuleBlock::flash_block, VirtualModule::kFirstPresetBlock));
    ASSERT_TRUE(link.Read(t_block_request::edit_pages).Ok());
    EXPECT_EQ(ctx.data.Read(0, 512), reference.EditPage());
    EXPECT_FALSE(log.Lines().contains(QStringLiteral("### WARNING: SysEx Response Timeout!")));
}

TEST_F(JackMidiTest, LargeFramesCrossJackWhole)
{
    ASSERT_TRUE(link.Read(t_block_request::eeprom).Ok());
    EXPECT_EQ(ctx.data.Read(0, VirtualModule::kEepromSize), reference.Eeprom());
    ASSERT_TRUE(link.ReadCcSet(9).Ok());
    EXPECT_EQ(ctx.data.Read(0, VirtualModule::kCcSetSize), reference.CcSet(9));
    ASSERT_TRUE(link.Read(t_block_request::eeprom).Ok());  // a second large frame right after the first
    EXPECT_EQ(ctx.data.Read(0, VirtualModule::kEepromSize), reference.Eeprom());
    const QStringList lines = log.Lines();
    EXPECT_FALSE(lines.contains(QStringLiteral("### WARNING: SysEx Response Timeout!")));
    // Any log line with "short" marks a truncated data block, so none may appear after large
    // frames.
    EXPECT_TRUE(lines.filter(QStringLiteral("short")).isEmpty()) << lines.join('\n').toStdString();
}

#else
// Without the sim program both tests are still listed and reported as skipped.
TEST(JackMidiTest, LargeFramesCrossJackWhole) { GTEST_SKIP() << "kj65-sim is not built on this platform"; }
TEST(JackMidiTest, ExchangesAndBlockReadsCrossJack) { GTEST_SKIP() << "kj65-sim is not built on this platform"; }
#endif

}  // namespace
