#pragma once
// The in-process virtual module as a serial device: a SerialPipe whose other end is a
// SerialModule, with the wire model's timing applied in both directions. No thread is needed:
// the module answers as soon as a byte reaches it, and each answer byte becomes readable at the
// time the virtual cable would deliver it. Bytes the module sends on its own (the chatty fault)
// are put on the cable, on the pipe's clock, whenever the pipe is used. Waits run the event loop
// like a real port's; a timer tells the input notice when the next byte arrives.

#include "link/serial_pipe.h"
#include "sim/serial_module.h"
#include "sim/wire_model.h"

#include <QElapsedTimer>
#include <QTimer>

#include <deque>

namespace kj65 {

class ModulePipe : public SerialPipe {
public:
    ModulePipe(SerialModule& module, const WireSettings& wire);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool Reset() override;
    bool SetLine(int /*baud*/) override { return open_; }
    bool Write(const QByteArray& bytes) override;
    QByteArray ReadAvailable() override;
    bool WaitForInput(int timeoutMs) override;
    // The device is gone (disconnect, unplug), or was unplugged after this pipe opened.
    bool Failed() const override;
    void SetInputNotice(const std::function<void()>& notice) override;

private:
    struct TimedByte {
        qint64 arrivalUs;
        char byte;
    };
    qint64 NowUs() const { return clock_.nsecsElapsed() / 1000; }
    // Puts the chatter the module sent on its own up to untilUs on the cable.
    void Chatter(qint64 untilUs);
    // When the next byte reaches the host: on the cable or the next chatter; -1 when none comes.
    qint64 NextArrivalUs() const;
    // Runs the event loop until untilUs; the last part under a millisecond is slept, with the
    // events handled at least every kPumpEveryUs.
    void PumpUntil(qint64 untilUs);
    // Arms the notice timer for the next arrival.
    void ArmNotice();

    SerialModule& module_;
    WireLane toModule_;
    WireLane toHost_;
    QElapsedTimer clock_;
    std::deque<TimedByte> inbox_;  // the module's bytes on their way to the host
    bool open_ = false;
    int unplugsAtOpen_ = 0;
    qint64 nextChatterUs_ = -1;  // -1: the module is not chattering
    qint64 lastPumpUs_ = 0;
    std::function<void()> notice_;
    QTimer noticeTimer_;
};

// The in-process virtual module in the device list.
class ModuleSerialSource : public SerialDeviceSource {
public:
    static constexpr char kSerialNumber[] = "KJ6SIM01";
    static constexpr char kDescription[] = "KJ6.5 Virtual Module";

    ModuleSerialSource(SerialModule& module, const WireSettings& wire = {}) : module_(module), wire_(wire) {}
    QList<FtdiDeviceEntry> ListDevices() override;
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry& entry) override;

private:
    SerialModule& module_;
    WireSettings wire_;
};

}  // namespace kj65
