/*
 * Passes each call to whichever transport is open, serial first, and gives the caller one
 * LinkResult. Replies containing "ERR" become module_error, and replies are traced to the log in
 * debug mode. Every exchange ends in Finish, whose NoteDeviceState notices a device that failed
 * and clears the connected state. Connect closes everything, lists the devices and ports,
 * preselects them, asks the prompter or opens silently, verifies the link, closes it when the
 * verify fails and reads the module's serial number over MIDI. connectedChanged is emitted only
 * when that state really changes.
 */
#include "link/link.h"

#include "link/event_wait.h"
#include "link/command_text.h"
#include "link/link_queries.h"
#include "link/reply_parse.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>

namespace kj65 {

using link_queries::kModuleMarker;
using link_queries::kShortTimeout;
using link_queries::kReplyTimeout;
using link_queries::QueryText;

namespace {

constexpr int kPortPollMs = 250;  // how often ports that are gone are looked for again

// "ERR5" has index 0 and is not an error; "12 ERR" has index 3 and is one unless it also holds
// "SD". A reply without "ERR" gives -1, which is not an error.
bool IsErrorReply(const QString& reply)
{
    // "ERR" right at the start is a value text, not an error; "SD" replies are card reports.
    return reply.indexOf(QLatin1String("ERR")) > 0 && !reply.contains(QLatin1String("SD"));
}

}  // namespace

Link::Link(LinkContext& context, QObject* parent) : QObject(parent), ctx_(context) {}

void Link::SetTransports(FtdiSerialPort* ftdi, MidiSysExPort* midi)
{
    ftdi_ = ftdi;
    midi_ = midi;
    ListenForUnaskedInput();
}

// A null prompter brings back the built-in one, so prompter_ is never null.
void Link::SetPrompter(LinkPrompter* prompter) { prompter_ = prompter ? prompter : &defaultPrompter_; }

// When both transports report open, the serial one wins.
LinkKind Link::Kind() const
{
    if (ftdi_ && ftdi_->FtdiIsOpen())
        return LinkKind::FtdiSerial;
    if (midi_ && midi_->MidiIsOpen())
        return LinkKind::MidiSysEx;
    return LinkKind::None;
}

void Link::SetConnected(bool connected)
{
    if (connected_ == connected)
        return;
    connected_ = connected;
    emit connectedChanged(connected);
}

// ---- Connect, Disconnect ----------------------------------------------------------------------

void Link::Connect(bool silent)
{
    // A device still open from an earlier connect is closed first, so no handle is left behind.
    CloseAll();

    choice_.ftdiDevices = ftdi_ ? ftdi_->FtdiListDevices() : QList<FtdiDeviceEntry>{};
    choice_.ftdiSelectedRow = choice_.ftdiDevices.isEmpty() ? -1 : 0;

    SetConnected(false);
    if (midi_) {
        midi_->MidiMarkClosed();
        midi_->MidiEnumeratePorts();
    }
    choice_.SetInputs(midi_ ? midi_->MidiInputPorts() : QStringList{});
    choice_.SetOutputs(midi_ ? midi_->MidiOutputPorts() : QStringList{});
    // When the marker preselects MIDI ports, the serial row is cleared; OpenChosenFtdi then falls
    // back to the last row.
    if (choice_.PreselectPorts(kModuleMarker) && !choice_.ftdiDevices.isEmpty())
        choice_.ftdiSelectedRow = -1;

    // When the dialog returns false nothing is opened, but the verify below still runs.
    if (silent || prompter_->ChoosePorts(choice_)) {
        if (choice_.useFtdi)
            OpenChosenFtdi();
        else
            OpenChosenMidi();
    }

    // Only the transport that is still open is closed, each with its own message to the user.
    if (!VerifyLink(3)) {
        if (ftdi_ && ftdi_->FtdiIsOpen()) {
            ftdi_->FtdiClose();
            prompter_->ShowError(QStringLiteral("ERROR: No response from KJ6.5!"));
        }
        if (midi_ && midi_->MidiIsOpen()) {
            midi_->MidiClose();
            prompter_->ShowError(QStringLiteral(
                "ERROR: Sync failed. Disconnect USB Cable from KJ6 device for min. 5 seconds. Power cycle "
                "KJ6.5, reconnect USB cable. Click OK when done and start over again."));
        }
        LogLine(QString());
        LogLine(QStringLiteral("# Connection closed due to errors."));
    }
    // The serial number is read only over MIDI; any other link keeps -1.
    moduleSerial_ = Kind() == LinkKind::MidiSysEx ? ReadModuleSerial() : -1;
    SetConnected(Kind() != LinkKind::None);
}

bool Link::ReopenMidiPorts(int waitMs)
{
    CloseAll();
    if (!midi_ || openedInput_.isEmpty() || openedOutput_.isEmpty()) {
        LogLine(QStringLiteral("### ERROR: No MIDI ports were open before, none to open again."));
        return false;
    }
    // A negative waitMs counts as 0, which still allows one enumeration before the deadline check.
    const QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        midi_->MidiMarkClosed();
        midi_->MidiEnumeratePorts();
        // Ports are matched by their full remembered names; indexOf gives -1 while a port is gone.
        const qsizetype in = midi_->MidiInputPorts().indexOf(openedInput_);
        const qsizetype out = midi_->MidiOutputPorts().indexOf(openedOutput_);
        if (in >= 0 && out >= 0) {
            choice_.useFtdi = false;
            choice_.SetInputs(midi_->MidiInputPorts());
            choice_.SetOutputs(midi_->MidiOutputPorts());
            choice_.inputChecked[in] = true;
            choice_.outputChecked[out] = true;
            OpenChosenMidi();
            break;
        }
        if (deadline.hasExpired()) {
            LogLine(QStringLiteral("### ERROR: MIDI ports \"%1\" and \"%2\" did not come back.").arg(openedInput_, openedOutput_));
            break;
        }
        // Sleeps for the remaining time but at most 250 ms and at least 1 ms: 600 ms left gives
        // 250, 40 gives 40 and 0 gives 1.
        PumpDelay(int(std::min<qint64>(kPortPollMs, std::max<qint64>(1, deadline.remainingTime()))));
    }
    SetConnected(Kind() != LinkKind::None);
    return IsConnected();
}

void Link::CloseMidiPorts()
{
    if (midi_)
        midi_->MidiClose();
    // Once MIDI is closed Kind becomes None, so a connected link reports that it is disconnected.
    NoteDeviceState();
}

void Link::OpenChosenFtdi()
{
    if (choice_.ftdiDevices.isEmpty() || !ftdi_) {
        LogLine(QStringLiteral("### ERROR: No FTDI device found!"));
        return;
    }
    // Without a selected row (a silent connect after the MIDI pre-selection) take the last row,
    // the one the port dialog selects when it opens.
    int row = choice_.ftdiSelectedRow;
    // For example, three devices and row -1 give row 2.
    if (row < 0 || row >= choice_.ftdiDevices.size())
        row = int(choice_.ftdiDevices.size()) - 1;
    const QString status = ftdi_->FtdiOpen(row);
    // The status text explains the failure; the close releases whatever the failed open left
    // behind.
    if (!ftdi_->FtdiIsOpen()) {
        LogLine(status);
        ftdi_->FtdiClose();
        return;
    }
    ftdi_->FtdiSetLine57600();
    if (ftdi_->FtdiSync()) {
        if (Debug())
            LogLine(status + QStringLiteral(" @ 57600 Bd"));
        return;
    }
    ftdi_->FtdiClose();
    LogLine(QStringLiteral("### ERROR: Sync failed"));
    LogLine(QStringLiteral("### ERROR: No response from KJ6.5!"));
}

void Link::OpenChosenMidi()
{
    const bool inputChecked = choice_.LastCheckedInput() >= 0;
    const bool outputChecked = choice_.LastCheckedOutput() >= 0;
    if (midi_ && inputChecked && outputChecked) {
        midi_->MidiOpen(choice_);
        if (midi_->MidiIsOpen()) {
            // The names are remembered only after a successful open; ReopenMidiPorts looks for
            // exactly these.
            openedInput_ = choice_.inputs.value(choice_.LastCheckedInput());
            openedOutput_ = choice_.outputs.value(choice_.LastCheckedOutput());
            PumpDelay(kShortTimeout);
            // Unanswered, the verify that follows finds the module silent and closes the ports.
            Command(QStringLiteral("9995=1"), kReplyTimeout);
            LogLine(QStringLiteral("# MIDI connection opened"));
        }
        return;
    }
    if (midi_)
        midi_->MidiClose();
    // An invalid choice is unchecked, so the next dialog starts with no port checked.
    choice_.UncheckAll();
    LogLine(QStringLiteral("### ERROR: MIDI port selection invalid!"));
    prompter_->ShowError(QStringLiteral("ERROR: MIDI port selection invalid!"));
}

void Link::Disconnect()
{
    PumpDelay(kShortTimeout);
    if (ftdi_ && ftdi_->FtdiIsOpen()) {
        ftdi_->FtdiClose();
        LogLine(QStringLiteral("# FTDI device connection closed."));
    }
    if (midi_ && midi_->MidiIsOpen()) {
        midi_->MidiClose();
        LogLine(QStringLiteral("# MIDI connection closed."));
    }
    SetConnected(false);
}

void Link::CloseAll()
{
    if (midi_)
        midi_->MidiClose();
    if (ftdi_ && ftdi_->FtdiIsOpen())
        ftdi_->FtdiClose();
    SetConnected(false);
}

// ---- Outcomes ---------------------------------------------------------------------------------

LinkResult Link::Closed() const
{
    return LinkResult::Failure(Outcome::link_closed, QStringLiteral("no link to the module is open"));
}

LinkResult Link::Refused()
{
    return LinkResult::Failure(Outcome::refused, QStringLiteral("the command holds line ends or control characters"));
}

LinkResult Link::JudgeText(LinkResult result) const
{
    // Here any "ERR" in an ok reply fails, which is stricter than IsErrorReply. The text becomes
    // both the message and the reply.
    if (result.Ok() && result.reply.contains(QLatin1String("ERR")))
        return LinkResult::Failure(Outcome::module_error, result.reply, result.reply);
    return result;
}

LinkResult Link::Finish(LinkResult result)
{
    NoteDeviceState();
    return result;
}

LinkResult Link::Replied(const LinkResult& result, int traceLongerThan)
{
    LogReply(result.reply, traceLongerThan);
    return Finish(result);
}

void Link::NoteDeviceState()
{
    // Only moves to disconnected; connected is set again only by Connect or ReopenMidiPorts.
    if (connected_ && Kind() == LinkKind::None)
        SetConnected(false);
}

// ---- Unasked input ----------------------------------------------------------------------------

void Link::Poll()
{
    if (ftdi_ && ftdi_->FtdiIsOpen())
        ftdi_->FtdiPoll();
    NoteDeviceState();
}

// The serial transport says when bytes come while no call runs (the MIDI transport takes its
// frames as they come); no timer runs while the link is idle.
void Link::ListenForUnaskedInput()
{
    if (ftdi_)
        ftdi_->FtdiSetInputHandler([self = QPointer<Link>(this)] {
            if (self)
                self->Poll();
        });
}

LinkResult Link::Query(ParamNumber n, int timeoutMs)
{
    switch (Kind()) {
    case LinkKind::FtdiSerial:
        // A threshold of 1 leaves replies of one character or none out of the trace.
        return Replied(JudgeText(ftdi_->FtdiExchange(QueryText(n), timeoutMs)), 1);
    case LinkKind::MidiSysEx: {
        // A request that failed to go out is returned without waiting for an answer.
        const LinkResult sent = midi_->MidiRequestParamText(n);
        if (!sent)
            return Finish(sent);
        return Replied(JudgeText(midi_->MidiAwaitAnswer(timeoutMs, false)), 1);
    }
    case LinkKind::None:
        break;
    }
    return Closed();
}

LinkResult Link::Set(ParamNumber n, int value, int timeoutMs)
{
    const QString text = QString::number(n) + QLatin1Char('=') + QString::number(value);
    LinkResult result = Closed();
    switch (Kind()) {
    case LinkKind::FtdiSerial:
        // Parameters in this range go as a binary frame whose ACK or NAK carries no text, so there
        // is no "ERR" check and no reply logging.
        if (n >= param::EditPageFirst && n <= param::BinarySetLast)
            return Finish(ftdi_->FtdiBinarySet(n, value));  // ACK or NAK, no text to trace
        result = JudgeText(ftdi_->FtdiExchange(text, timeoutMs));
        break;
    case LinkKind::MidiSysEx:
        result = midi_->MidiSetValue(n, value);
        // The status answer is awaited only when the frame went out.
        if (result)
            result = JudgeText(midi_->MidiAwaitAnswer(timeoutMs, false));
        break;
    case LinkKind::None:
        return Closed();
    }
    if (IsErrorReply(result.reply))
        LogLine(QStringLiteral("# ERROR on Cmd: ") + text + QStringLiteral(" -> ") + result.reply);
    else
        LogReply(result.reply, 1);
    return Finish(result);
}

LinkResult Link::Command(const QString& text, int timeoutMs)
{
    const LinkKind kind = Kind();
    if (kind == LinkKind::None)
        return Closed();
    if (Debug())
        LogLine(text);
    // The debug log shows comment lines before they are skipped.
    if (text.startsWith(QLatin1Char('/')))
        return LinkResult::Success();  // a comment in a script
    if (!Sendable(text))
        return Refused();
    // Earlier replies are cleared, so the state holds only this command's answers.
    ctx_.state.ClearReplies();
    if (kind == LinkKind::FtdiSerial)
        return Replied(JudgeText(ftdi_->FtdiExchange(text, timeoutMs)), 0);
    const LinkResult sent = midi_->MidiSendCommandText(text);
    if (!sent)
        return Finish(sent);
    return Replied(JudgeText(midi_->MidiAwaitAnswer(timeoutMs, true)), 0);
}

LinkResult Link::SendValues(ParamNumber start, int count)
{
    switch (Kind()) {
    case LinkKind::FtdiSerial:
        return Finish(ftdi_->FtdiSendValues(start, count));
    case LinkKind::MidiSysEx: {
        const LinkResult sent = midi_->MidiSendGroup(start, count);
        // Only no_reply gets the second wait; an ok result or any other failure is returned as it
        // is. For 100 values the wait is 100 × 25 + 150 = 2650 ms.
        if (sent.outcome != Outcome::no_reply)
            return Finish(sent);
        // The module may still be storing a large group: it gets a second, shorter wait.
        return Finish(midi_->MidiAwaitAnswer(count * 25 + 150, true));
    }
    case LinkKind::None:
        break;
    }
    return Closed();
}

LinkResult Link::RequestValues(ParamNumber start, int count)
{
    switch (Kind()) {
    case LinkKind::FtdiSerial:
        return Finish(ftdi_->FtdiRequestValues(start, count));
    case LinkKind::MidiSysEx: {
        const LinkResult sent = midi_->MidiRequestGroup(start, count);
        if (!sent)
            return Finish(sent);
        // The same wait formula: 10 values give 400 ms.
        return Finish(midi_->MidiAwaitAnswer(count * 25 + 150, true));
    }
    case LinkKind::None:
        break;
    }
    return Closed();
}

// ---- Lines without a reply ------------------------------------------------------------------------

void Link::LogReply(const QString& reply, int longerThan)
{
    if (reply.size() > longerThan && Debug())
        LogLine(QStringLiteral("<-- ") + reply);
}

bool Link::Sendable(const QString& text)
{
    if (IsCommandText(text))
        return true;
    LogLine(QStringLiteral("### ERROR: Command not sent, it holds characters a command line cannot carry: ") +
            PrintableText(text));
    return false;
}

LinkResult Link::Send(const QString& text)
{
    const LinkKind kind = Kind();
    if (kind == LinkKind::None)
        return Closed();
    if (Debug())
        LogLine(text);
    // Unlike Command, an empty text is also skipped here.
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')))
        return LinkResult::Success();  // a comment in a script
    if (!Sendable(text))
        return Refused();
    if (kind == LinkKind::MidiSysEx)
        return Finish(midi_->MidiSendCommandText(text));
    ftdi_->FtdiSendLine(text);
    // Sending a line gives no result, so success means the serial device is still open afterwards.
    return Finish(ftdi_->FtdiIsOpen() ? LinkResult::Success() : Closed());
}

void Link::ClearLog()
{
    ctx_.log.ClearLog();
    ctx_.state.ClearReplies();
}

// ---- Block and page reads ---------------------------------------------------------------------

namespace {

struct BlockRead {
    t_block_request what;
    const char* ftdiCommand;  // the flash block read appends its block number
    int length;
    int midiWaitMs;
};

// Read(flash_block, 7) sends "8702=7" and expects 512 bytes; the other entries send their text
// unchanged.
constexpr BlockRead kBlockReads[] = {
    {t_block_request::flash_block, "8702=", 512, 2000},
    {t_block_request::eeprom, "8701=0", 4096, 5000},
    {t_block_request::edit_pages, "8703=0", 512, 5000},
    {t_block_request::cc_pages, "8704=1", 3072, 5000},
};

}  // namespace

LinkResult Link::Read(t_block_request what, int block)
{
    const BlockRead* read = nullptr;
    // Each kind appears once in the table, so at most one entry matches.
    for (const BlockRead& r : kBlockReads)
        if (r.what == what)
            read = &r;
    switch (Kind()) {
    case LinkKind::FtdiSerial: {
        QString command = QLatin1String(read->ftdiCommand);
        if (what == t_block_request::flash_block)
            command += QString::number(block);
        return Finish(ftdi_->FtdiReceiveBlock(command, read->length));
    }
    case LinkKind::MidiSysEx: {
        const LinkResult sent = midi_->MidiRequestBlock(what, block, read->length);
        if (!sent)
            return Finish(sent);
        const LinkResult answer = midi_->MidiAwaitAnswer(read->midiWaitMs, true);
        if (!answer)
            return Finish(answer);
        // A status frame also answers a block request; only the whole block counts as read, so
        // a backup never saves what the buffer held before.
        if (midi_->MidiReceivedBlockBytes() < read->length) {
            LogLine(QStringLiteral("### ERROR: Block Receive failed!"));
            return Finish(LinkResult::Failure(Outcome::module_error, QStringLiteral("the module sent no data block")));
        }
        return Finish(LinkResult::Success());
    }
    case LinkKind::None:
        break;
    }
    return Closed();
}

LinkResult Link::ReadCcSet(int set)
{
    if (Kind() == LinkKind::None)
        return Closed();
    // The set is first loaded into the module's temporary CC array; a read after a failed load
    // would hand out whichever set was loaded before.
    LinkResult loaded = Command(QStringLiteral("%1=1").arg(4800 + set), 500);
    if (!loaded)
        return loaded;
    // cc_pages is read with the default block 0.
    return Read(t_block_request::cc_pages);
}

}  // namespace kj65
