#pragma once
// Serial devices of the operating system through QSerialPort: FTDI devices (USB vendor 0x0403)
// with their serial number and description, then the extra device paths of KJ65_SERIAL_PORTS
// (for example a pseudo-terminal of kj65-sim).

#include "link/serial_pipe.h"

#include <QSerialPort>

namespace kj65 {

class QSerialPipe : public SerialPipe {
public:
    explicit QSerialPipe(const QString& portName);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    bool Reset() override;
    bool SetLine(int baud) override;
    bool Write(const QByteArray& bytes) override;
    QByteArray ReadAvailable() override;
    bool WaitForInput(int timeoutMs) override;
    bool Failed() const override;
    void SetInputNotice(const std::function<void()>& notice) override { notice_ = notice; }

private:
    void Notice() const
    {
        if (notice_)
            notice_();
    }

    QSerialPort port_;
    bool failed_ = false;  // set by the port's error report; a later time-out must not hide it
    std::function<void()> notice_;
};

class SystemSerialSource : public SerialDeviceSource {
public:
    static constexpr quint16 kFtdiVendorId = 0x0403;
    static constexpr char kExtraPortsVariable[] = "KJ65_SERIAL_PORTS";

    QList<FtdiDeviceEntry> ListDevices() override;
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry& entry) override;
};

}  // namespace kj65
