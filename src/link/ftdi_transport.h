#pragma once
// The serial transport: the FTDI line protocol over a SerialPipe. Text commands go out as lines
// ended by CR and are answered by reply lines and the prompt; values and data blocks travel as
// binary frames with sums and acknowledgements. Reads wait on the pipe without spinning and
// without running the event loop, so no poll can interleave with an exchange.

#include "link/link_context.h"
#include "link/serial_pipe.h"
#include "link/transports.h"

#include <QDeadlineTimer>

#include <memory>
#include <optional>

namespace kj65 {

class FtdiTransport : public FtdiSerialPort {
public:
    // The device table has room for this many devices.
    static constexpr int kMaxDevices = 16;
    static constexpr int kLineBaud = 57600;
    static constexpr int kOpenBaud = 9600;

    // Devices are listed from the sources in the order given.
    FtdiTransport(LinkContext& context, QList<SerialDeviceSource*> sources);
    ~FtdiTransport() override;

    QList<FtdiDeviceEntry> FtdiListDevices() override;
    QString FtdiOpen(int index) override;
    void FtdiSetLine57600() override;
    bool FtdiSync() override;
    void FtdiClose() override;
    t_port_state FtdiState() const override { return open_ ? t_port_state::open : t_port_state::closed; }

    void FtdiWriteByte(quint8 byte) override;
    bool FtdiReadByte(int timeoutMs, quint8& byte) override;
    void FtdiSendLine(const QString& text) override;
    LinkResult FtdiExchange(const QString& text, int timeoutMs) override;
    LinkResult FtdiAwaitPrompt(int timeoutMs) override;
    LinkResult FtdiBinarySet(ParamNumber param, int value) override;
    LinkResult FtdiSendValues(ParamNumber start, int count) override;
    LinkResult FtdiRequestValues(ParamNumber start, int count) override;
    LinkResult FtdiSendBlock(int n) override;
    LinkResult FtdiReceiveBlock(const QString& command, int n) override;
    void FtdiPoll() override;

    // True while a block read holds the cable; the poll then leaves it alone.
    bool PollPaused() const { return pollPaused_; }

private:
    struct FrameHeader {
        quint8 command = 0;
        int start = 0;
        int count = 0;
        quint8 sum = 0;  // running sum of the frame so far, ESC included
    };

    void Write(const QByteArray& bytes);
    bool ReadByteUntil(const QDeadlineTimer& deadline, quint8& byte);
    LinkResult WaitAckOrNak(int timeoutMs);
    void Drain(int timeoutMs);
    std::optional<FrameHeader> ReadFrameHeader(int timeoutMs);
    bool ReadFrameValues(const FrameHeader& header, int timeoutMs);
    void ReadRestOfLine(quint8 first);
    bool Debug() const { return ctx_.Debug(); }
    void LogLine(const QString& text) { ctx_.LogLine(text); }

    LinkContext& ctx_;
    QList<SerialDeviceSource*> sources_;
    QList<FtdiDeviceEntry> devices_;
    QList<SerialDeviceSource*> deviceSources_;  // where each table entry came from
    std::unique_ptr<SerialPipe> pipe_;
    QByteArray rx_;  // bytes taken from the pipe and not yet read
    qsizetype rxPos_ = 0;
    bool open_ = false;
    bool pollPaused_ = false;
};

}  // namespace kj65
