// kj65-bench-midi: how fast the MIDI link runs against the in-process virtual module, without a
// wire model and with a MIDI cable's (31250 baud, 1 ms latency): exchanges per second, the EEPROM
// read time, and the CPU the host uses while it waits on a silent module.
#include "link/link.h"
#include "link/midi_sysex_transport.h"
#include "sim/sysex_inprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

namespace {

using namespace kj65;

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
};

// CPU time of the whole process (all threads), seconds.
double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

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
    const bool ok = Run("none (memory speed)", {}) && Run("MIDI cable: 31250 baud, 1 ms", {SysExModule::kMidiBaud, 1});
    return ok ? 0 : 1;
}
