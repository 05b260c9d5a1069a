#pragma once
// The command layer: the one connection of a program. Callers name a parameter, a value, a
// command text and a time-out and get a success flag and the reply, whichever transport is open.

#include "link/board_info.h"
#include "link/link_context.h"
#include "link/link_prompter.h"
#include "link/link_types.h"
#include "link/port_choice.h"
#include "link/transports.h"

#include <QObject>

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
    FtdiSerialPort* Ftdi() const { return ftdi_; }
    MidiSysExPort* Midi() const { return midi_; }

    LinkKind Kind() const;
    bool IsConnected() const { return connected_; }

    void Connect(bool silent);
    void Disconnect();
    // Closes both transports without log lines (program end).
    void CloseAll();
    bool VerifyLink(int retries);
    bool ReadBoardInfo();

    bool QueryParam(ParamNumber n, int timeoutMs, QString& reply);
    bool SetParam(ParamNumber n, int value, int timeoutMs, QString& reply);
    void SendLine(const QString& text);
    bool SendCommand(const QString& text, int timeoutMs, QString& reply);
    bool SendCommand(const QString& text, int timeoutMs);
    bool SendCommand(const QString& text);
    void SendParamBlock(ParamNumber start, int count);
    void RequestParamBlock(ParamNumber start, int count);

    // Block and page reads into the data buffer.
    bool ReadFlashBlock(int block);
    bool ReadEeprom();
    bool ReadEditPages();
    bool ReadCcPages(int set);

    void LogLine(const QString& text) { ctx_.LogLine(text); }
    void ClearLog();

    t_BoardInfo BoardInfo;
    t_BoardInfo SavedBoardInfo;  // taken before a full update

signals:
    void connectedChanged(bool connected);

private:
    bool Debug() const { return ctx_.Debug(); }
    void SetConnected(bool connected);
    void OpenChosenFtdi();
    void OpenChosenMidi();
    bool VerifyFtdi(int retries);
    bool VerifyMidi(int retries);
    void LogReply(const QString& reply, int longerThan);
    QString Ask(ParamNumber n, int timeoutMs);  // SendCommand("<n>?") with the reply
    bool ReadBlock(const QString& ftdiCommand, t_block_request what, int block, int length, int midiWaitMs);

    LinkContext& ctx_;
    FtdiSerialPort* ftdi_ = nullptr;
    MidiSysExPort* midi_ = nullptr;
    LinkPrompter defaultPrompter_;
    LinkPrompter* prompter_ = &defaultPrompter_;
    PortChoice choice_;
    bool connected_ = false;
};

}  // namespace kj65
