#pragma once
// The virtual module's serial side: a byte stream from the host in, the module's bytes out.
// Command lines get an optional echo, a reply line and the prompt; value frames are set,
// requested and reported; data blocks travel both ways with an acknowledgement every 128 bytes.

#include "sim/module_fault.h"
#include "sim/virtual_module.h"

#include <QByteArray>

namespace kj65 {

class SerialModule {
public:
    explicit SerialModule(VirtualModule& module) : module_(module) {}

    void SetEcho(bool on) { echo_ = on; }
    void SetFault(ModuleFault fault) { fault_ = fault; }
    ModuleFault Fault() const { return fault_; }
    // True once the disconnect fault has struck: the module is gone for good.
    bool Disconnected() const { return disconnected_; }

    // One byte from the host, arriving at nowMs (any steady clock); returns what the module
    // sends in answer, in order. A frame or block that stops for longer than kStaleMs is dropped.
    QByteArray Feed(char byte, qint64 nowMs = 0);
    QByteArray Feed(const QByteArray& bytes, qint64 nowMs = 0);

    static constexpr qint64 kStaleMs = 500;

private:
    enum class State { line, frame, block_in, block_out };

    QByteArray ByteInLine(char byte);
    QByteArray ByteInFrame(char byte);
    QByteArray ByteInBlock(char byte);
    QByteArray ByteInBlockOut(char byte);
    QByteArray RunLine(const QByteArray& line);
    QByteArray FinishFrame();
    QByteArray StartBlockOut(const QByteArray& data);
    QByteArray ContinueBlockOut();
    QByteArray ReportChanges();
    QByteArray OutgoingFrame(QByteArray frame);  // where the bad-sum fault acts on frames
    // Frames and blocks the module sends pass through here, where drop and garbage faults act.
    QByteArray Binary(const QByteArray& bytes);
    void Reset() { state_ = State::line; }

    VirtualModule& module_;
    bool echo_ = false;
    ModuleFault fault_ = ModuleFault::none;
    bool disconnected_ = false;
    State state_ = State::line;
    qint64 lastByteMs_ = 0;
    QByteArray line_;
    QByteArray frame_;
    // Block from the host: announced length, the bytes so far, the sum it carries.
    int blockInLength_ = 0;
    QByteArray blockIn_;
    // Block to the host: bytes still to send and the index of the next one.
    QByteArray blockOut_;
    int blockOutNext_ = 0;
    int binaryCount_ = 0;  // bytes of frames and blocks sent, for the drop and garbage faults
};

}  // namespace kj65
