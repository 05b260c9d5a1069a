// kj65-bench-serial: how fast the serial link runs against the in-process virtual module.
// With the wire model at 57600 baud and 1 ms latency it times an EEPROM read and 1000 queries
// beside the line-rate ideal; without it, exchanges per second and CPU time per exchange.
#include "link/ftdi_transport.h"
#include "link/link.h"
#include "sim/module_pipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

namespace {

using namespace kj65;

// Count of timed queries on the wire model; the ideal time below is computed for exactly this
// many.
constexpr int kQueries = 1000;
constexpr int kFreeRunExchanges = 20000;
constexpr ParamNumber kQueried = 1080;

// Members are built in declaration order, and each refers only to earlier ones: serial wraps
// module, source wraps serial, ftdi reads from source, and link uses ctx. Reordering the
// declarations would hand a constructor an unbuilt member.
struct Bench {
    explicit Bench(const WireSettings& wire) : source(serial, wire), ftdi(ctx, {&source}), link(ctx)
    {
        // Only a serial transport is given, and no MIDI one. useFtdi is set before Connect so the
        // connection goes over ftdi.
        link.SetTransports(&ftdi, nullptr);
        link.Choice().useFtdi = true;
        link.Connect(true);
    }
    LinkContext ctx;
    VirtualModule module;
    SerialModule serial{module};
    ModuleSerialSource source;
    FtdiTransport ftdi;
    Link link;
};

// CPU time of the whole process, in seconds; it includes any threads the link or the module run.
double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

int WireModelRun()
{
    const WireSettings wire{57600, 1};
    Bench b(wire);
    if (!b.link.IsConnected()) {
        std::fprintf(stderr, "no connection to the virtual module\n");
        return 1;
    }
    // Ten bits per byte on the line (start, eight data, stop): 57600 baud gives 5760 bytes per
    // second.
    const double bytesPerSecond = wire.baud / 10.0;
    const double roundTripMs = 2.0 * wire.latencyMs;

    QElapsedTimer t;
    t.start();
    const bool ok = b.link.ReadEeprom();
    const double eepromMs = t.nsecsElapsed() / 1e6;
    // One ACK per 128 bytes. For the 4096 bytes the report names, that is 32 ACKs, and the ideal
    // is 4096 / 5760 s ≈ 711.1 ms plus 32 × 2 ms, about 775.1 ms.
    const int acks = VirtualModule::kEepromSize / 128;
    const double eepromIdealMs = VirtualModule::kEepromSize / bytesPerSecond * 1000 + acks * roundTripMs;

    QString reply;
    // For parameter 1080 this is 4 digits plus 2, so 6 bytes.
    const int lineBytes = int(QString::number(kQueried).size()) + 2;  // "<n>?" and CR
    const int replyBytes = int(QByteArray::number(b.module.Value(kQueried)).size()) + 3;  // CR LF ">"
    t.restart();
    int answered = 0;
    for (int i = 0; i < kQueries; ++i)
        answered += b.link.QueryParam(kQueried, 200, reply) ? 1 : 0;
    const double queriesMs = t.nsecsElapsed() / 1e6;
    // Each query is charged its request and reply bytes at line rate plus one round trip of 2 ms.
    const double queriesIdealMs = kQueries * ((lineBytes + replyBytes) / bytesPerSecond * 1000 + roundTripMs);

    std::printf("wire model %d baud, %d ms latency\n", wire.baud, wire.latencyMs);
    // The percentage is ideal over measured, so 100% means the link runs at line rate and lower
    // numbers mean it is slower.
    std::printf("  EEPROM read (4096 bytes, %d ACKs): %8.1f ms   ideal %8.1f ms   %5.1f%% of ideal  %s\n", acks,
                eepromMs, eepromIdealMs, 100.0 * eepromIdealMs / eepromMs, ok ? "ok" : "FAILED");
    std::printf("  %d queries:                     %8.1f ms   ideal %8.1f ms   %5.1f%% of ideal  %d answered\n",
                kQueries, queriesMs, queriesIdealMs, 100.0 * queriesIdealMs / queriesMs, answered);
    return ok && answered == kQueries ? 0 : 1;
}

// No wire model, so the bytes pass at memory speed. Wall time gives exchanges per second, and
// process CPU time is split over the exchanges.
int FreeRun()
{
    Bench b(WireSettings{});
    QString reply;
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuSeconds();
    int answered = 0;
    for (int i = 0; i < kFreeRunExchanges; ++i)
        answered += b.link.QueryParam(kQueried, 200, reply) ? 1 : 0;
    const double seconds = t.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    t.restart();
    const bool ok = b.link.ReadEeprom();
    const double eepromMs = t.nsecsElapsed() / 1e6;
    std::printf("no wire model\n");
    std::printf("  %d queries: %.0f exchanges/s, %.2f us CPU per exchange\n", kFreeRunExchanges,
                kFreeRunExchanges / seconds, cpu / kFreeRunExchanges * 1e6);
    std::printf("  EEPROM read: %.2f ms %s\n", eepromMs, ok ? "ok" : "FAILED");
    return ok && answered == kFreeRunExchanges ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int a = WireModelRun();
    const int b = FreeRun();
    // The exit code is 1 if either run failed, else 0.
    return a | b;
}
