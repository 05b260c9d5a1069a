// kj65-bench-stall: how long the user-interface thread stalls during a serial firmware upload
// against the in-process virtual module on its wire model (57600 baud, 1 ms latency). A 10 ms
// timer runs meanwhile; its worst lateness is the longest time no event was handled. Exits 1 when
// the upload fails or the longest stall misses its goal.
#include "bench_uploads.h"
#include "serial_rig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using namespace kj65;
using namespace kj65::bench;

constexpr int kTickMs = 10;
constexpr double kStallGoalMs = 50;

// The largest gap between two ticks of a 10 ms timer beyond its interval.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        clock_.start();
        last_ = 0;
        worst_ = 0;
        timer_.start();
    }
    double StopAndTakeWorstMs()
    {
        Tick();  // the stretch since the last tick counts too
        timer_.stop();
        return worst_;
    }

private:
    void Tick()
    {
        const double now = double(clock_.nsecsElapsed()) / 1e6;
        worst_ = std::max(worst_, now - last_ - kTickMs);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double worst_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const WireSettings wire{57600, 1};
    SerialRig b(wire);
    QTemporaryDir dir;
    if (!b.link.IsConnected() || !dir.isValid()) {
        std::fprintf(stderr, "no connection to the virtual module\n");
        return 1;
    }
    std::printf("wire model %d baud, %d ms latency; a %d ms timer runs during the upload\n", wire.baud,
                wire.latencyMs, kTickMs);
    StallMeter meter;
    meter.Start();
    const UploadRun r = TimeUpload(dir, kFirmware, [&](const QString& path) { return b.engine.UploadFtdi(path, kFirmware.startBlock); });
    const double worstMs = meter.StopAndTakeWorstMs();
    std::printf("  %s upload: %.1f ms\n", kFirmware.title, r.ms);
    const bool ok = Print(BudgetFigure{"longest user-interface stall", worstMs, kStallGoalMs, "ms", r.ok});
    return ok ? 0 : 1;
}
