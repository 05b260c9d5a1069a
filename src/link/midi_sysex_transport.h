#pragma once
// The MIDI transport: the command language in SysEx frames over one input and one output port
// of a MidiBackend. Senders and waits run on the user-interface thread, the receive handlers on
// the input's own thread (never on the MIDI system's thread).
//
// Each request starts an exchange and only its own answer ends the wait. A request whose answer
// did not come in time leaves the link owing that answer for a while: the next request first
// waits (pumping) until it came or the while is over, so a late answer is dropped instead of
// being taken for the next one. A port that is no longer listed after a failed wait or send
// puts the transport in state failed.

#include "link/event_wait.h"
#include "link/link_context.h"
#include "link/midi_ports.h"
#include "link/sysex_receiver.h"
#include "link/transports.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QRecursiveMutex>


namespace kj65 {

class MidiSysExTransport : public MidiSysExPort {
public:
    MidiSysExTransport(LinkContext& ctx, MidiBackend& backend);
    ~MidiSysExTransport() override;
    Q_DISABLE_COPY(MidiSysExTransport)

    void MidiEnumeratePorts() override;
    QStringList MidiInputPorts() const override { return input_.Devices; }
    QStringList MidiOutputPorts() const override { return output_.Devices; }
    void MidiOpen(const PortChoice& choice) override;
    void MidiMarkClosed() override;
    void MidiClose() override;
    t_port_state MidiState() const override { return state_; }

    LinkResult MidiSendCommandText(const QString& text) override;
    LinkResult MidiRequestParamText(ParamNumber n) override;
    LinkResult MidiSetValue(ParamNumber n, int value) override;
    LinkResult MidiSendGroup(ParamNumber start, int count) override;
    LinkResult MidiRequestGroup(ParamNumber start, int count) override;
    LinkResult MidiRequestBlock(t_block_request what, int block, int length) override;
    int MidiReceivedBlockBytes() const override { return receiver_.Exchange().blockBytes; }
    LinkResult MidiSendStatusRequest() override;
    LinkResult MidiSendDataChunk(const QByteArray& bytes32, int chunk) override;
    LinkResult MidiSendWriteBlock(int block, int length) override;
    void MidiSendNote(int channel, int note, int velocity) override;

    LinkResult MidiAwaitAnswer(int timeoutMs, bool warn) override;

    // The opened ports, -1 when none.
    int OpenedInput() const { return inputIndex_; }
    int OpenedOutput() const { return outputIndex_; }

private:
    bool IsOpen() const { return state_ == t_port_state::open; }
    void InstallHandlers(const QString& inputName);
    // When open: waits for an answer still owed, starts the exchange expected describes, traces
    // (debug switch on) and sends the frame.
    LinkResult Send(const QString& trace, const QByteArray& frame, const t_expected_answer& expected);
    // Pumps until the exchange before is complete or the time it was owed has passed.
    void AwaitOwedAnswer();
    void Trace(const QString& text) const;
    // False, with a log line, when a number does not fit a pair.
    bool PairFits(ParamNumber n) const;
    bool ValueFits(int value) const;
    LinkResult Refused(const QString& why) const;
    LinkResult Closed() const;
    // After a failed wait or send: when an opened port is no longer listed, logs it, closes the
    // ports and enters state failed. Returns whether that happened.
    bool PortVanished();
    void ClosePorts();

    LinkContext& ctx_;
    MidiBackend& backend_;
    TMidiInput input_;
    TMidiOutput output_;
    ResponseFlag response_;
    SysExReceiver receiver_;
    QMutex sendLock_;
    // Held for a whole wait; recursive because a wait pumps events that may wait again.
    QRecursiveMutex waitLock_;
    t_port_state state_ = t_port_state::closed;
    QDeadlineTimer owedUntil_;  // until when the current exchange's answer is waited for
    int inputIndex_ = -1;
    int outputIndex_ = -1;
    QString inputName_;
    QString outputName_;
};

}  // namespace kj65
