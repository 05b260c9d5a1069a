#pragma once
// The two transports as the command layer drives them. The serial one speaks the FTDI line
// protocol, the MIDI one SysEx frames; both write replies into LinkState and received values
// into ParamMirror of their LinkContext. All calls come from the user-interface thread.

#include "link/link_types.h"
#include "link/port_choice.h"

#include <QList>
#include <QString>

namespace kj65 {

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
    virtual bool FtdiIsOpen() const = 0;

    virtual void FtdiWriteByte(quint8 byte) = 0;
    virtual bool FtdiReadByte(int timeoutMs, quint8& byte) = 0;
    virtual void FtdiSendLine(const QString& text) = 0;
    // Sends a line and waits for the prompt; the last reply line lands in lastReplyLine.
    virtual bool FtdiExchange(const QString& text, int timeoutMs) = 0;
    virtual bool FtdiAwaitPrompt(int timeoutMs) = 0;
    virtual bool FtdiBinarySet(ParamNumber param, int value) = 0;
    virtual void FtdiSendValues(ParamNumber start, int count) = 0;
    virtual bool FtdiRequestValues(ParamNumber start, int count) = 0;
    // Sends n bytes of the data buffer as a data block.
    virtual bool FtdiSendBlock(int n) = 0;
    // Sends command, receives a data block of n bytes into the data buffer.
    virtual bool FtdiReceiveBlock(const QString& command, int n) = 0;
    // Picks up what the module sends on its own (the log window calls it every 10 ms).
    virtual void FtdiPoll() = 0;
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
    virtual bool MidiIsOpen() const = 0;

    // Command frames; each sender clears the response flag (the status request excepted).
    virtual void MidiSendCommandText(const QString& text) = 0;  // 03, or 17 without "="
    virtual void MidiRequestParamText(ParamNumber n) = 0;       // 17
    virtual void MidiSetValue(ParamNumber n, int value) = 0;    // 07
    // 07 with count values, then its own wait of count * 50 + 100 ms.
    virtual void MidiSendGroup(ParamNumber start, int count) = 0;
    virtual void MidiRequestGroup(ParamNumber start, int count) = 0;  // 09
    // Forgets any earlier block, then asks for one.
    virtual void MidiRequestBlock(t_block_request what, int block, int length) = 0;
    // Bytes the data frame answering the last block request delivered; -1 while none came.
    virtual int MidiReceivedBlockBytes() const = 0;
    virtual void MidiSendStatusRequest() = 0;  // 01
    virtual void MidiSendDataChunk(const QByteArray& bytes32, int chunk) = 0;  // 20
    virtual void MidiSendWriteBlock(int block, int length) = 0;                  // 21
    virtual void MidiSendNote(int channel, int note, int velocity) = 0;

    // Runs the event loop until any frame from the module arrived or timeoutMs passed.
    virtual bool MidiWaitResponse(int timeoutMs, bool warn) = 0;
};

}  // namespace kj65
