#pragma once
// A byte pipe to one serial device, as the serial transport needs it: open, line settings,
// writes, and reads that wait without spinning while the event loop runs. One implementation talks to a real port, one
// to the in-process virtual module.

#include "link/port_choice.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

namespace kj65 {

class SerialPipe {
public:
    virtual ~SerialPipe() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Discards whatever waits in either direction.
    virtual bool Reset() = 0;
    // baud, 8 data bits, 1 stop bit, no parity, no flow control.
    virtual bool SetLine(int baud) = 0;

    // False when the bytes could not go out: the device failed or is not open.
    virtual bool Write(const QByteArray& bytes) = 0;
    // Bytes that can be read now, without waiting.
    virtual QByteArray ReadAvailable() = 0;
    // Waits up to timeoutMs for input while the event loop runs (windows repaint, timers fire);
    // true when bytes wait. Returns at once once the device has failed. With 0, only looks.
    virtual bool WaitForInput(int timeoutMs) = 0;
    // notice is called from the event loop when input arrives or the device fails, also while
    // nobody waits. A pipe without such a signal never calls it.
    virtual void SetInputNotice(const std::function<void()>& /*notice*/) {}
    // The device is gone (unplugged, closed by the other side, a read or write error). Stays
    // true until the pipe is opened again.
    virtual bool Failed() const = 0;
};

// Where serial devices come from: a listing and a way to open an entry of it.
class SerialDeviceSource {
public:
    virtual ~SerialDeviceSource() = default;
    virtual QList<FtdiDeviceEntry> ListDevices() = 0;
    virtual std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry& entry) = 0;
};

}  // namespace kj65
