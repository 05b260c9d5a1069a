#include "link/qserial_pipe.h"

#include <QDir>
#include <QEventLoop>
#include <QSerialPortInfo>
#include <QTimer>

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

// Errors after which the device cannot be used: it was unplugged (resource error), taken away,
// or a read or write failed. A time-out or a refused setting leaves it usable.
bool IsDeviceFailure(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        return true;
    default:
        return false;
    }
}

}  // namespace

QSerialPipe::QSerialPipe(const QString& portName)
{
    port_.setPortName(portName);
    // The port reports an error the moment it happens; the code it keeps is overwritten by the
    // next time-out, so the failure is remembered here.
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError error) {
        if (!IsDeviceFailure(error))
            return;
        failed_ = true;
        Notice();
    });
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { Notice(); });
}

bool QSerialPipe::Open()
{
    failed_ = false;
    port_.clearError();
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

bool QSerialPipe::Write(const QByteArray& bytes)
{
    if (!port_.isOpen() || failed_)
        return false;
    if (port_.write(bytes) != bytes.size())
        return false;
    // Push the bytes out now: the answer is waited for right after, and a short write costs
    // only the hand-over to the driver.
    while (port_.bytesToWrite() > 0 && port_.waitForBytesWritten(kWriteWaitMs)) {
    }
    return port_.bytesToWrite() == 0 && !failed_;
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
    if (port_.bytesAvailable() > 0)
        return true;
    if (timeoutMs <= 0)
        return port_.waitForReadyRead(0);  // takes what the driver holds without waiting
    // The event loop runs meanwhile; the port's data, its failure or the deadline end the wait.
    QEventLoop loop;
    QObject::connect(&port_, &QSerialPort::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&port_, &QSerialPort::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&port_, &QSerialPort::aboutToClose, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return port_.isOpen() && !Failed() && port_.bytesAvailable() > 0;
}

bool QSerialPipe::Failed() const { return failed_; }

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
