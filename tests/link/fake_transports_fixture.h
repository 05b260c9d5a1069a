#pragma once
// Scripted stand-ins for the two transports: each answers command texts from a table the test
// fills and records what the command layer sent.

#include "link/link.h"

#include <QMap>
#include <QStringList>

namespace kj65::test {

// The module's answers: command text ("254?", "9995=1") to reply text; missing means silence.
using Script = QMap<QString, QString>;

class FakeFtdi : public FtdiSerialPort {
public:
    explicit FakeFtdi(LinkContext& ctx) : ctx_(ctx) {}

    Script replies;
    QList<FtdiDeviceEntry> devices{{QStringLiteral("KJ000001"), QStringLiteral("KJ6.5 FT232R"), {}}};
    bool syncWorks = true;
    QStringList sentLines;           // lines and exchanges in order
    QList<QPair<int, int>> binarySets;
    bool open = false;

    QList<FtdiDeviceEntry> FtdiListDevices() override { return devices; }
    QString FtdiOpen(int index) override
    {
        if (index < 0 || index >= devices.size())
            return QStringLiteral("### ERROR: Device not present");
        open = true;
        return QStringLiteral("### USB connected");
    }
    void FtdiSetLine57600() override {}
    bool FtdiSync() override { return open && syncWorks; }
    void FtdiClose() override { open = false; }
    bool FtdiIsOpen() const override { return open; }
    void FtdiWriteByte(quint8) override {}
    bool FtdiReadByte(int, quint8&) override { return false; }
    void FtdiSendLine(const QString& text) override { sentLines << text; }
    bool FtdiExchange(const QString& text, int) override
    {
        sentLines << text;
        ctx_.state.lastReplyLine.clear();
        if (!syncWorks || !replies.contains(text))
            return false;
        ctx_.state.lastReplyLine = replies.value(text);
        return true;
    }
    bool FtdiAwaitPrompt(int) override { return syncWorks; }
    bool FtdiBinarySet(ParamNumber p, int v) override
    {
        binarySets.append({p, v});
        return true;
    }
    void FtdiSendValues(ParamNumber, int) override {}
    bool FtdiRequestValues(ParamNumber, int) override { return false; }
    bool FtdiSendBlock(int) override { return false; }
    bool FtdiReceiveBlock(const QString& command, int) override
    {
        sentLines << command;
        return replies.contains(command);
    }
    void FtdiPoll() override {}

private:
    LinkContext& ctx_;
};

class FakeMidi : public MidiSysExPort {
public:
    explicit FakeMidi(LinkContext& ctx) : ctx_(ctx) {}

    Script replies;
    QStringList inputs{QStringLiteral("Midi Through"), QStringLiteral("KJ6.5 MIDI 1")};
    QStringList outputs{QStringLiteral("Midi Through"), QStringLiteral("KJ6.5 MIDI 1")};
    QStringList frames;  // a readable trace of what was sent
    int openedInput = -1;
    int openedOutput = -1;
    bool open = false;
    bool responded = false;
    int blockBytes = -1;      // what a block request delivers
    bool statusOnly = false;  // a block request answered by a status frame

    void MidiEnumeratePorts() override {}
    QStringList MidiInputPorts() const override { return inputs; }
    QStringList MidiOutputPorts() const override { return outputs; }
    void MidiOpen(const PortChoice& choice) override
    {
        openedInput = choice.LastCheckedInput();
        openedOutput = choice.LastCheckedOutput();
        open = openedInput >= 0 && openedOutput >= 0;
    }
    void MidiMarkClosed() override { open = false; }
    void MidiClose() override { open = false; }
    bool MidiIsOpen() const override { return open; }
    void MidiSendCommandText(const QString& text) override { Answer(QStringLiteral("cmd ") + text, text); }
    void MidiRequestParamText(ParamNumber n) override
    {
        Answer(QStringLiteral("text %1").arg(n), QString::number(n) + QLatin1Char('?'));
    }
    void MidiSetValue(ParamNumber n, int v) override
    {
        frames << QStringLiteral("set %1=%2").arg(n).arg(v);
        responded = true;  // a status frame answers every set
    }
    void MidiSendGroup(ParamNumber start, int count) override { frames << QStringLiteral("group %1,%2").arg(start).arg(count); }
    void MidiRequestGroup(ParamNumber start, int count) override { frames << QStringLiteral("request %1,%2").arg(start).arg(count); }
    void MidiRequestBlock(t_block_request, int block, int length) override
    {
        frames << QStringLiteral("block %1,%2").arg(block).arg(length);
        responded = blockBytes >= 0 || statusOnly;
    }
    int MidiReceivedBlockBytes() const override { return blockBytes; }
    void MidiSendStatusRequest() override {}
    void MidiSendDataChunk(const QByteArray&, int) override {}
    void MidiSendWriteBlock(int, int) override {}
    void MidiSendNote(int, int, int) override {}
    bool MidiWaitResponse(int, bool warn) override
    {
        if (!responded && warn)
            ctx_.LogLine(QStringLiteral("### WARNING: SysEx Response Timeout!"));
        return responded;
    }

private:
    void Answer(const QString& trace, const QString& key)
    {
        frames << trace;
        responded = replies.contains(key);
        if (responded)
            ctx_.state.SetLastReplyText(replies.value(key));
    }

    LinkContext& ctx_;
};

// A fresh context, link and both fakes; the log is collected as lines.
struct LinkFixture {
    LinkContext ctx;
    FakeFtdi ftdi{ctx};
    FakeMidi midi{ctx};
    Link link{ctx};
    QStringList log;

    LinkFixture()
    {
        link.SetTransports(&ftdi, &midi);
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
    }
    // Opens the chosen transport directly, as a successful Connect leaves it.
    void OpenFtdi() { ftdi.open = true; }
    void OpenMidi() { midi.open = true; }
};

// A module that answers everything ReadBoardInfo and VerifyLink ask.
Script HealthyModule();

}  // namespace kj65::test
