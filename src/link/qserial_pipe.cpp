#include "link/qserial_pipe.h"

#include <QDir>
#include <QSerialPortInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace kj65 {

namespace {

constexpr int kWriteWaitMs = 1000;

// Every acknowledgement of the protocol costs a round trip, so ask the driver not to hold bytes
// back. Drivers without the setting (a pseudo-terminal) refuse it; that is fine.
void RequestLowLatency([[maybe_unused]] QSerialPort& port)
{
#ifdef Q_OS_LINUX
    serial_struct serial{};
    const int fd = int(port.handle());
    if (fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &serial);
    }
#endif
}

}  // namespace

QSerialPipe::QSerialPipe(const QString& portName) { port_.setPortName(portName); }

bool QSerialPipe::Open()
{
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    RequestLowLatency(port_);
    return true;
}

void QSerialPipe::Close()
{
    if (port_.isOpen())
        port_.close();
}

bool QSerialPipe::Reset() { return port_.isOpen() && port_.clear(QSerialPort::AllDirections); }

bool QSerialPipe::SetLine(int baud)
{
    return port_.setBaudRate(baud) && port_.setDataBits(QSerialPort::Data8) &&
           port_.setStopBits(QSerialPort::OneStop) && port_.setParity(QSerialPort::NoParity) &&
           port_.setFlowControl(QSerialPort::NoFlowControl);
}

void QSerialPipe::Write(const QByteArray& bytes)
{
    if (!port_.isOpen() || bytes.isEmpty())
        return;
    port_.write(bytes);
    // The transport waits for answers without running the event loop, so push the bytes out now.
    while (port_.bytesToWrite() > 0 && port_.waitForBytesWritten(kWriteWaitMs)) {
    }
}

QByteArray QSerialPipe::ReadAvailable()
{
    if (!port_.isOpen())
        return {};
    if (port_.bytesAvailable() == 0)
        port_.waitForReadyRead(0);  // takes what the driver holds without waiting
    return port_.readAll();
}

bool QSerialPipe::WaitForInput(int timeoutMs)
{
    if (!port_.isOpen() || Failed())
        return false;
    return port_.bytesAvailable() > 0 || port_.waitForReadyRead(timeoutMs);
}

bool QSerialPipe::Failed() const
{
    const auto e = port_.error();
    return e == QSerialPort::ResourceError || e == QSerialPort::DeviceNotFoundError ||
           e == QSerialPort::PermissionError;
}

QList<FtdiDeviceEntry> SystemSerialSource::ListDevices()
{
    QList<FtdiDeviceEntry> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.hasVendorIdentifier() && info.vendorIdentifier() == kFtdiVendorId)
            devices.append({info.serialNumber(), info.description(), info.systemLocation()});
    }
    const QString extras = qEnvironmentVariable(kExtraPortsVariable);
    for (const QString& path : extras.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        devices.append({path, QStringLiteral("Serial port"), path});
    return devices;
}

std::unique_ptr<SerialPipe> SystemSerialSource::CreatePipe(const FtdiDeviceEntry& entry)
{
    return std::make_unique<QSerialPipe>(entry.portName);
}

}  // namespace kj65
