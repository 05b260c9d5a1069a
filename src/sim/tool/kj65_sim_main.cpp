// kj65-sim: a virtual KJ6.5 module on a pseudo-terminal. Prints the device path; a host opens it
// like the module's FTDI cable (KJ65_SERIAL_PORTS=<path>).
#include "pty_module_server.h"
#include "pty_port.h"
#include "common/termination_signals.h"
#include "sim/module_fault.h"
#include "sim/organ_script.h"
#include "sim/serial_module.h"
#include "sim/sysex_virtual_ports.h"
#include "sim/virtual_module.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

namespace {

// Prints the message with the program's prefix and yields exit code 2, which every setup and save
// error uses.
int Fail(const QString& text)
{
    (void)std::fprintf(stderr, "kj65-sim: %s\n", qPrintable(text));
    return 2;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a short write
// leaves any earlier file as it was.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kj65;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kj65-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A virtual KJ6.5 module on a pseudo-terminal. Prints the device path on the first line;\n"
        "open it like the module's FTDI cable, for example KJ65_SERIAL_PORTS=<path> KJ65_Editor.\n\n"
        "Faults (--fault <name>):\n") + FaultHelp());
    parser.addHelpOption();
    const QCommandLineOption state({QStringLiteral("s"), QStringLiteral("state")},
                                   QStringLiteral("Keep the module's memory in <file> (read at start, written at exit)."),
                                   QStringLiteral("file"));
    // The default "none" goes through the same name lookup as any other name, so it must be one of
    // FaultNames.
    const QCommandLineOption fault({QStringLiteral("f"), QStringLiteral("fault")},
                                   QStringLiteral("Inject a fault for the whole run: %1.").arg(FaultNames().join(QStringLiteral(", "))),
                                   QStringLiteral("name"), QStringLiteral("none"));
    const QCommandLineOption echo(QStringLiteral("echo"), QStringLiteral("Echo each command line before its reply."));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Pace the virtual cable at <rate> baud, 10 bits per byte (0: off)."),
                                  QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption latency(QStringLiteral("latency"),
                                     QStringLiteral("One-way delay of the virtual cable in milliseconds."),
                                     QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption lateMs(QStringLiteral("late-ms"),
                                    QStringLiteral("Delay of the late fault in milliseconds (0: %1 on the serial side, "
                                                   "%2 for a flash block and %3 for the other blocks over MIDI).")
                                        .arg(SerialModule::kLateMs)
                                        .arg(SysExModule::kLateFlashBlockMs)
                                        .arg(SysExModule::kLatePageMs),
                                    QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption noMidi(QStringLiteral("no-midi"),
                                    QStringLiteral("Open no virtual MIDI ports (ALSA sequencer or JACK)."));
    const QCommandLineOption bootMs(QStringLiteral("boot-ms"),
                                    QStringLiteral("After a restart the module answers nothing for <ms> milliseconds "
                                                   "(default %1).")
                                        .arg(VirtualModule::kDefaultBootMs),
                                    QStringLiteral("ms"), QString::number(VirtualModule::kDefaultBootMs));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware version the module reports, for example 5.53 "
                                                     "(default: the one in the state file, else 5.625)."),
                                      QStringLiteral("version"));
    const QCommandLineOption noShadow(QStringLiteral("no-shadow"),
                                      QStringLiteral("A module without shadow memory: 8529?, 8520 and 8521 answer ERR."));
    const QCommandLineOption dumpFlash(QStringLiteral("dump-flash"),
                                       QStringLiteral("Write the data flash (1024 blocks of 4096 bytes) to <file> at exit."),
                                       QStringLiteral("file"));
    const QCommandLineOption organScript(QStringLiteral("organ-script"),
                                         QStringLiteral("Play changes made on the organ from <file> (lines \"<ms> <n>=<v>\"), "
                                                        "or the built-in demonstration for \"demo\"."),
                                         QStringLiteral("file"));
    const QCommandLineOption reenumerate(QStringLiteral("reenumerate"),
                                         QStringLiteral("While the module restarts its MIDI ports vanish; they come back "
                                                        "once it has booted, as on USB (under the same names on JACK "
                                                        "when %1 is set).")
                                             .arg(QLatin1String(SysExVirtualPorts::kTagVariable)));
    parser.addOptions({state, fault, echo, baud, latency, lateMs, noMidi, bootMs, firmware, noShadow, dumpFlash, organScript,
                       reenumerate});
    parser.process(app);

    // An unknown name gives no value. The run stops before anything is opened.
    const std::optional<ModuleFault> chosenFault = FaultFromName(parser.value(fault));
    if (!chosenFault)
        return Fail(QStringLiteral("unknown fault \"%1\"; one of: %2").arg(parser.value(fault), FaultNames().join(", ")));
    bool baudOk = false;
    bool latencyOk = false;
    // toInt reports through the flags when the text is not a whole number. Negative values are
    // rejected separately below.
    const WireSettings wire{parser.value(baud).toInt(&baudOk), parser.value(latency).toInt(&latencyOk)};
    bool lateOk = false;
    const int late = parser.value(lateMs).toInt(&lateOk);
    if (!baudOk || !latencyOk || !lateOk || wire.baud < 0 || wire.latencyMs < 0 || late < 0)
        return Fail(QStringLiteral("--baud, --latency and --late-ms take whole numbers of 0 or more"));

    bool bootOk = false;
    const int boot = parser.value(bootMs).toInt(&bootOk);
    if (!bootOk || boot < 0)
        return Fail(QStringLiteral("--boot-ms takes a whole number of 0 or more"));
    int firmwareThousandths = 0;
    if (parser.isSet(firmware)) {
        bool ok = false;
        // The C locale fixes '.' as the decimal point whatever the user's locale is. Only versions
        // strictly between 0 and 100 pass.
        const double v = QLocale::c().toDouble(parser.value(firmware), &ok);
        if (!ok || v <= 0 || v >= 100)
            return Fail(QStringLiteral("--firmware takes a version such as 5.53"));
        // Rounding, not truncation, keeps 5.53 at 5530 even when 5.53 × 1000 comes out just below
        // it. Left at 0 when the option is absent, which keeps the state file's version (see the
        // check below).
        firmwareThousandths = int(std::lround(v * 1000));
    }

    QList<t_organ_change> organChanges;
    if (parser.isSet(organScript)) {
        const QString path = parser.value(organScript);
        // The literal "demo" always means the built-in script, even if a file of that name exists.
        if (path == QLatin1String("demo")) {
            organChanges = DemoOrganScript();
        } else {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                return Fail(QStringLiteral("cannot read the organ script %1").arg(path));
            QString why;
            const auto parsed = ParseOrganScript(QString::fromUtf8(file.readAll()), &why);
            if (!parsed)
                return Fail(QStringLiteral("organ script %1: %2").arg(path, why));
            organChanges = *parsed;
        }
    }

    VirtualModule module;
    const QString statePath = parser.value(state);
    // A missing state file is accepted, and the module starts from its defaults. Only a file that
    // exists but does not load stops the run. Loading comes before the settings below, so the
    // command line overrides what the file holds.
    if (!statePath.isEmpty() && QFile::exists(statePath) && !module.Load(statePath))
        return Fail(QStringLiteral("cannot read the state file %1").arg(statePath));
    module.SetBootMs(boot);
    if (firmwareThousandths > 0)
        module.SetFirmwareVersion(firmwareThousandths);
    module.SetShadowMemory(!parser.isSet(noShadow));

    // The serial side gets the fault and the late delay for the whole run.
    SerialModule serial(module);
    serial.SetEcho(parser.isSet(echo));
    serial.SetFault(*chosenFault);
    serial.SetLateMs(late);

    PtyPort pty;
    // The terminal must be open before the server is built, because the server watches its master
    // descriptor from the start.
    if (!pty.Open())
        return Fail(QStringLiteral("cannot open a pseudo-terminal: %1").arg(pty.ErrorText()));
    PtyModuleServer server(pty, serial, wire);

    // When a disconnect or unplug fault strikes, the event loop ends. The state file and the flash
    // dump are still written after exec returns.
    QObject::connect(&server, &PtyModuleServer::disconnected, &app, [&] {
        (void)std::fprintf(stderr, "kj65-sim: %s (injected fault)\n", serial.Unplugged() ? "unplugged" : "disconnected");
        app.quit();
    });
    QuitOnTerminationSignals(app);  // the state file is written when the loop ends

    // The SysEx side on virtual MIDI ports, when a MIDI system runs; its wire is the real one.
    SysExModule sysex(module);
    // The MIDI side gets the same fault and late delay as the serial side.
    sysex.SetFault(*chosenFault);
    sysex.SetLateMs(late);
    SysExVirtualPorts midiPorts(sysex);
    midiPorts.SetReenumerateOnRestart(parser.isSet(reenumerate));
    bool midiOpen = false;
    // midiOpen stays false with --no-midi or when the ports fail to open. That decides below where
    // organ changes are sent.
    if (!parser.isSet(noMidi)) {
        midiOpen = midiPorts.Open();
        if (midiOpen)
            (void)std::fprintf(stderr, "kj65-sim: MIDI ports \"%s\" and \"%s\" on %s\n", SysExVirtualPorts::kInputName,
                         SysExVirtualPorts::kOutputName, qPrintable(midiPorts.SystemName()));
        else
            (void)std::fprintf(stderr, "kj65-sim: no MIDI ports: %s\n", qPrintable(midiPorts.ErrorText()));
    }

    // Changes on the organ go out over MIDI when its ports are open, else over the cable.
    OrganScriptPlayer organPlayer(organChanges, [&](ParamNumber n, int v) {
        // SysEx side: the change goes straight to sysex.
        if (midiOpen) {
            sysex.ChangeOnOrgan(n, v);
        } else {
            // Over the cable the module records the change first, and ReportChanges then queues
            // the bytes it reports for the host.
            module.ChangeOnOrgan(n, v);
            server.ReportChanges();
        }
    });
    // A queued connection restarts the player only after its finished signal has returned, so the
    // demonstration loops.
    if (parser.value(organScript) == QLatin1String("demo"))  // the demonstration runs until kj65-sim ends
        QObject::connect(&organPlayer, &OrganScriptPlayer::finished, &organPlayer, &OrganScriptPlayer::Start,
                         Qt::QueuedConnection);
    // An empty script starts no player.
    if (!organChanges.isEmpty())
        organPlayer.Start();

    // The path goes out only now: a host that opens it at once finds a module that answers.
    std::printf("%s\n", qPrintable(pty.DevicePath()));
    (void)std::fflush(stdout);

    // A failure while saving returns 2 in place of the loop's own exit code.
    const int rc = app.exec();
    if (!statePath.isEmpty() && !module.Save(statePath))
        return Fail(QStringLiteral("cannot write the state file %1").arg(statePath));
    // The flash dump is written only after the state file has been saved.
    if (parser.isSet(dumpFlash) && !WriteFile(parser.value(dumpFlash), module.Flash()))
        return Fail(QStringLiteral("cannot write the flash dump %1").arg(parser.value(dumpFlash)));
    return rc;
}
