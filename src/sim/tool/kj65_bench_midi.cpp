// kj65-bench-midi: how fast the MIDI link runs against the in-process virtual module, without a
// wire model and with a MIDI cable's (31250 baud, 1 ms latency): exchanges per second, the EEPROM
// read time, and the CPU the host uses while it waits on a silent module. Then uploads: over the
// cable an EEPROM file (with --full also the firmware, about 80 s) beside the line-rate ideal and
// the CPU used while waiting for the module's answers; at memory speed the CPU time of an FPGA
// image upload.
#include "link/link.h"
#include "link/midi_sysex_transport.h"
#include "link/sysex_codec.h"
#include "sim/sysex_inprocess.h"
#include "update/update_services.h"
#include "update/upload_engine.h"
#include "sim/tool/bench_uploads.h"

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
        std::printf("\nuploads over the MIDI cable (31250 baud, 1 ms), time against the ideal:\n");
        for (const UploadCase& c : cases) {
            const UploadRun r = Upload(b, dir, c);
            const double ideal = MidiUploadIdealMs(cable, c.size);
            std::printf("  %-26s %9.1f ms   ideal %9.1f ms   %5.1f%% of ideal   CPU %4.1f%% while waiting  %s\n",
                        c.title, r.ms, ideal, 100.0 * r.ms / ideal, 100.0 * r.cpuSeconds / (r.ms / 1000.0),
                        r.ok ? "ok" : "FAILED");
            ok = ok && r.ok;
        }
        if (!full)
            std::printf("  (--full adds the firmware, about 80 s)\n");
    }
    Bench b(WireSettings{});
    if (!b.link.IsConnected())
        return false;
    const UploadRun r = Upload(b, dir, kFpga);
    std::printf("at memory speed: FPGA image upload (800000 bytes) %.1f ms, CPU %.2f s (goal: under 3 s)  %s\n", r.ms,
                r.cpuSeconds, r.ok ? "ok" : "FAILED");
    return ok && r.ok;
}

bool Run(const char* title, const WireSettings& wire)
{
    Bench b(wire);
    if (!b.link.IsConnected()) {
        std::printf("%s: the virtual module did not answer\n", title);
        return false;
    }
    QString reply;
    QElapsedTimer timer;
    timer.start();
    int exchanges = 0;
    while (timer.elapsed() < kExchangeSeconds * 1000) {
        if (!b.link.QueryParam(kQueried, 200, reply))
            return false;
        ++exchanges;
    }
    const double perSecond = exchanges * 1000.0 / double(timer.elapsed());

    timer.restart();
    for (int i = 0; i < kEepromReads; ++i)
        if (!b.link.ReadEeprom())
            return false;
    const double eepromMs = double(timer.nsecsElapsed()) / 1e6 / kEepromReads;

    b.pair.SysEx().SetFault(ModuleFault::silence);
    b.midi.MidiRequestParamText(kQueried);
    const double cpu0 = CpuSeconds();
    timer.restart();
    b.midi.MidiWaitResponse(kSilentWaitMs, false);
    const double waitCpu = (CpuSeconds() - cpu0) / (double(timer.elapsed()) / 1000.0) * 100.0;

    std::printf("%-34s %10.0f %14.2f %20.2f\n", title, perSecond, eepromMs, waitCpu);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%-34s %10s %14s %20s\n", "wire model", "queries/s", "EEPROM read ms", "CPU % waiting silent");
    const bool full = QCoreApplication::arguments().contains(QStringLiteral("--full"));
    const bool ok = Run("none (memory speed)", {}) && Run("MIDI cable: 31250 baud, 1 ms", {SysExModule::kMidiBaud, 1});
    const bool uploaded = Uploads(full);
    return ok && uploaded ? 0 : 1;
}
