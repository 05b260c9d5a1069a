#pragma once
// The MIDI transport: the command language in SysEx frames over one input and one output port
// of a MidiBackend. Senders and waits run on the user-interface thread, the receive handlers on
// the backend's input thread.

#include "link/event_wait.h"
#include "link/link_context.h"
#include "link/midi_ports.h"
#include "link/sysex_receiver.h"
#include "link/transports.h"

#include <QMutex>
#include <QRecursiveMutex>

#include <atomic>

namespace kj65 {

class MidiSysExTransport : public MidiSysExPort {
public:
    MidiSysExTransport(LinkContext& ctx, MidiBackend& backend);
    ~MidiSysExTransport() override;

    void MidiEnumeratePorts() override;
    QStringList MidiInputPorts() const override { return input_.Devices; }
    QStringList MidiOutputPorts() const override { return output_.Devices; }
    void MidiOpen(const PortChoice& choice) override;
    void MidiMarkClosed() override { open_ = false; }
    void MidiClose() override;
    t_port_state MidiState() const override { return open_ ? t_port_state::open : t_port_state::closed; }

    LinkResult MidiSendCommandText(const QString& text) override;
    LinkResult MidiRequestParamText(ParamNumber n) override;
    LinkResult MidiSetValue(ParamNumber n, int value) override;
    LinkResult MidiSendGroup(ParamNumber start, int count) override;
    LinkResult MidiRequestGroup(ParamNumber start, int count) override;
    LinkResult MidiRequestBlock(t_block_request what, int block, int length) override;
    int MidiReceivedBlockBytes() const override { return receiver_.ReceivedBlockBytes(); }
    LinkResult MidiSendStatusRequest() override;
    LinkResult MidiSendDataChunk(const QByteArray& bytes32, int chunk) override;
    LinkResult MidiSendWriteBlock(int block, int length) override;
    void MidiSendNote(int channel, int note, int velocity) override;

    LinkResult MidiAwaitAnswer(int timeoutMs, bool warn) override;

    // The opened ports, -1 when none.
    int OpenedInput() const { return inputIndex_; }
    int OpenedOutput() const { return outputIndex_; }

private:
    void InstallHandlers(const QString& inputName);
    // When open: traces (debug switch on), clears the response flag and sends the frame.
    LinkResult Send(const QString& trace, const QByteArray& frame, bool clearsResponse = true);
    void Trace(const QString& text) const;
    // False, with a log line, when a parameter number does not fit a pair.
    bool PairFits(ParamNumber n) const;
    LinkResult Refused(const QString& why) const;

    LinkContext& ctx_;
    TMidiInput input_;
    TMidiOutput output_;
    ResponseFlag response_;
    SysExReceiver receiver_;
    QMutex sendLock_;
    // Held for a whole wait; recursive because a wait pumps events that may wait again.
    QRecursiveMutex waitLock_;
    std::atomic<bool> open_{false};
    int inputIndex_ = -1;
    int outputIndex_ = -1;
};

}  // namespace kj65
