#pragma once
// The virtual module's serial side: a byte stream from the host in, the module's bytes out.
// Command lines get an optional echo, a reply line and the prompt; value frames are set,
// requested and reported; data blocks travel both ways with an acknowledgement every 128 bytes.

#include "sim/module_fault.h"
#include "sim/virtual_module.h"

#include <QByteArray>

#include <utility>

namespace kj65 {

class SerialModule {
public:
    explicit SerialModule(VirtualModule& module) : module_(module) {}

    void SetEcho(bool on) { echo_ = on; }
    // Sets the fault from now on; arms the late fault for the next block read and lets the
    // silent-after-connect fault answer a connect again.
    void SetFault(ModuleFault fault);
    ModuleFault Fault() const { return fault_; }
    // True once the disconnect fault has struck: the module is gone for good.
    bool Disconnected() const { return disconnected_; }
    // True once the unplug fault has struck, until Replug: the device is gone from the system.
    bool Unplugged() const { return unplugged_; }
    // How often the unplug fault has struck; a pipe opened before the last time stays dead.
    int Unplugs() const { return unplugs_; }
    // The device is plugged in again: it answers from a fresh start. The fault stays set.
    void Replug();
    bool Gone() const { return disconnected_ || unplugged_; }

    // The chatty fault: while true, the module sends kChatterByte every kChatterEveryMs on its
    // own. Whoever carries the bytes (pipe, terminal) keeps the time.
    bool Chatters() const { return fault_ == ModuleFault::chatty && !Gone(); }
    static constexpr char kChatterByte = 'x';

    // The late fault holds back the block it strikes by this long (0: kLateMs).
    void SetLateMs(int ms) { lateMs_ = ms > 0 ? ms : kLateMs; }
    // Just beyond the host's wait for a block mark (8 x 100 ms).
    static constexpr int kLateMs = 1000;
    // How long the answer of the last Feed is to be held back before it takes the cable (the
    // late fault); cleared by the call.
    qint64 TakeDelayMs() { return std::exchange(delayMs_, 0); }

    // One byte from the host, arriving at nowMs (any steady clock); returns what the module
    // sends in answer, in order. A frame or block that stops for longer than kStaleMs is dropped.
    QByteArray Feed(char byte, qint64 nowMs = 0);
    QByteArray Feed(const QByteArray& bytes, qint64 nowMs = 0);

    static constexpr qint64 kStaleMs = 500;

    // The value frames of what the module changed on its own (a player at the organ), to go out
    // between two exchanges; empty while a line, frame or block is under way (they then follow
    // the next reply).
    QByteArray TakeReports() { return state_ == State::line && line_.isEmpty() ? ReportChanges() : QByteArray(); }

private:
    enum class State { line, frame, block_in, block_out, raw_in };

    QByteArray ByteInLine(char byte);
    QByteArray ByteInFrame(char byte);
    QByteArray ByteInBlock(char byte);
    QByteArray ByteInBlockOut(char byte);
    QByteArray ByteInRaw(char byte);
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
    bool unplugged_ = false;
    int unplugs_ = 0;
    bool lateArmed_ = false;
    int lateMs_ = kLateMs;
    qint64 delayMs_ = 0;
    bool silenced_ = false;  // the silent-after-connect fault has struck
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
    // Bare bytes after "RCS=<n>": how many still come, and those so far.
    int rawLength_ = 0;
    QByteArray rawIn_;
    int binaryCount_ = 0;  // bytes of frames and blocks sent, for the drop and garbage faults
};

}  // namespace kj65
