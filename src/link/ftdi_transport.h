#pragma once
// The serial transport: the FTDI line protocol over a SerialPipe. Text commands go out as lines
// ended by CR and are answered by reply lines and the prompt; values and data blocks travel as
// binary frames with sums and acknowledgements. Reads wait on the pipe without spinning while
// the event loop runs, so windows repaint and Cancel answers during every transfer; the poll of
// what the module sends on its own keeps away while any call of the transport runs (CallScope),
// so it never takes a byte an exchange waits for. Every exchange has a total deadline, whatever
// the device sends; a device that fails is reported once and every later exchange ends at once
// until it is opened again.

#include "link/link_context.h"
#include "link/serial_pipe.h"
#include "link/transports.h"

#include <QDeadlineTimer>
#include <QObject>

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
    Q_DISABLE_COPY(FtdiTransport)

    QList<FtdiDeviceEntry> FtdiListDevices() override;
    QString FtdiOpen(int index) override;
    void FtdiSetLine57600() override;
    bool FtdiSync() override;
    void FtdiClose() override;
    t_port_state FtdiState() const override { return state_; }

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
    LinkResult FtdiSendAnnouncedBlock(const QString& announce, int n, const t_announce_timing& timing) override;  // ftdi_announced_block.cpp
    void FtdiPoll() override;
    void FtdiSetInputHandler(const std::function<void()>& handler) override { inputHandler_ = handler; }

private:
    // Held by every call for as long as it runs, the poll included: the poll keeps away while
    // one is held, and a pipe closed meanwhile stays alive until the last one ends. Input that
    // came meanwhile is offered to the handler once the outermost call has ended.
    class CallScope {
    public:
        explicit CallScope(FtdiTransport& t) : t_(t) { ++t_.calls_; }
        ~CallScope() { t_.EndCall(); }
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        FtdiTransport& t_;
    };

    struct ValueFrame {
        quint8 command = 0;
        int start = 0;
        QByteArray values;
    };

    static LinkResult Closed();  // the device is not open
    static LinkResult Lost();    // the device failed during the exchange
    // True when an exchange may start: the device is open and has not failed. Drops what a
    // broken-off exchange left on the line.
    bool BeginExchange();
    // result, or link_closed when the device failed during the exchange.
    LinkResult EndExchange(const LinkResult& result) const;
    void DeviceLost();
    void Write(const QByteArray& bytes);
    bool ReadByteUntil(const QDeadlineTimer& deadline, quint8& byte);
    // One byte, waiting at most byteMs for it and never past total.
    bool ReadByteWithin(int byteMs, const QDeadlineTimer& total, quint8& byte);
    bool ReadByteBefore(const QDeadlineTimer& total, quint8& byte);
    bool TakeBuffered(quint8& byte);
    bool InputWaiting();
    LinkResult WaitAckOrNak(int timeoutMs);
    void LogNak(const LinkResult& acked);
    // Reads until the line is quiet for quietMs; false (with a warning) when the device still
    // sends after totalMs.
    bool Drain(int quietMs, int totalMs);
    void DropStaleBlock();
    std::optional<ValueFrame> ReadValueFrame(const QDeadlineTimer& total);
    void TakeUnsolicited(const ValueFrame& frame);
    // Reads a frame whose ESC was just read and takes it when the module sent it on its own.
    void TakeUnsolicitedFrame(const QDeadlineTimer& total);
    void StoreValues(const ValueFrame& frame);
    bool ReadReplyByte(const QDeadlineTimer& deadline, quint8& byte);
    void ReadRestOfLine(quint8 first, const QDeadlineTimer& deadline);
    bool Debug() const { return ctx_.Debug(); }
    void LogLine(const QString& text) { ctx_.LogLine(text); }

    void EndCall();
    // The pipe's notice: input arrived or the device failed.
    void OnPipeInput();
    // Closes the pipe; one a call still waits in is kept until that call has ended.
    void DropPipe();

    LinkContext& ctx_;
    QList<SerialDeviceSource*> sources_;
    QList<FtdiDeviceEntry> devices_;
    QList<SerialDeviceSource*> deviceSources_;  // where each table entry came from
    std::unique_ptr<SerialPipe> pipe_;
    QString portName_;  // of the open device, for the log
    QByteArray rx_;  // bytes taken from the pipe and not yet read
    qsizetype rxPos_ = 0;
    t_port_state state_ = t_port_state::closed;
    bool staleInput_ = false;  // an exchange broke off; what it left comes before the next reply
    // A block read the module did not begin in time: its block may still come until then.
    QDeadlineTimer lateBlockUntil_{0};
    int calls_ = 0;  // calls running, nested ones counted
    bool offerPosted_ = false;
    std::unique_ptr<SerialPipe> retiredPipe_;  // closed while a call waited in it
    std::function<void()> inputHandler_;
    QObject postContext_;  // a deferred offer of input dies with the transport
};

}  // namespace kj65
