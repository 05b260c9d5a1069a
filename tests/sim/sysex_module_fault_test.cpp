// The virtual module's SysEx side under the faults that strike at a point of the conversation or
// act over time: the frames it sends, not what a host makes of them.
#include "link/sysex_codec.h"
#include "sim/sysex_inprocess.h"
#include "sim/sysex_module.h"
#include "test_waits.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace kj65 {
namespace {

using namespace sysex;

// Frames the module sends, from whichever thread it sends them.
class FrameLog {
public:
    void Add(const QByteArray& frame)
    {
        QMutexLocker lock(&mutex_);
        frames_.append(frame);
    }
    QList<QByteArray> Take()
    {
        QMutexLocker lock(&mutex_);
        return std::exchange(frames_, {});
    }
    // Waits (generously) until count frames came; returns them all.
    QList<QByteArray> WaitFor(int count)
    {
        QDeadlineTimer deadline(test::kGenerousWaitMs);
        for (;;) {
            {
                QMutexLocker lock(&mutex_);
                if (frames_.size() >= count || deadline.hasExpired())
                    return std::exchange(frames_, {});
            }
            QThread::msleep(2);
        }
    }

private:
    QMutex mutex_;
    QList<QByteArray> frames_;
};

class SysExModuleFaultTest : public ::testing::Test {
protected:
    SysExModuleFaultTest()
    {
        sysex.SetHostSink([this](const QByteArray& frame) { log.Add(frame); });
    }
    // What the module sends in answer to one frame (all of it is sent before the call returns).
    QList<QByteArray> Answer(const QByteArray& frame)
    {
        sysex.MidiFromHost(frame);
        return log.Take();
    }

    FrameLog log;  // before the module: the chatter may write to it until the module is gone
    VirtualModule module;
    SysExModule sysex{module};
};

const QByteArray kFirmware = ParamTextFrame("5.625 KJ6.5 firmware");

TEST_F(SysExModuleFaultTest, ChattySendsValueEventsOnItsOwnAndStillAnswers)
{
    sysex.SetFault(ModuleFault::chatty);
    const QByteArray chatter = ValueEventFrame(SysExModule::kChatterParam, module.Value(SysExModule::kChatterParam));
    const QList<QByteArray> unasked = log.WaitFor(3);
    ASSERT_GE(unasked.size(), 3);
    for (const QByteArray& frame : unasked)
        EXPECT_EQ(frame, chatter);

    sysex.MidiFromHost(CommandStringFrame("254?"));
    const QList<QByteArray> frames = log.WaitFor(2);
    EXPECT_TRUE(frames.contains(kFirmware));
    for (const QByteArray& frame : frames)
        EXPECT_TRUE(frame == kFirmware || frame == chatter);

    sysex.SetFault(ModuleFault::none);  // the chatter sends under the module's lock: none after this
    log.Take();
    QThread::msleep(4 * kChatterEveryMs);
    EXPECT_TRUE(log.Take().isEmpty());
}

TEST_F(SysExModuleFaultTest, ChatterStopsWithTheInProcessPair)
{
    // Destroyed while chattering: the sanitizers see any frame sent to a pair that is gone.
    VirtualModule other;
    auto pair = std::make_unique<InProcessMidiModule>(other);
    FrameLog received;
    ASSERT_TRUE(pair->Backend().OpenInput(0, [&received](const unsigned char* bytes, std::size_t size) { received.Add(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size))); }));
    pair->SysEx().SetFault(ModuleFault::chatty);
    EXPECT_GE(received.WaitFor(2).size(), 2);
    pair->Backend().CloseInput(0);
    pair.reset();
}

TEST_F(SysExModuleFaultTest, UnplugStopsAnsweringAndCallsTheHookOnce)
{
    int unplugs = 0;
    sysex.SetOnUnplug([&unplugs] { ++unplugs; });
    const QByteArray strikes[] = {
        BlockRequestFrame(RequestFlashBlock, 5, 4096), BlockRequestFrame(RequestEeprom, 0, 4096),
        BlockRequestFrame(RequestEditPages, 0, 512),   BlockRequestFrame(RequestCcPages, 1, 3072),
        CommandStringFrame("8703=0"),                  SetValueFrame(1300, 5),
        RequestGroupFrame(1000, 10),
    };
    for (const QByteArray& request : strikes) {
        sysex.SetFault(ModuleFault::unplug);
        EXPECT_EQ(Answer(CommandStringFrame("254?")), QList<QByteArray>{kFirmware});
        EXPECT_EQ(Answer(request), QList<QByteArray>{}) << request.toHex().toStdString();
        EXPECT_TRUE(sysex.Unplugged());
        EXPECT_EQ(Answer(CommandStringFrame("254?")), QList<QByteArray>{});
        EXPECT_EQ(unplugs, 1);

        sysex.Replug();
        sysex.SetFault(ModuleFault::none);
        EXPECT_FALSE(sysex.Unplugged());
        EXPECT_EQ(Answer(CommandStringFrame("254?")), QList<QByteArray>{kFirmware});
        unplugs = 0;
    }
    EXPECT_FALSE(sysex.Disconnected());
}

TEST_F(SysExModuleFaultTest, SilentAfterConnectAnswersTheConnectAndBoardInfoThenNothing)
{
    sysex.SetFault(ModuleFault::silent_after_connect);
    EXPECT_EQ(Answer(CommandStringFrame("9995=1")).size(), 1);
    EXPECT_EQ(Answer(CommandStringFrame("254?")), QList<QByteArray>{kFirmware});
    for (ParamNumber n : {1511, 3, 242, 1496, 1510, 8204, 8500, 8501, 8529, 9800, 9940, 9941, 9990, 254, 1511})
        EXPECT_EQ(Answer(RequestParamTextFrame(n)).size(), 1) << n;

    EXPECT_EQ(Answer(BlockRequestFrame(RequestEditPages, 0, 512)), QList<QByteArray>{});
    EXPECT_EQ(Answer(CommandStringFrame("254?")), QList<QByteArray>{});

    sysex.SetFault(ModuleFault::silent_after_connect);  // a new run
    EXPECT_EQ(Answer(RequestParamTextFrame(254)), QList<QByteArray>{kFirmware});
    EXPECT_EQ(Answer(RequestParamTextFrame(1081)), QList<QByteArray>{});
    EXPECT_EQ(Answer(RequestParamTextFrame(254)), QList<QByteArray>{});
}

TEST_F(SysExModuleFaultTest, LateBlockArrivesAfterTheDelayAndLaterFramesFollowIt)
{
    VirtualModule other;
    InProcessMidiModule pair(other);
    FrameLog received;
    // When the first answer arrived, counted from just before the requests were sent: a lower
    // bound that a busy machine can only make larger.
    QElapsedTimer sent;
    std::atomic<qint64> firstAnswerMs{-1};
    ASSERT_TRUE(pair.Backend().OpenInput(0, [&](const unsigned char* bytes, std::size_t size) {
        qint64 none = -1;
        firstAnswerMs.compare_exchange_strong(none, sent.elapsed());
        received.Add(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    }));
    ASSERT_TRUE(pair.Backend().OpenOutput(0));
    pair.SysEx().SetFault(ModuleFault::late);
    pair.SysEx().SetLateMs(400);
    const QByteArray page = DataFrame(EditPagesData, other.EditPage());

    sent.start();
    pair.Backend().Send(0, BlockRequestFrame(RequestEditPages, 0, 512));
    pair.Backend().Send(0, CommandStringFrame("254?"));
    EXPECT_EQ(received.WaitFor(2), (QList<QByteArray>{page, kFirmware}));
    EXPECT_GE(firstAnswerMs.load(), 400);

    pair.Backend().Send(0, BlockRequestFrame(RequestEditPages, 0, 512));  // on time again
    EXPECT_EQ(received.WaitFor(1), QList<QByteArray>{page});
    pair.Backend().CloseInput(0);
}

// As a module on USB: its ports vanish while it restarts and come back, under the same names,
// once it has booted; the host must open them again.
TEST(SysExModuleRestart, PortsReenumerateWhileTheModuleRestarts)
{
    VirtualModule module;
    module.SetBootMs(200);
    InProcessMidiModule pair(module, QStringLiteral("A"));
    pair.SetReenumerateOnRestart(true);
    MidiBackend& ports = pair.Backend();
    const QStringList inputs{QStringLiteral("KJ6.5 Virtual Module MIDI Out A")};
    ASSERT_EQ(ports.InputNames(), inputs);
    FrameLog received;
    const auto receive = [&received](const unsigned char* bytes, std::size_t size) {
        received.Add(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
    };
    ASSERT_TRUE(ports.OpenInput(0, receive));
    ASSERT_TRUE(ports.OpenOutput(0));

    ASSERT_TRUE(ports.Send(0, CommandStringFrame("RST=1")));
    ASSERT_TRUE(test::WaitUntil([&] { return ports.InputNames().isEmpty(); }));
    EXPECT_TRUE(ports.OutputNames().isEmpty());
    EXPECT_FALSE(ports.Send(0, CommandStringFrame("254?")));  // the handles went with the ports
    EXPECT_FALSE(ports.OpenOutput(0));

    ASSERT_TRUE(test::WaitUntil([&] { return ports.InputNames() == inputs; }));
    ASSERT_TRUE(ports.OpenInput(0, receive));
    ASSERT_TRUE(ports.OpenOutput(0));
    received.Take();
    ASSERT_TRUE(ports.Send(0, CommandStringFrame("254?")));
    EXPECT_EQ(received.WaitFor(1), QList<QByteArray>{kFirmware});
    EXPECT_EQ(module.Restarts(), 1);
    ports.CloseInput(0);
}

TEST(ModuleFaultNames, EveryFaultGoesByItsName)
{
    for (const QString& name : FaultNames()) {
        const std::optional<ModuleFault> fault = FaultFromName(name);
        ASSERT_TRUE(fault) << name.toStdString();
        EXPECT_EQ(FaultName(*fault), name);
    }
    EXPECT_EQ(FaultFromName(QStringLiteral("silent-after-connect")), ModuleFault::silent_after_connect);
    EXPECT_FALSE(FaultFromName(QStringLiteral("silent_after_connect")));
}

}  // namespace
}  // namespace kj65
