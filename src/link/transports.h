#pragma once
// The two transports as the command layer drives them. The serial one speaks the FTDI line
// protocol, the MIDI one SysEx frames; both write replies into LinkState and received values
// into ParamMirror of their LinkContext. All calls come from the user-interface thread.
// Every exchange ends in a LinkResult whose reply is only what that exchange received; a device
// that fails while open is reported once in the log and its transport is then in state failed.

#include "link/link_outcome.h"
#include "link/link_types.h"
#include "link/port_choice.h"

#include <QList>
#include <QString>

#include <functional>

namespace kj65 {

// How long the announce handshake of a block waits: the pause after the announcing line, then
// ackReads reads of ackMs each for the module's ACK.
struct t_announce_timing {
    int settleMs = 0;
    int ackReads = 4;
    int ackMs = 0;
};

class FtdiSerialPort {
public:
    virtual ~FtdiSerialPort() = default;

    // Builds the device table; marks the transport closed without closing an open handle.
    virtual QList<FtdiDeviceEntry> FtdiListDevices() = 0;
    // Opens entry index of the table: "### USB connected" or the error status text.
    virtual QString FtdiOpen(int index) = 0;
    virtual void FtdiSetLine57600() = 0;
    // Drains the input, sends CR and waits for the prompt.
    virtual bool FtdiSync() = 0;
    virtual void FtdiClose() = 0;
    virtual t_port_state FtdiState() const = 0;
    bool FtdiIsOpen() const { return FtdiState() == t_port_state::open; }

    virtual void FtdiWriteByte(quint8 byte) = 0;
    virtual bool FtdiReadByte(int timeoutMs, quint8& byte) = 0;
    virtual void FtdiSendLine(const QString& text) = 0;
    // Sends a line and waits for the prompt: ok with the last reply line (also in
    // lastReplyLine), no_reply after the time-out, link_closed when the device is not open.
    virtual LinkResult FtdiExchange(const QString& text, int timeoutMs) = 0;
    virtual LinkResult FtdiAwaitPrompt(int timeoutMs) = 0;
    // ok on ACK, module_error on NAK, no_reply when neither came.
    virtual LinkResult FtdiBinarySet(ParamNumber param, int value) = 0;
    virtual LinkResult FtdiSendValues(ParamNumber start, int count) = 0;
    virtual LinkResult FtdiRequestValues(ParamNumber start, int count) = 0;
    // Sends n bytes of the data buffer as a data block.
    virtual LinkResult FtdiSendBlock(int n) = 0;
    // Sends command, receives a data block of n bytes into the data buffer; module_error for a
    // wrong block mark or sum.
    virtual LinkResult FtdiReceiveBlock(const QString& command, int n) = 0;
    // A block the module is told of first: sends the line announce ("8600=<n>", "RCB=1") without
    // waiting for a reply, pauses, then reads for the module's ACK (logging "# INFO: Get ACK
    // Retry #<j>" before every read but the first; value frames the module sends on its own
    // meanwhile are taken, never read as the ACK) and sends n bytes of the data buffer as one
    // data block after it. The block's result; no_reply when no ACK came, link_closed when the
    // device is not open. One call, so nothing else reads the line between announce and block.
    virtual LinkResult FtdiSendAnnouncedBlock(const QString& announce, int n, const t_announce_timing& timing) = 0;
    // Picks up what the module sends on its own and notices a device that went away. Does
    // nothing while another call of the transport runs: it never takes an exchange's bytes.
    virtual void FtdiPoll() = 0;
    // handler is called from the event loop when input arrives or the device fails while no
    // call runs (the link then polls). A transport without such a signal never calls it.
    virtual void FtdiSetInputHandler(const std::function<void()>& /*handler*/) {}
};

// The MIDI data frames the module answers with a data block.
enum class t_block_request { flash_block, eeprom, edit_pages, cc_pages };

class MidiSysExPort {
public:
    virtual ~MidiSysExPort() = default;

    // Enumerates the ports again; names in system order.
    virtual void MidiEnumeratePorts() = 0;
    virtual QStringList MidiInputPorts() const = 0;
    virtual QStringList MidiOutputPorts() const = 0;
    // Opens the checked input and output nearest the end of each list (nothing when open).
    virtual void MidiOpen(const PortChoice& choice) = 0;
    // Forgets that the ports are open without closing them (Connect re-enumerates after it).
    virtual void MidiMarkClosed() = 0;
    virtual void MidiClose() = 0;
    virtual t_port_state MidiState() const = 0;
    bool MidiIsOpen() const { return MidiState() == t_port_state::open; }

    // Request frames. Each starts a new exchange: it forgets every answer, text and block of the
    // earlier ones, then sends, and says whether the frame went out: ok, refused (with a log
    // line; nothing sent) or link_closed. MidiAwaitAnswer then waits for this exchange's answer.
    virtual LinkResult MidiSendCommandText(const QString& text) = 0;  // 03, or 17 without "="
    virtual LinkResult MidiRequestParamText(ParamNumber n) = 0;       // 17
    virtual LinkResult MidiSetValue(ParamNumber n, int value) = 0;    // 07
    // 07 with count values, then its own wait of count * 50 + 100 ms: the result of that wait.
    virtual LinkResult MidiSendGroup(ParamNumber start, int count) = 0;
    virtual LinkResult MidiRequestGroup(ParamNumber start, int count) = 0;  // 09
    virtual LinkResult MidiRequestBlock(t_block_request what, int block, int length) = 0;
    // Bytes the data frame answering the current block request delivered; -1 while none came.
    virtual int MidiReceivedBlockBytes() const = 0;
    // 01: asks for the status again; answered by a status frame, like a data chunk.
    virtual LinkResult MidiSendStatusRequest() = 0;
    virtual LinkResult MidiSendDataChunk(const QByteArray& bytes32, int chunk) = 0;  // 20
    virtual LinkResult MidiSendWriteBlock(int block, int length) = 0;                  // 21
    virtual void MidiSendNote(int channel, int note, int velocity) = 0;

    // Runs the event loop until the frame answering the current exchange arrived or timeoutMs
    // passed: ok (reply: the text of a text answer), module_error (a status frame with error
    // bits), no_reply (with the time-out warning when warn) or link_closed (the port vanished).
    // Frames that answer nothing waiting (late, foreign) never end the wait.
    virtual LinkResult MidiAwaitAnswer(int timeoutMs, bool warn) = 0;
    // Whether an answer came, error or not (the described wait).
    bool MidiWaitResponse(int timeoutMs, bool warn)
    {
        const Outcome o = MidiAwaitAnswer(timeoutMs, warn).outcome;
        return o == Outcome::ok || o == Outcome::module_error;
    }
};

}  // namespace kj65
