// kj65-bench-midi: how fast the MIDI link runs against the in-process virtual module, without a
// wire model and with a MIDI cable's (31250 baud, 1 ms latency): queries, the EEPROM read and the
// CPU the host uses while it waits on a silent module. Then uploads: over the cable an EEPROM
// file (with --full also the firmware, about 80 s) and the CPU used while waiting for the
// module's answers; at memory speed the CPU time of an FPGA image upload. Times on the cable
// print as actual / line-rate ideal and actual / physical line rate, the others against their
// budgets. Exits 1 when a figure misses its goal.
#include "link/link.h"
#include "link/midi_sysex_transport.h"
#include "link/sysex_codec.h"
#include "sim/sysex_inprocess.h"
#include "update/update_services.h"
#include "update/upload_engine.h"
#include "bench_uploads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace kj65;
using namespace kj65::bench;

constexpr ParamNumber kQueried = 1080;
constexpr int kExchangeSeconds = 2;
constexpr int kEepromReads = 3;
constexpr int kSilentWaitMs = 3000;

struct Bench {
    explicit Bench(const WireSettings& wire)
    {
        pair.SysEx().SetWire(wire);
        link.SetTransports(nullptr, &midi);
        link.Connect(true);
    }
    VirtualModule module;
    InProcessMidiModule pair{module};
    LinkContext ctx;
    MidiSysExTransport midi{ctx, pair.Backend()};
    Link link{ctx};
    UpdateServices services{ctx.log};
    UploadEngine engine{link, services};
};


// The least time the protocol needs on this wire: every 32-byte chunk frame and the status frame
// that answers it, every write-block frame and its answer, at line rate, one round trip each.
double MidiUploadIdealMs(const WireSettings& wire, int size)
{
    const double byteMs = wire.ByteTimeUs() / 1000.0;
    const double roundTripMs = 2.0 * wire.latencyMs;
    const int blocks = (size + 4095) / 4096;
    const int status = int(sysex::StatusFrame(0).size());
    const int chunkFrame = int(sysex::DataChunkFrame(0, QByteArray(32, '\0')).size());
    const int writeFrame = int(sysex::WriteBlockFrame(0, 4096).size());
    const double perChunk = (chunkFrame + status) * byteMs + roundTripMs;
    const double perBlock = (writeFrame + status) * byteMs + roundTripMs;
    return blocks * (128 * perChunk + perBlock);
}

UploadRun Upload(Bench& b, const QTemporaryDir& dir, const UploadCase& c)
{
    return TimeUpload(dir, c, [&](const QString& path) { return b.engine.UploadMidi(path, c.startBlock, 4096); });
}

double LineRateMs(const WireSettings& wire, double bytes) { return bytes * wire.ByteTimeUs() / 1000.0; }

constexpr double kUploadGoal = 1.10;  // uploads, at most 10 % above their ideal
// A query is two short frames: the host's wake-up after each answer weighs more than in a block.
constexpr double kExchangeGoal = 1.25;
constexpr double kWaitCpuBudget = 5.0;  // % of one core while the host waits for the module

bool Uploads(bool full)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const WireSettings cable{SysExModule::kMidiBaud, 1};
    bool ok = true;
    {
        Bench b(cable);
        if (!b.link.IsConnected())
            return false;
        QList<UploadCase> cases{kEeprom};
        if (full)
            cases << kFirmware;
        std::printf("uploads over the MIDI cable (31250 baud, 1 ms)\n");
        for (const UploadCase& c : cases) {
            const UploadRun r = Upload(b, dir, c);
            ok = Print(WireFigure{c.title, r.ms, MidiUploadIdealMs(cable, c.size), LineRateMs(cable, c.size), kUploadGoal,
                                  r.ok}) && ok;
            ok = Print(BudgetFigure{"  CPU while waiting", 100.0 * r.cpuSeconds / (r.ms / 1000.0), kWaitCpuBudget, "%",
                                    r.ok}) && ok;
        }
        if (!full)
            std::printf("  (--full adds the firmware, about 80 s)\n");
    }
    Bench b(WireSettings{});
    if (!b.link.IsConnected())
        return false;
    std::printf("at memory speed\n");
    const UploadRun r = Upload(b, dir, kFpga);
    return Print(BudgetFigure{"FPGA image upload, CPU", r.cpuSeconds, 3.0, "s", r.ok}) && ok;
}

struct Exchanges {
    bool ok = false;
    double queryMs = 0;  // per query
    double eepromMs = 0;
    double waitCpu = 0;  // % while waiting on a silent module
};

Exchanges Measure(const WireSettings& wire)
{
    Exchanges e;
    Bench b(wire);
    if (!b.link.IsConnected())
        return e;
    QElapsedTimer timer;
    timer.start();
    int exchanges = 0;
    while (timer.elapsed() < kExchangeSeconds * 1000) {
        if (!b.link.Query(kQueried, 200))
            return e;
        ++exchanges;
    }
    e.queryMs = double(timer.nsecsElapsed()) / 1e6 / exchanges;

    timer.restart();
    for (int i = 0; i < kEepromReads; ++i)
        if (!b.link.Read(t_block_request::eeprom))
            return e;
    e.eepromMs = double(timer.nsecsElapsed()) / 1e6 / kEepromReads;

    b.pair.SysEx().SetFault(ModuleFault::silence);
    b.midi.MidiRequestParamText(kQueried);
    const double cpu0 = CpuSeconds();
    timer.restart();
    b.midi.MidiWaitResponse(kSilentWaitMs, false);
    e.waitCpu = (CpuSeconds() - cpu0) / (double(timer.elapsed()) / 1000.0) * 100.0;
    e.ok = true;
    return e;
}

bool MemorySpeed()
{
    std::printf("no wire model (memory speed)\n");
    const Exchanges e = Measure({});
    bool ok = Print(BudgetFigure{"query exchange, time", e.queryMs * 1000.0, 500, "us", e.ok});
    ok = Print(BudgetFigure{"EEPROM read", e.eepromMs, 50, "ms", e.ok}) && ok;
    ok = Print(BudgetFigure{"CPU waiting on a silent module", e.waitCpu, kWaitCpuBudget, "%", e.ok}) && ok;
    return ok;
}

bool Cable()
{
    const WireSettings cable{SysExModule::kMidiBaud, 1};
    std::printf("MIDI cable: 31250 baud, 1 ms latency\n");
    const Exchanges e = Measure(cable);
    const double byteMs = cable.ByteTimeUs() / 1000.0;
    const double roundTripMs = 2.0 * cable.latencyMs;
    // A query: the request frame and the module's text frame with the value.
    const VirtualModule module;
    const QByteArray value = QByteArray::number(module.Value(kQueried));
    const double queryBytes = sysex::RequestParamTextFrame(kQueried).size() + sysex::ParamTextFrame(value).size();
    const double queryUseful = QByteArray::number(kQueried).size() + 1 + value.size();  // "<n>?" and the value
    // The EEPROM: one request, one data frame of 4096 bytes, 7 bits to a MIDI byte.
    const double eepromBytes = sysex::BlockRequestFrame(sysex::RequestEeprom, 0, VirtualModule::kEepromSize).size() +
                               sysex::DataFrame(sysex::EepromData, QByteArray(VirtualModule::kEepromSize, '\0')).size();
    bool ok = Print(WireFigure{"query", e.queryMs, queryBytes * byteMs + roundTripMs, queryUseful * byteMs,
                               kExchangeGoal, e.ok});
    ok = Print(WireFigure{"EEPROM read (4096 bytes)", e.eepromMs, eepromBytes * byteMs + roundTripMs,
                          VirtualModule::kEepromSize * byteMs, kUploadGoal, e.ok}) && ok;
    ok = Print(BudgetFigure{"CPU waiting on a silent module", e.waitCpu, kWaitCpuBudget, "%", e.ok}) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool full = QCoreApplication::arguments().contains(QStringLiteral("--full"));
    bool ok = MemorySpeed();
    ok = Cable() && ok;
    ok = Uploads(full) && ok;
    return ok ? 0 : 1;
}
