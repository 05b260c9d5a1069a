#pragma once
// Scripted stand-ins for the two transports: each answers command texts from a table the test
// fills and records what the command layer sent.

#include "link/link.h"

#include <QMap>
#include <QStringList>

namespace kj65::test {

// ok, or no reply.
inline LinkResult Answered(bool answered)
{
    return answered ? LinkResult::Success() : LinkResult::Failure(Outcome::no_reply, QStringLiteral("silent"));
}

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
    t_port_state FtdiState() const override { return open ? t_port_state::open : t_port_state::closed; }
    void FtdiWriteByte(quint8) override {}
    bool FtdiReadByte(int, quint8&) override { return false; }
    void FtdiSendLine(const QString& text) override { sentLines << text; }
    LinkResult FtdiExchange(const QString& text, int) override
    {
        sentLines << text;
        ctx_.state.lastReplyLine.clear();
        if (!syncWorks || !replies.contains(text))
            return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no prompt"));
        ctx_.state.lastReplyLine = replies.value(text);
        return LinkResult::Success(ctx_.state.lastReplyLine);
    }
    LinkResult FtdiAwaitPrompt(int) override { return Answered(syncWorks); }
    LinkResult FtdiBinarySet(ParamNumber p, int v) override
    {
        binarySets.append({p, v});
        return binaryAnswer;
    }
    LinkResult FtdiSendValues(ParamNumber, int) override { return Answered(false); }
    LinkResult FtdiRequestValues(ParamNumber, int) override { return Answered(false); }
    LinkResult FtdiSendBlock(int) override { return Answered(false); }
    LinkResult FtdiReceiveBlock(const QString& command, int) override
    {
        sentLines << command;
        return Answered(replies.contains(command));
    }
    LinkResult FtdiSendAnnouncedBlock(const QString& announce, int, const t_announce_timing&) override
    {
        sentLines << announce;
        return Answered(false);
    }
    LinkResult binaryAnswer = LinkResult::Success();  // what the module answers a binary set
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
    t_port_state MidiState() const override { return open ? t_port_state::open : t_port_state::closed; }
    LinkResult MidiSendCommandText(const QString& text) override { return Answer(QStringLiteral("cmd ") + text, text); }
    LinkResult MidiRequestParamText(ParamNumber n) override
    {
        return Answer(QStringLiteral("text %1").arg(n), QString::number(n) + QLatin1Char('?'));
    }
    LinkResult MidiSetValue(ParamNumber n, int v) override
    {
        frames << QStringLiteral("set %1=%2").arg(n).arg(v);
        answer = statusErrors ? LinkResult::Failure(Outcome::module_error, QStringLiteral("CmdErr"))
                              : LinkResult::Success();  // a status frame answers every set
        return LinkResult::Success();
    }
    LinkResult MidiSendGroup(ParamNumber start, int count) override
    {
        frames << QStringLiteral("group %1,%2").arg(start).arg(count);
        return NoAnswer();
    }
    LinkResult MidiRequestGroup(ParamNumber start, int count) override
    {
        frames << QStringLiteral("request %1,%2").arg(start).arg(count);
        NoAnswer();
        return LinkResult::Success();
    }
    LinkResult MidiRequestBlock(t_block_request, int block, int length) override
    {
        frames << QStringLiteral("block %1,%2").arg(block).arg(length);
        answer = Answered(blockBytes >= 0 || statusOnly);
        return LinkResult::Success();
    }
    int MidiReceivedBlockBytes() const override { return blockBytes; }
    LinkResult MidiSendStatusRequest() override { return LinkResult::Success(); }
    LinkResult MidiSendDataChunk(const QByteArray&, int) override { return LinkResult::Success(); }
    LinkResult MidiSendWriteBlock(int, int) override { return LinkResult::Success(); }
    void MidiSendNote(int, int, int) override {}
    LinkResult MidiAwaitAnswer(int, bool warn) override
    {
        if (answer.outcome == Outcome::no_reply && warn)
            ctx_.LogLine(QStringLiteral("### WARNING: SysEx Response Timeout!"));
        return answer;
    }
    int statusErrors = 0;  // error bits of the status frame that answers a set

private:
    LinkResult Answer(const QString& trace, const QString& key)
    {
        frames << trace;
        answer = replies.contains(key) ? LinkResult::Success(replies.value(key)) : Answered(false);
        return LinkResult::Success();
    }
    LinkResult NoAnswer()
    {
        answer = Answered(false);
        return answer;
    }
    LinkResult answer = Answered(false);  // what the next wait returns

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
