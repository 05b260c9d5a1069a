// Waits run the event loop and wake on what they wait for.

#include "link/event_wait.h"
#include "link/link_log.h"
#include "link/param_mirror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace kj65 {
namespace {

TEST(PumpDelay, RunsTimersWhileItWaits)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    bool halfWay = false;
    QTimer::singleShot(50, [&] { halfWay = true; });
    QElapsedTimer waited;
    waited.start();
    PumpDelay(100);
    EXPECT_GE(waited.elapsed(), 100);
    EXPECT_TRUE(halfWay);  // it waited past a timer due before its end
    EXPECT_GE(ticks, 1);   // how often a busy machine let the 5 ms timer run is not its business
}

TEST(ResponseFlag, WakesWhenAnotherThreadRaisesIt)
{
    ResponseFlag flag;
    std::unique_ptr<QThread> raiser(QThread::create([&] {
        QThread::msleep(20);
        flag.Raise();
    }));
    raiser->start();
    EXPECT_TRUE(flag.Wait(10000));
    raiser->wait();
}

TEST(ResponseFlag, TimesOutAndStaysSetUntilCleared)
{
    ResponseFlag flag;
    EXPECT_FALSE(flag.Wait(20));
    flag.Raise();
    EXPECT_TRUE(flag.Wait(20));
    EXPECT_TRUE(flag.Wait(20));
    flag.Clear();
    EXPECT_FALSE(flag.Wait(0));
}

TEST(LinkLog, LinesFromAnotherThreadArriveInOrder)
{
    LinkLog log;
    QStringList seen;
    QObject::connect(&log, &LinkLog::linesAppended, [&](const QStringList& l) { seen += l; });
    log.LogLine(QStringLiteral("first"));
    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (int i = 0; i < 1000; ++i)
            log.LogLine(QString::number(i));
    }));
    writer->start();
    writer->wait();
    EXPECT_EQ(seen, QStringList{"first"});  // nothing is delivered on the writer's thread
    log.LogLine(QStringLiteral("last"));
    ASSERT_EQ(seen.size(), 1002);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(seen[i + 1], QString::number(i));
    EXPECT_EQ(seen.last(), QStringLiteral("last"));
}

TEST(ParamMirror, HookRunsOnTheOwnersThreadForValuesFromAnotherThread)
{
    ParamMirror mirror;
    QList<QPair<int, int>> hooked;
    QThread* hookThread = nullptr;
    mirror.SetValueReceivedHook([&](ParamNumber p, int v) {
        hooked.append({p, v});
        hookThread = QThread::currentThread();
    });
    std::unique_ptr<QThread> input(QThread::create([&] {
        EXPECT_TRUE(mirror.StoreReceived(1200, 300, false));
        EXPECT_FALSE(mirror.StoreReceived(16383, 1, false));  // beyond the mirror: dropped
    }));
    input->start();
    input->wait();
    EXPECT_EQ(mirror.Get(1200), 300 & 0xFF);
    EXPECT_EQ(mirror.GetInt(1200), 0);  // only the serial path carries the full width
    EXPECT_TRUE(hooked.isEmpty());
    QCoreApplication::processEvents();  // the posted calls
    EXPECT_EQ(hooked, (QList<QPair<int, int>>{{1200, 300}}));
    EXPECT_EQ(hookThread, QThread::currentThread());

    mirror.StoreReceived(1511, 165, true);
    EXPECT_EQ(mirror.GetInt(1511), 165);
    EXPECT_EQ(mirror.Get(-1), 0);
    EXPECT_EQ(mirror.SourceValue(1511), 165);
    mirror.SetValueSourceHook([](ParamNumber p) { return p - 1000; });
    EXPECT_EQ(mirror.SourceValue(1511), 511);
}

// Values from the input thread are posted whether or not a hook is set then: the hook is read
// on the owner's thread only, where the windows set it.
TEST(ParamMirror, HookSetAfterAValueArrivedStillSeesIt)
{
    ParamMirror mirror;
    std::unique_ptr<QThread> input(QThread::create([&] { mirror.StoreReceived(1300, 9, false); }));
    input->start();
    input->wait();
    QList<int> hooked;
    mirror.SetValueReceivedHook([&](ParamNumber p, int) { hooked.append(p); });
    QCoreApplication::processEvents();  // the posted call
    EXPECT_EQ(hooked, QList<int>{1300});
}

}  // namespace
}  // namespace kj65
