#pragma once
// Scripted stand-ins for the two transports, for tests of the command layer and the cores above it
// without a module. Each answers command texts from a script the test fills, plays a module
// taking uploads (acknowledgements, block, chunk, write-block and ping answers the test sets) and
// records what the command layer sent. Both start closed; a successful connect opens them.

#include "link/link.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace kj65::test {

// A failure says "test": a log line that quotes it shows where it came from.
inline LinkResult Result(Outcome o, const QString& reply = {})
{
    return o == Outcome::ok ? LinkResult::Success(reply) : LinkResult::Failure(o, QStringLiteral("test"), reply);
}

// ok, or no reply.
inline LinkResult Answered(bool answered) { return Result(answered ? Outcome::ok : Outcome::no_reply); }

// The module's answers: command text ("254?", "9995=1") to reply text.
using Script = QMap<QString, QString>;

// What the scripted module replies to a command text: its script's reply, `unlisted` for a text
// the script lacks (none: silence), silence for a silent line.
struct ScriptedReplies {
    Script replies;
    std::optional<QString> unlisted;
    QSet<QString> silentLines;

    std::optional<QString> ReplyTo(const QString& text) const
    {
        if (silentLines.contains(text))
            return std::nullopt;
        if (replies.contains(text))
            return replies.value(text);
        return unlisted;
    }
};

// Serial side. "RCB=1" and "8600=<n>" are acknowledged unless told otherwise; block frames are
// answered from a queue (then ok); "WFB=<n>" is silent for a block in wfbFailing.
class FakeFtdi : public FtdiSerialPort, public ScriptedReplies {
public:
    explicit FakeFtdi(LinkContext& ctx) : ctx_(ctx) {}

    QList<FtdiDeviceEntry> devices{{QStringLiteral("KJ000001"), QStringLiteral("KJ6.5 FT232R"), {}}};
    bool open = false;
    bool syncWorks = true;              // false: the module is silent
    int unackedAnnouncements = 0;       // this many announcements get no ACK
    QList<Outcome> blockAnswers;        // answers of the next block frames; ok when empty
    QSet<int> wfbFailing;               // blocks whose store is never confirmed
    LinkResult binaryAnswer = LinkResult::Success();  // what the module answers a binary set
    std::function<void()> onBlock;      // runs after a block frame

    QStringList lines;                      // every line, exchange and block request, in order
    QList<QPair<QString, int>> exchanges;   // lines that waited for the prompt, with the time-out
    QList<QPair<int, int>> binarySets;
    QList<QByteArray> blocks;               // every block frame's bytes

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
    bool FtdiReadByte(int, quint8& byte) override
    {
        if (!ack_)
            return false;
        ack_ = false;
        byte = 0x06;
        return true;
    }
    void FtdiSendLine(const QString& text) override
    {
        lines << text;
        if (text == QLatin1String("RCB=1") || text.startsWith(QLatin1String("8600=")))
            ack_ = unackedAnnouncements-- <= 0;
    }
    LinkResult FtdiExchange(const QString& text, int timeoutMs) override
    {
        lines << text;
        exchanges.append({text, timeoutMs});
        ctx_.state.lastReplyLine.clear();
        if (!open)
            return Result(Outcome::link_closed);
        const std::optional<QString> reply = ReplyTo(text);
        if (!syncWorks || !reply || (text.startsWith(QLatin1String("WFB=")) && wfbFailing.contains(text.mid(4).toInt())))
            return Result(Outcome::no_reply);
        ctx_.state.lastReplyLine = *reply;
        return Result(Outcome::ok, *reply);
    }
    LinkResult FtdiAwaitPrompt(int) override { return Answered(syncWorks); }
    LinkResult FtdiBinarySet(ParamNumber p, int v) override
    {
        binarySets.append({p, v});
        return binaryAnswer;
    }
    LinkResult FtdiSendValues(ParamNumber, int) override { return Result(Outcome::ok); }
    LinkResult FtdiRequestValues(ParamNumber, int) override { return Result(Outcome::ok); }
    LinkResult FtdiSendBlock(int n) override
    {
        blocks << ctx_.data.Read(0, n);
        const Outcome o = blockAnswers.isEmpty() ? Outcome::ok : blockAnswers.takeFirst();
        if (onBlock)
            onBlock();
        return Result(o);
    }
    // A block request is answered when the script holds its command.
    LinkResult FtdiReceiveBlock(const QString& command, int) override
    {
        lines << command;
        return Answered(replies.contains(command));
    }
    LinkResult FtdiSendAnnouncedBlock(const QString& announce, int n, const t_announce_timing&) override
    {
        if (!open)
            return Result(Outcome::link_closed);
        FtdiSendLine(announce);
        quint8 ack = 0;
        return FtdiReadByte(0, ack) ? FtdiSendBlock(n) : Result(Outcome::no_reply);
    }
    void FtdiPoll() override {}

    // Lines other than "RCB=1" and "WFB=...".
    QStringList CommandLines() const
    {
        QStringList out;
        for (const QString& l : lines)
            if (l != QLatin1String("RCB=1") && !l.startsWith(QLatin1String("WFB=")))
                out << l;
        return out;
    }

private:
    LinkContext& ctx_;
    bool ack_ = false;
};

// MIDI side: every frame is answered as the test sets it; text commands from the script. Records
// a readable trace of the frames, the command texts, chunks, write-blocks and pings.
class FakeMidi : public MidiSysExPort, public ScriptedReplies {
public:
    explicit FakeMidi(LinkContext& ctx) : ctx_(ctx) {}

    struct Chunk {
        int index;
        QByteArray bytes;
    };
    struct Write {
        int block;
        int length;
        bool operator==(const Write&) const = default;
    };

    QStringList inputs{QStringLiteral("Midi Through"), QStringLiteral("KJ6.5 MIDI 1")};
    QStringList outputs{QStringLiteral("Midi Through"), QStringLiteral("KJ6.5 MIDI 1")};
    bool open = false;
    int blockBytes = -1;      // what a block request delivers
    bool statusOnly = false;  // a block request answered by a status frame
    int statusErrors = 0;     // error bits of the status frame that answers a set
    // Answer to the n-th chunk frame sent (0-based, counting resends).
    std::function<Outcome(int)> chunkAnswer = [](int) { return Outcome::ok; };
    Outcome writeAnswer = Outcome::ok;
    Outcome pingAnswer = Outcome::ok;
    std::function<void()> onWrite;

    QStringList frames;    // a readable trace of what was sent
    QStringList commands;  // command texts, queries included
    QList<Chunk> chunks;
    QList<Write> writes;
    int pings = 0;
    int opened = 0;
    int openedInput = -1;
    int openedOutput = -1;

    void MidiEnumeratePorts() override {}
    QStringList MidiInputPorts() const override { return inputs; }
    QStringList MidiOutputPorts() const override { return outputs; }
    void MidiOpen(const PortChoice& choice) override
    {
        ++opened;
        openedInput = choice.LastCheckedInput();
        openedOutput = choice.LastCheckedOutput();
        open = openedInput >= 0 && openedOutput >= 0;
    }
    void MidiMarkClosed() override { open = false; }
    void MidiClose() override { open = false; }
    t_port_state MidiState() const override { return open ? t_port_state::open : t_port_state::closed; }
    LinkResult MidiSendCommandText(const QString& text) override { return Ask(QStringLiteral("cmd ") + text, text); }
    LinkResult MidiRequestParamText(ParamNumber n) override
    {
        return Ask(QStringLiteral("text %1").arg(n), QString::number(n) + QLatin1Char('?'));
    }
    LinkResult MidiSetValue(ParamNumber n, int v) override
    {
        frames << QStringLiteral("set %1=%2").arg(n).arg(v);
        // A status frame answers every set.
        return Sent(statusErrors ? Outcome::module_error : Outcome::ok);
    }
    LinkResult MidiSendGroup(ParamNumber start, int count) override
    {
        frames << QStringLiteral("group %1,%2").arg(start).arg(count);
        answer_ = Result(Outcome::no_reply);
        return answer_;
    }
    LinkResult MidiRequestGroup(ParamNumber start, int count) override
    {
        frames << QStringLiteral("request %1,%2").arg(start).arg(count);
        return Sent(Outcome::no_reply);
    }
    LinkResult MidiRequestBlock(t_block_request, int block, int length) override
    {
        frames << QStringLiteral("block %1,%2").arg(block).arg(length);
        return Sent(blockBytes >= 0 || statusOnly ? Outcome::ok : Outcome::no_reply);
    }
    int MidiReceivedBlockBytes() const override { return blockBytes; }
    LinkResult MidiSendStatusRequest() override
    {
        ++pings;
        return Sent(pingAnswer);
    }
    LinkResult MidiSendDataChunk(const QByteArray& bytes32, int chunk) override
    {
        if (!open)
            return Result(Outcome::link_closed);
        chunks << Chunk{chunk, bytes32};
        return Sent(chunkAnswer(int(chunks.size()) - 1));
    }
    LinkResult MidiSendWriteBlock(int block, int length) override
    {
        if (!open)
            return Result(Outcome::link_closed);
        writes << Write{block, length};
        if (onWrite)
            onWrite();
        return Sent(writeAnswer);
    }
    void MidiSendNote(int, int, int) override {}
    LinkResult MidiAwaitAnswer(int, bool warn) override
    {
        if (!open)
            return Result(Outcome::link_closed);
        if (answer_.outcome == Outcome::no_reply && warn)
            ctx_.LogLine(QStringLiteral("### WARNING: SysEx Response Timeout!"));
        return answer_;
    }

private:
    // A command text goes out; the next wait returns the script's reply to it.
    LinkResult Ask(const QString& trace, const QString& text)
    {
        if (!open)
            return Result(Outcome::link_closed);
        frames << trace;
        commands << text;
        const std::optional<QString> reply = ReplyTo(text);
        answer_ = reply ? Result(Outcome::ok, *reply) : Result(Outcome::no_reply);
        return Result(Outcome::ok);
    }
    // The frame went out; the next wait returns answer.
    LinkResult Sent(Outcome answer)
    {
        answer_ = Result(answer);
        return Result(Outcome::ok);
    }

    LinkContext& ctx_;
    LinkResult answer_ = Result(Outcome::no_reply);
};

}  // namespace kj65::test
