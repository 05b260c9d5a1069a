#pragma once
// The command layer: the one connection of a program. Callers name a parameter, a value, a
// command text and a time-out and get the outcome and the reply, whichever transport is open;
// each caller decides what a failure means for it.

#include "link/board_info.h"
#include "link/link_context.h"
#include "link/link_outcome.h"
#include "link/link_prompter.h"
#include "link/link_types.h"
#include "link/port_choice.h"
#include "link/transports.h"

#include <QObject>

#include <functional>

namespace kj65 {

class Link : public QObject {
    Q_OBJECT
public:
    explicit Link(LinkContext& context, QObject* parent = nullptr);

    // Either may be null: that transport then lists nothing and never opens.
    void SetTransports(FtdiSerialPort* ftdi, MidiSysExPort* midi);
    void SetPrompter(LinkPrompter* prompter);

    LinkContext& Context() { return ctx_; }
    LinkState& State() { return ctx_.state; }
    PortChoice& Choice() { return choice_; }

    LinkKind Kind() const;
    bool IsConnected() const { return connected_; }

    void Connect(bool silent);
    // Connects silently with the previous port selection: the MIDI ports the last MIDI connect
    // opened, by their full names, never another module's. While the module restarts its USB
    // ports may be gone; they are waited for up to waitMs. No dialog, no verify; false (with a
    // log line) when they did not come back or could not be opened.
    bool ReopenMidiPorts(int waitMs);
    // The full names of the MIDI ports the last MIDI connect opened; empty before one did.
    QString OpenedMidiInput() const { return openedInput_; }
    QString OpenedMidiOutput() const { return openedOutput_; }
    // Closes only the MIDI ports (a restart), without log lines.
    void CloseMidiPorts();
    // The board serial number ("242?") of the module, read when a MIDI connection was made and
    // by every board information read; -1 when it is not known. A restart compares it.
    int ModuleSerial() const { return moduleSerial_; }
    // Asks the module for its serial number; -1 when it did not say.
    int ReadModuleSerial();
    void Disconnect();
    // Closes both transports without log lines (program end).
    void CloseAll();
    bool VerifyLink(int retries);
    // Fills BoardInfo. False, with a log line naming each field the module left unanswered or
    // answered with something that is not a value, when any did: those fields then hold what
    // their parsing makes of the reply (-1 for numbers) and must not be taken for the module's.
    bool ReadBoardInfo();

    // ---- Outcomes ---------------------------------------------------------------------------
    // "<n>?": module_error when the reply contains "ERR".
    LinkResult Query(ParamNumber n, int timeoutMs);
    // "<n>=<v>": over the serial cable 1000..1384 as a binary frame (ACK or NAK), else a text
    // line; over MIDI a set-value frame answered by a status frame. module_error for a NAK,
    // status error bits or a reply containing "ERR". An error reply ("ERR" after its first
    // character, no "SD" card report) is logged as "# ERROR on Cmd: <n>=<v> -> <reply>".
    LinkResult Set(ParamNumber n, int value, int timeoutMs);
    // A command line and its reply; a comment ("/...") is not sent and is ok. Text that would
    // split the line or the frame is refused. module_error when the reply contains "ERR".
    LinkResult Command(const QString& text, int timeoutMs);
    // A command line the module answers by doing, not by a reply (a restart): ok when it went
    // out, nothing is waited for. An empty text or a comment is not sent and is ok.
    LinkResult Send(const QString& text);
    LinkResult SendValues(ParamNumber start, int count);
    LinkResult RequestValues(ParamNumber start, int count);
    // One block or page into the data buffer; only the whole block answering this request is ok.
    LinkResult Read(t_block_request what, int block = 0);
    LinkResult ReadCcSet(int set);

    void LogLine(const QString& text) { ctx_.LogLine(text); }
    void ClearLog();
    // Picks up what the serial module sends on its own and notices a device that went away.
    // Runs by itself whenever the serial transport reports input while no call of it runs.
    void Poll();

    t_BoardInfo BoardInfo;
    t_BoardInfo SavedBoardInfo;  // taken before a full update

    // ---- Ports and transfers (link_transfers.cpp) ---------------------------------------------
    // What each transport offers now: the serial devices and the MIDI ports, enumerated again;
    // nothing is selected, opened or closed.
    PortChoice ListPorts();
    // A note on the open MIDI link (notes travel over MIDI only; elsewhere nothing is sent).
    void SendNote(int channel, int note, int velocity);
    // The serial cable: drains the line, sends CR and waits for the prompt; MIDI has nothing to
    // align and is ok.
    LinkResult Sync();
    // The data buffer's first length bytes (a multiple of 32, at most 4096) into the module's
    // temporary array. Serial: what the module sent on its own is taken first, then
    // "8600=<length>" and the block after the module's ACK, up to 4 attempts ("# INFO: Send
    // Block Retry #<n>"); the block's closing reply decides. MIDI: length / 32 chunks, each
    // answered (SendChunk); "# ERROR: SysEx Retry failed!" when the module is stuck. Any failure
    // logs "# ERROR: Block transfer failed!".
    LinkResult SendTemporary(int length);
    // Serial only: the data buffer's first 4096 bytes announced by "RCB=1" and sent after the
    // module's ACK, up to 4 attempts. Not stored until StoreFlashBlock.
    LinkResult SendFlashBlock();
    // MIDI only: one 32-byte chunk numbered chunk, answered by a status frame. A chunk the module
    // refuses is sent again (with a warning line); one left unanswered is followed by status
    // requests until one is answered; up to 4 sends. no_reply: stuck, the module answered
    // neither the chunk nor any status request; module_error: not taken after 4 sends.
    LinkResult SendChunk(const QByteArray& bytes32, int chunk);
    // Stores what was just sent as flash block `block`: serial "WFB=<block>", up to 4 tries ("#
    // INFO: Store Block Retry #<k>", the reply of each failed try in the log); MIDI the
    // write-block frame for length bytes and its answer.
    LinkResult StoreFlashBlock(int block, int length);
    // A ScanCore that runs until the next restart (serial only): "RCS=<n>" and the n 32-bit words
    // of words, least significant byte first, one word a millisecond; eachWord(i) before word i.
    LinkResult SendScanCore(const QByteArray& words, const std::function<void(qint64)>& eachWord);

signals:
    void connectedChanged(bool connected);

private:
    bool Debug() const { return ctx_.Debug(); }
    // The serial announce handshake with its attempts ("# INFO: Send Block Retry #<n>").
    LinkResult SendAnnounced(const QString& announce, int n, const t_announce_timing& timing);
    LinkResult SendTemporaryChunks(int length);
    void SetConnected(bool connected);
    void ListenForUnaskedInput();
    // After every exchange: a transport whose device failed is no longer open; say so once.
    void NoteDeviceState();
    LinkResult Closed() const;
    static LinkResult Refused();
    LinkResult JudgeText(LinkResult result) const;
    LinkResult Finish(LinkResult result);
    // Finish, with the "<-- " trace of a reply longer than traceLongerThan characters.
    LinkResult Replied(const LinkResult& result, int traceLongerThan);
    void OpenChosenFtdi();
    void OpenChosenMidi();
    bool VerifyFtdi(int retries);
    bool VerifyMidi(int retries);
    void LogReply(const QString& reply, int longerThan);
    // Refuses a text a command line cannot carry, with a log line.
    bool Sendable(const QString& text);

    LinkContext& ctx_;
    FtdiSerialPort* ftdi_ = nullptr;
    MidiSysExPort* midi_ = nullptr;
    LinkPrompter defaultPrompter_;
    LinkPrompter* prompter_ = &defaultPrompter_;
    PortChoice choice_;
    bool connected_ = false;
    QString openedInput_;
    QString openedOutput_;
    int moduleSerial_ = -1;
};

}  // namespace kj65
