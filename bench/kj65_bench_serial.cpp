// kj65-bench-serial: how fast the serial link runs against the in-process virtual module.
// With the wire model at 57600 baud and 1 ms latency it times an EEPROM read, 1000 queries and
// uploads of an EEPROM and a firmware file (and with --full the FPGA image, about three minutes),
// each as actual / line-rate ideal and actual / physical line rate, with the CPU the host used
// meanwhile; without it, the time and CPU per exchange, an EEPROM read and the CPU time of an
// FPGA upload against their budgets. Exits 1 when a figure misses its goal.
#include "link/ftdi_wire.h"
#include "bench_uploads.h"
#include "serial_rig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace kj65;
using namespace kj65::bench;

constexpr int kQueries = 1000;
constexpr int kFreeRunExchanges = 20000;
constexpr ParamNumber kQueried = 1080;

// The least time the protocol needs on this wire for a file of size bytes, per 4096-byte block:
// "RCB=1" and the module's ACK after the 20 ms the host waits, the block frame (4 bytes and the
// data) stopping for an ACK after the first byte of every 128, the closing prompt, then
// "WFB=<n>" and its reply. Every byte at line rate, one round trip per wait.
double SerialUploadIdealMs(const WireSettings& wire, int size, int startBlock)
{
    const double byteMs = wire.ByteTimeUs() / 1000.0;
    const double roundTripMs = 2.0 * wire.latencyMs;
    const int blocks = (size + 4095) / 4096;
    double ms = 0;
    for (int b = 0; b < blocks; ++b) {
        const int storeLine = int(QByteArray::number(startBlock + b).size()) + 5;  // "WFB=<n>" CR
        const int acks = 4096 / wire::kAckInterval;
        const double hostBytes = 6 + 4 + 4096 + storeLine;
        const double moduleBytes = 1 + acks + 1 + 5;  // ACK, group ACKs, ">", "OK" CR LF ">"
        ms += (hostBytes + moduleBytes) * byteMs + (1 + acks + 1 + 1) * roundTripMs + 20;
    }
    return ms;
}

UploadRun Upload(SerialRig& b, const QTemporaryDir& dir, const UploadCase& c)
{
    return TimeUpload(dir, c, [&](const QString& path) { return b.engine.UploadFtdi(path, c.startBlock); });
}

// Bytes per millisecond at the wire's line rate.
double LineRateMs(const WireSettings& wire, double bytes) { return bytes * wire.ByteTimeUs() / 1000.0; }

constexpr double kIdealGoal = 1.10;     // every timed exchange, at most 10 % above its ideal
constexpr double kWaitCpuBudget = 5.0;  // % of one core while the host waits for the module

bool WireModelUploads(const WireSettings& wire, bool full)
{
    SerialRig b(wire);
    QTemporaryDir dir;
    if (!b.link.IsConnected() || !dir.isValid())
        return false;
    QList<UploadCase> cases{kEeprom, kFirmware};
    if (full)
        cases << kFpga;
    bool ok = true;
    for (const UploadCase& c : cases) {
        const UploadRun r = Upload(b, dir, c);
        ok = Print(WireFigure{c.title, r.ms, SerialUploadIdealMs(wire, c.size, c.startBlock),
                              LineRateMs(wire, c.size), kIdealGoal, r.ok}) && ok;
        ok = Print(BudgetFigure{"  CPU while waiting", 100.0 * r.cpuSeconds / (r.ms / 1000.0), kWaitCpuBudget, "%", r.ok}) &&
             ok;
    }
    if (!full)
        std::printf("  (--full adds the FPGA image, about three minutes)\n");
    return ok;
}

bool FreeRunFpgaUpload()
{
    SerialRig b(WireSettings{});
    QTemporaryDir dir;
    if (!b.link.IsConnected() || !dir.isValid())
        return false;
    const UploadRun r = Upload(b, dir, kFpga);
    return Print(BudgetFigure{"FPGA image upload, CPU", r.cpuSeconds, 3.0, "s", r.ok});
}

int WireModelRun(bool full)
{
    const WireSettings wire{57600, 1};
    SerialRig b(wire);
    if (!b.link.IsConnected()) {
        (void)std::fprintf(stderr, "no connection to the virtual module\n");
        return 1;
    }
    const double bytesPerSecond = wire.baud / 10.0;
    const double roundTripMs = 2.0 * wire.latencyMs;

    QElapsedTimer t;
    t.start();
    const bool read = b.link.Read(t_block_request::eeprom).Ok();
    const double eepromMs = t.nsecsElapsed() / 1e6;
    const int acks = VirtualModule::kEepromSize / 128;
    const double eepromIdealMs = VirtualModule::kEepromSize / bytesPerSecond * 1000 + acks * roundTripMs;

    const int lineBytes = int(QString::number(kQueried).size()) + 2;  // "<n>?" and CR
    const int replyBytes = int(QByteArray::number(b.module.Value(kQueried)).size()) + 3;  // CR LF ">"
    t.restart();
    int answered = 0;
    for (int i = 0; i < kQueries; ++i)
        answered += b.link.Query(kQueried, 200).Ok() ? 1 : 0;
    const double queriesMs = t.nsecsElapsed() / 1e6;
    const double queryBytes = kQueries * double(lineBytes + replyBytes);
    const double queriesIdealMs = queryBytes / bytesPerSecond * 1000 + kQueries * roundTripMs;

    std::printf("wire model %d baud, %d ms latency\n", wire.baud, wire.latencyMs);
    bool ok = Print(WireFigure{"EEPROM read (4096 bytes, 32 ACKs)", eepromMs, eepromIdealMs,
                               LineRateMs(wire, VirtualModule::kEepromSize), kIdealGoal, read});
    ok = Print(WireFigure{"1000 queries", queriesMs, queriesIdealMs, LineRateMs(wire, queryBytes), kIdealGoal,
                          answered == kQueries}) && ok;
    ok = WireModelUploads(wire, full) && ok;
    return ok ? 0 : 1;
}

int FreeRun()
{
    SerialRig b(WireSettings{});
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuSeconds();
    int answered = 0;
    for (int i = 0; i < kFreeRunExchanges; ++i)
        answered += b.link.Query(kQueried, 200).Ok() ? 1 : 0;
    const double seconds = t.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    t.restart();
    const bool read = b.link.Read(t_block_request::eeprom).Ok();
    const double eepromMs = t.nsecsElapsed() / 1e6;
    std::printf("no wire model (memory speed)\n");
    const bool all = answered == kFreeRunExchanges;
    bool ok = Print(BudgetFigure{"query exchange, time", seconds / kFreeRunExchanges * 1e6, 100, "us", all});
    ok = Print(BudgetFigure{"query exchange, CPU", cpu / kFreeRunExchanges * 1e6, 50, "us", all}) && ok;
    ok = Print(BudgetFigure{"EEPROM read", eepromMs, 50, "ms", read}) && ok;
    ok = FreeRunFpgaUpload() && ok;
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool full = QCoreApplication::arguments().contains(QStringLiteral("--full"));
    const int a = WireModelRun(full);
    const int b = FreeRun();
    return a | b;
}
