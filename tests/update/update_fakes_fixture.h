#pragma once
// Stand-ins for the two transports that play a module taking uploads: they record every
// announcement, block, chunk and command line and answer as the test tells them. Beside them a
// fresh link, update services and engine, and a folder for update files.

#include "link/link.h"
#include "update/activation.h"
#include "update/script_interpreter.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace kj65::test {

inline LinkResult Result(Outcome o, const QString& reply = {})
{
    return o == Outcome::ok ? LinkResult::Success(reply) : LinkResult::Failure(o, QStringLiteral("test"), reply);
}

// Serial side: "RCB=1" and "8600=<n>" are acknowledged unless told otherwise, block frames answered from a queue
// (then ok), "WFB=<n>" answered "OK" unless the block is in wfbFailing.
class UploadFtdi : public FtdiSerialPort {
public:
    explicit UploadFtdi(LinkContext& ctx) : ctx_(ctx) {}

    bool open = true;
    bool syncWorks = true;
    int unackedAnnouncements = 0;      // this many announcements get no ACK
    QList<Outcome> blockAnswers;       // answers of the next block frames; ok when empty
    QSet<int> wfbFailing;              // blocks whose store is never confirmed
    QMap<QString, QString> replies;    // other command lines; missing means "OK"
    QSet<QString> silentLines;         // command lines that get no prompt
    QStringList lines;                 // every line sent, in order
    QList<QPair<QString, int>> exchanges;  // lines that waited for the prompt, with the time-out
    QList<QByteArray> blocks;          // every block frame's bytes
    std::function<void()> onBlock;     // runs after a block frame

    QList<FtdiDeviceEntry> FtdiListDevices() override { return {{"KJ1", "KJ6.5", {}}}; }
    QString FtdiOpen(int) override { open = true; return QStringLiteral("### USB connected"); }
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
        if (silentLines.contains(text) ||
            (text.startsWith(QLatin1String("WFB=")) && wfbFailing.contains(text.mid(4).toInt())))
            return Result(Outcome::no_reply);
        ctx_.state.lastReplyLine = replies.value(text, QStringLiteral("OK"));
        return Result(Outcome::ok, ctx_.state.lastReplyLine);
    }
    LinkResult FtdiAwaitPrompt(int) override { return Result(Outcome::ok); }
    LinkResult FtdiBinarySet(ParamNumber, int) override { return Result(Outcome::ok); }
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
    LinkResult FtdiReceiveBlock(const QString&, int) override { return Result(Outcome::no_reply); }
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

// MIDI side: every frame is answered from its policy; text commands from a table ("OK" when
// missing). Records chunks, write-blocks and pings.
class UploadMidi : public MidiSysExPort {
public:
    explicit UploadMidi(LinkContext& ctx) : ctx_(ctx) {}

    struct Chunk {
        int index;
        QByteArray bytes;
    };
    struct Write {
        int block;
        int length;
        bool operator==(const Write&) const = default;
    };

    bool open = true;
    // Answer to the n-th chunk frame sent (0-based, counting resends); ok when it returns ok.
    std::function<Outcome(int)> chunkAnswer = [](int) { return Outcome::ok; };
    Outcome writeAnswer = Outcome::ok;
    Outcome pingAnswer = Outcome::ok;
    QMap<QString, QString> replies;
    QSet<QString> silentLines;
    QList<Chunk> chunks;
    QList<Write> writes;
    QStringList commands;
    int pings = 0;
    std::function<void()> onWrite;

    void MidiEnumeratePorts() override {}
    QStringList MidiInputPorts() const override { return {QStringLiteral("KJ6.5 MIDI 1")}; }
    QStringList MidiOutputPorts() const override { return {QStringLiteral("KJ6.5 MIDI 1")}; }
    void MidiOpen(const PortChoice&) override
    {
        open = true;
        ++opened;
    }
    int opened = 0;
    void MidiMarkClosed() override { open = false; }
    void MidiClose() override { open = false; }
    t_port_state MidiState() const override { return open ? t_port_state::open : t_port_state::closed; }
    LinkResult MidiSendCommandText(const QString& text) override
    {
        if (!open)
            return Result(Outcome::link_closed);
        commands << text;
        answer_ = silentLines.contains(text) ? Result(Outcome::no_reply)
                                             : Result(Outcome::ok, replies.value(text, QStringLiteral("OK")));
        return Result(Outcome::ok);
    }
    LinkResult MidiRequestParamText(ParamNumber n) override { return MidiSendCommandText(QString::number(n) + '?'); }
    LinkResult MidiSetValue(ParamNumber, int) override { return Sent(Outcome::ok); }
    LinkResult MidiSendGroup(ParamNumber, int) override { return Result(Outcome::ok); }
    LinkResult MidiRequestGroup(ParamNumber, int) override { return Sent(Outcome::ok); }
    LinkResult MidiRequestBlock(t_block_request, int, int) override { return Sent(Outcome::no_reply); }
    int MidiReceivedBlockBytes() const override { return -1; }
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
    LinkResult Sent(Outcome answer)
    {
        answer_ = Result(answer);
        return Result(Outcome::ok);
    }
    LinkContext& ctx_;
    LinkResult answer_ = Result(Outcome::no_reply);
};

// Records what reaches the update window.
struct RecordingProgress : TransferProgress {
    QList<qint64> maxima;
    QList<qint64> positions;
    QList<t_transfer_progress> reports;
    std::function<void(const t_transfer_progress&)> onReport;
    void SetMaximum(qint64 m) override { maxima << m; }
    void SetPosition(qint64 p) override { positions << p; }
    void Report(const t_transfer_progress& p) override
    {
        reports << p;
        if (onReport)
            onReport(p);
    }
};

// Answers questions from a list (then leaves them unanswered) and records them.
struct UpdateAnswers : UpdatePrompter {
    QList<t_answer> answers;
    QStringList questions;
    QStringList boxes;
    QString located;  // what the file dialog returns
    int locateCalls = 0;
    t_answer AskYesNo(const QString& text) override
    {
        questions << text;
        return answers.isEmpty() ? t_answer::unanswered : answers.takeFirst();
    }
    void ShowSyncFailureBox(const QString& text) override { boxes << text; }
    QString LocateDreamDfu(const QString&, const QString&) override
    {
        ++locateCalls;
        return located;
    }
};

struct RecordingBoard : BoardView {
    int shown = 0;
    int lampDark = 0;
    QStringList status;
    void ShowBoardInfo(const t_BoardInfo&) override { ++shown; }
    void SetFinalizedLampDark() override { ++lampDark; }
    void SetStatusText(const QString& text) override { status << text; }
};

// Replies of a module to the board information read (both fakes take them).
QMap<QString, QString> BoardReplies();

// A fresh link with both fakes (neither open), services, engine, activation (restarts without
// delay) and script interpreter, with one folder for update and script files.
struct UpdateRig {
    QTemporaryDir dir;
    QString dreamApp;
    LinkContext ctx;
    UploadFtdi ftdi{ctx};
    UploadMidi midi{ctx};
    Link link{ctx};
    UpdateServices services{ctx.log};
    UploadEngine engine{link, services};
    Activation activation{link, services, dreamApp};
    ScriptInterpreter script{link, services, engine, activation, dir.path()};
    RecordingProgress progress;
    UpdateAnswers prompter;
    RecordingBoard board;
    QStringList log;       // log lines delivered so far; Log() delivers the pending ones
    QStringList messages;  // message field lines

    UpdateRig();
    const QStringList& Log()
    {
        QCoreApplication::processEvents();
        return log;
    }
    void UseFtdi() { ftdi.open = true; midi.open = false; }
    void UseMidi() { ftdi.open = false; midi.open = true; }
    void UseNone() { ftdi.open = false; midi.open = false; }
    // Connects as the port dialog or a silent connect would, the module answering the board read.
    bool ConnectFtdi();
    bool ConnectMidi();
    // A script file of these lines in the folder.
    QString Script(const QString& name, const QStringList& lines);
    // Writes a file of size bytes (a pattern) into the folder; returns its path.
    QString File(const QString& name, qint64 size, int seed = 1);
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// Bytes of a recognisable pattern.
QByteArray Pattern(qint64 size, int seed);

}  // namespace kj65::test
