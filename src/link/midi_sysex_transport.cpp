/*
 * Turns each request of the command language into a SysEx frame on the opened output port and
 * tracks its answer through SysExReceiver, which the input thread feeds via the handlers
 * InstallHandlers sets. Every frame sender goes through Send, which first waits out an answer
 * still owed, then begins the new exchange and arms owedUntil_. MidiAwaitAnswer then pumps
 * response_ until the exchange is answered or its time-out passes. A failed send or wait calls
 * PortVanished, which closes the ports and moves state_ to failed. Until MidiOpen has set state_
 * to open, the senders fail or, for notes, do nothing.
 */
#include "link/midi_sysex_transport.h"

#include "link/command_text.h"
#include "link/sysex_codec.h"

#include <algorithm>

namespace kj65 {

using namespace sysex;

namespace {

// A query by name ("SIM?": a word of letters before the "?") asks for no parameter; it goes as a
// command string, which the module's line parser answers. A numbered query stays a parameter
// text request.
bool IsNamedQuery(const QString& text)
{
    // The text is trimmed first, so "SIM? " still counts, and the size check needs at least one
    // character before the "?", so a lone "?" is no named query.
    const QString t = text.trimmed();
    if (t.size() < 2 || !t.endsWith(QLatin1Char('?')))
        return false;
    const QString word = t.chopped(1);
    // Only ASCII letters pass; a digit, sign or inner space makes the text a numbered query.
    return std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    });
}

constexpr quint8 kNoteOn = 0x90;
constexpr quint8 kNoteOff = 0x80;
// MidiSendGroup turns a count of 0 into 256 values, numbers start through start+255.
constexpr int kGroupMax = 256;  // a group count of 0 means 256
// How long an answer that did not come in time is still waited for before the next request:
// the request's own time-out, at most this long.
constexpr int kOwedMaxMs = 2000;

// One row per block kind: the request command sent, the answer command the exchange accepts, and
// the trace line logged.
struct BlockRequest {
    t_block_request what;
    Command command;
    Command answer;
    const char* trace;  // the flash block read appends its block number
};

// MidiRequestBlock searches this table linearly by what; a kind without a row is refused.
constexpr BlockRequest kBlockRequests[] = {
    {t_block_request::flash_block, RequestFlashBlock, FlashBlockData, "* SysEx RequBlock "},
    {t_block_request::eeprom, RequestEeprom, EepromData, "* SysEx RequEEPROM"},
    {t_block_request::edit_pages, RequestEditPages, EditPagesData, "* SysEx RequEditPages"},
    {t_block_request::cc_pages, RequestCcPages, CcPagesData, "* SysEx RequMidiCCpages"},
};

// Text requests accept a parameter text or a status as their answer; set-value, group-send,
// status, chunk and write-block requests accept only a status.
const t_expected_answer kTextAnswer = t_expected_answer::Of({ParamText, Status});
const t_expected_answer kStatusAnswer = t_expected_answer::Of({Status});


}  // namespace

// response_ is declared before receiver_, so the flag exists when the receiver is given it; the
// port lists are filled at once so they are ready before any open.
MidiSysExTransport::MidiSysExTransport(LinkContext& ctx, MidiBackend& backend)
    : ctx_(ctx), backend_(backend), input_(backend), output_(backend), receiver_(ctx, response_)
{
    MidiEnumeratePorts();
}

MidiSysExTransport::~MidiSysExTransport()
{
    // The input thread must be done with the receiver before the members go.
    input_.SetHandlers({}, {});
    input_.CloseAll();
    output_.CloseAll();
}

void MidiSysExTransport::MidiEnumeratePorts()
{
    input_.Enumerate();
    output_.Enumerate();
    response_.Clear();
}

// The handlers ignore the device index, and the input name is captured by value, so the receiver
// gets the name the port had when the handlers were installed.
void MidiSysExTransport::InstallHandlers(const QString& inputName)
{
    input_.SetHandlers(
        [this, inputName](int, quint8 status, quint8 data1, quint8 data2) {
            receiver_.OnMidiData(inputName, status, data1, data2);
        },
        [this](int, const QByteArray& stream) { receiver_.OnSysExData(stream); },
        [this](int, int dropped) {
            ctx_.LogLine(QStringLiteral("### WARNING: MIDI input buffers full, %1 messages dropped").arg(dropped));
        });
}

void MidiSysExTransport::MidiOpen(const PortChoice& choice)
{
    const int in = choice.LastCheckedInput();
    const int out = choice.LastCheckedOutput();
    // Handlers are installed even when already open, so a repeated open only rebinds them;
    // Devices.value gives an empty name for -1 or an index past the end.
    InstallHandlers(input_.Devices.value(in));
    if (IsOpen())
        return;
    // Ports left open by a connect that only marked the transport closed are closed first.
    input_.CloseAll();
    output_.CloseAll();
    const bool inputOpened = input_.Open(in);
    const bool outputOpened = output_.Open(out);
    // On failure both sides are closed again, so no half-open pair stays; the log names the output
    // only when the input did open, otherwise the input.
    if (!inputOpened || !outputOpened) {
        ctx_.LogLine(QStringLiteral("### ERROR: MIDI port could not be opened: ") +
                     (inputOpened ? output_.Devices.value(out) : input_.Devices.value(in)));
        input_.CloseAll();
        output_.CloseAll();
        return;
    }
    inputIndex_ = in;
    outputIndex_ = out;
    inputName_ = input_.Devices.value(in);
    outputName_ = output_.Devices.value(out);
    // Any exchange left from before is ended, and a default QDeadlineTimer is already expired, so
    // the first Send waits for nothing owed.
    receiver_.EndExchanges();
    owedUntil_ = QDeadlineTimer();
    state_ = t_port_state::open;
}

// Only the state changes: ports and handlers stay, and the next MidiOpen closes the ports before
// opening again.
void MidiSysExTransport::MidiMarkClosed() { state_ = t_port_state::closed; }

void MidiSysExTransport::MidiClose()
{
    state_ = t_port_state::closed;
    ClosePorts();
}

void MidiSysExTransport::ClosePorts()
{
    // Handlers go first, and SetHandlers waits for a running call, so once the ports close the
    // receiver is no longer called from the input thread; the names and state_ are left to the
    // caller.
    input_.SetHandlers({}, {});
    output_.CloseAll();
    input_.CloseAll();
    inputIndex_ = outputIndex_ = -1;
}

bool MidiSysExTransport::PortVanished()
{
    // The backend is asked afresh instead of the cached Devices lists, so a port gone since the
    // last enumeration is noticed; the log names the input unless only the output is missing.
    const bool inputListed = backend_.InputNames().contains(inputName_);
    const bool outputListed = backend_.OutputNames().contains(outputName_);
    if (inputListed && outputListed)
        return false;
    ctx_.LogLine(QStringLiteral("### ERROR: MIDI port disappeared: ") + (inputListed ? outputName_ : inputName_));
    state_ = t_port_state::failed;
    ClosePorts();
    return true;
}

// ---- Senders ----------------------------------------------------------------------------------

void MidiSysExTransport::Trace(const QString& text) const
{
    if (ctx_.Debug())
        ctx_.LogLine(text);
}

LinkResult MidiSysExTransport::Closed() const
{
    return LinkResult::Failure(Outcome::link_closed, state_ == t_port_state::failed
                                                         ? QStringLiteral("the MIDI port disappeared")
                                                         : QStringLiteral("the MIDI ports are not open"));
}

LinkResult MidiSysExTransport::Refused(const QString& why) const
{
    // A refusal while not open is reported as a closed link, so callers see link_closed whatever
    // reason was given.
    return IsOpen() ? LinkResult::Failure(Outcome::refused, why) : Closed();
}

void MidiSysExTransport::AwaitOwedAnswer()
{
    receiver_.GiveUpExchange();
    // response_ is cleared before each check, so an answer signalled after the check is not
    // cleared away before the Wait; Wait gets at least 1 ms, and an expired owedUntil_ ends the
    // loop at once.
    while (!owedUntil_.hasExpired()) {
        response_.Clear();
        if (receiver_.Exchange().complete)
            return;
        response_.Wait(int(std::max<qint64>(1, owedUntil_.remainingTime())));
    }
}

LinkResult MidiSysExTransport::Send(const QString& trace, const QByteArray& frame, const t_expected_answer& expected)
{
    if (!IsOpen())
        return Closed();
    const t_exchange_state before = receiver_.Exchange();
    // An exchange that exists but is not complete is the answer still owed; AwaitOwedAnswer pumps
    // events that may run another Send, hence the second open check.
    if (before.exists && !before.complete)
        AwaitOwedAnswer();
    if (!IsOpen())
        return Closed();  // a nested exchange found the port gone while this one waited
    if (!trace.isEmpty())
        Trace(trace);
    // The exchange begins and response_ is cleared before the frame goes out, so an answer
    // arriving right after sending counts for this request; owedUntil_ is armed at 2000 ms, and
    // MidiAwaitAnswer resets it on a time-out.
    receiver_.BeginExchange(expected);
    response_.Clear();
    owedUntil_ = QDeadlineTimer(kOwedMaxMs);
    bool sent = false;
    {
        // sendLock_ serialises frame sends with note sends on the output port.
        QMutexLocker lock(&sendLock_);
        sent = output_.SendSysEx(outputIndex_, frame);
    }
    if (sent)
        return LinkResult::Success();
    // A failed send leaves no exchange open, so the next request does not wait for an answer to
    // this frame.
    receiver_.EndExchanges();
    if (PortVanished())
        return Closed();
    ctx_.LogLine(QStringLiteral("### ERROR: MIDI frame could not be sent to ") + outputName_);
    return LinkResult::Failure(Outcome::refused, QStringLiteral("the MIDI system did not take the frame"));
}

bool MidiSysExTransport::PairFits(ParamNumber n) const
{
    if (n >= 0 && n <= kMaxPairValue)
        return true;
    ctx_.LogLine(QStringLiteral("### ERROR: Parameter number %1 does not fit a SysEx frame").arg(n));
    return false;
}

bool MidiSysExTransport::ValueFits(int value) const
{
    if (value >= 0 && value <= kMaxPairValue)
        return true;
    ctx_.LogLine(QStringLiteral("### ERROR: Value %1 does not fit a SysEx frame").arg(value));
    return false;
}

LinkResult MidiSysExTransport::MidiSendCommandText(const QString& text)
{
    // A text without "=" that is not a named query, such as "1000?", goes as a parameter text
    // request for the number QueriedNumber reads from it.
    if (!text.contains(QLatin1Char('=')) && !IsNamedQuery(text))
        return MidiRequestParamText(QueriedNumber(text));
    if (!IsFrameText(text)) {
        // One byte per character: 80 and above would break the frame, control bytes the module's parser.
        ctx_.LogLine(QStringLiteral("### ERROR: Command not sent, characters outside the SysEx text range: ") +
                     PrintableText(text));
        return Refused(QStringLiteral("characters outside the SysEx text range"));
    }
    // toLatin1 yields one byte per character, which IsFrameText has just limited to the frame's
    // range.
    return Send(QStringLiteral("* SysEx CmdString ") + text, CommandStringFrame(text.toLatin1()), kTextAnswer);
}

LinkResult MidiSysExTransport::MidiRequestParamText(ParamNumber n)
{
    if (!PairFits(n))
        return Refused(QStringLiteral("parameter number %1 does not fit a SysEx frame").arg(n));
    return Send(QStringLiteral("* SysEx RequParamText %1").arg(n), RequestParamTextFrame(n), kTextAnswer);
}

LinkResult MidiSysExTransport::MidiSetValue(ParamNumber n, int value)
{
    if (!PairFits(n))
        return Refused(QStringLiteral("parameter number %1 does not fit a SysEx frame").arg(n));
    if (!ValueFits(value))
        return Refused(QStringLiteral("value %1 does not fit a SysEx frame").arg(value));
    return Send(QStringLiteral("* SysEx SetVal %1 to %2").arg(n).arg(value), SetValueFrame(n, value), kStatusAnswer);
}

LinkResult MidiSysExTransport::MidiSendGroup(ParamNumber start, int count)
{
    // A closed transport or a negative count is refused before any value is read from the mirror.
    if (!IsOpen() || count < 0)
        return Refused(QStringLiteral("no group to send"));
    const int n = count == 0 ? kGroupMax : count;
    // Both ends of the range must fit: start 9900 with count 0 gives n 256, so 10155 is checked as
    // the last number.
    if (!PairFits(start) || !PairFits(start + n - 1))
        return Refused(QStringLiteral("parameter numbers do not fit a SysEx frame"));
    QList<int> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(ctx_.mirror.SourceValue(start + i));
    LinkResult sent = Send(QStringLiteral("* SysEx RequGroup, Start: %1, Count: %2").arg(start).arg(n),
                                 SendGroupFrame(start, values), kStatusAnswer);
    if (!sent)
        return sent;
    // Unlike the other senders, this one waits for the status itself, 50 ms per value plus 100 ms:
    // a count of 10 waits 600 ms.
    return MidiAwaitAnswer(count * 50 + 100, true);
}

LinkResult MidiSysExTransport::MidiRequestGroup(ParamNumber start, int count)
{
    if (count <= 0 || !PairFits(start))
        return Refused(QStringLiteral("no group to request"));
    t_expected_answer expected = t_expected_answer::Of({ValueBlock, Status});
    // The expected answer also records start and count for the receiver.
    expected.groupStart = start;
    expected.groupCount = count;
    return Send(QStringLiteral("* SysEx RequGroup, Start: %1, Count: %2").arg(start).arg(count),
                RequestGroupFrame(start, count), expected);
}

LinkResult MidiSysExTransport::MidiRequestBlock(t_block_request what, int block, int length)
{
    for (const BlockRequest& r : kBlockRequests) {
        if (r.what != what)
            continue;
        QString trace = QLatin1String(r.trace);
        // Only the flash block trace gets the block number; block and length go into every frame.
        if (what == t_block_request::flash_block)
            trace += QString::number(block);
        return Send(trace, BlockRequestFrame(r.command, block, length), t_expected_answer::Of({r.answer, Status}));
    }
    return Refused(QStringLiteral("no such block"));
}

LinkResult MidiSysExTransport::MidiSendStatusRequest() { return Send({}, Frame(StatusRequest), kStatusAnswer); }

LinkResult MidiSysExTransport::MidiSendDataChunk(const QByteArray& bytes32, int chunk)
{
    const QByteArray frame = DataChunkFrame(chunk, bytes32);
    QString trace;  // an upload sends thousands of chunks: the hex text only while debugging
    if (IsOpen() && ctx_.Debug()) {
        // The byte before the frame's last is logged as its checksum; when not debugging the trace
        // stays empty and Send logs nothing for it.
        const quint8 check = static_cast<quint8>(frame[frame.size() - 2]);
        ctx_.LogLine(QStringLiteral("* SysEx SendBlock %1 CheckSum %2").arg(chunk).arg(check));
        trace = QStringLiteral("* SysEx: ") + QString::fromLatin1(frame.toHex(' ').toUpper());
    }
    return Send(trace, frame, kStatusAnswer);
}

LinkResult MidiSysExTransport::MidiSendWriteBlock(int block, int length)
{
    return Send(QStringLiteral("* SysEx Writeblock %1 len %2").arg(block).arg(length), WriteBlockFrame(block, length),
                kStatusAnswer);
}

void MidiSysExTransport::MidiSendNote(int channel, int note, int velocity)
{
    if (!IsOpen())
        return;
    // Velocity 0 selects note-off; the channel keeps its low four bits, note and velocity their
    // low seven: channel 2, note 60, velocity 100 gives status 0x92, data 60 and 100.
    const quint8 status = quint8((velocity > 0 ? kNoteOn : kNoteOff) | (channel & 0x0F));
    bool sent = false;
    {
        QMutexLocker lock(&sendLock_);
        sent = output_.Send(outputIndex_, status, quint8(note & 0x7F), quint8(velocity & 0x7F));
    }
    // A note has no result to return, so a failed send only checks whether the port vanished.
    if (!sent)
        PortVanished();
}

// ---- Waiting ----------------------------------------------------------------------------------

LinkResult MidiSysExTransport::MidiAwaitAnswer(int timeoutMs, bool warn)
{
    // Held for the whole wait; being recursive, a nested wait from pumped events on the same
    // thread can take it again.
    QMutexLocker lock(&waitLock_);
    if (!IsOpen())
        return Closed();
    // A negative time-out counts as 0: the deadline is expired at once, so the loop does not run
    // and the exchange is checked only once.
    const QDeadlineTimer deadline(std::max(0, timeoutMs), Qt::PreciseTimer);
    t_exchange_state exchange = receiver_.Exchange();
    while (!exchange.answered && !deadline.hasExpired()) {
        response_.Clear();
        exchange = receiver_.Exchange();
        if (exchange.answered)
            break;
        response_.Wait(int(std::max<qint64>(1, deadline.remainingTime())));
        exchange = receiver_.Exchange();
    }
    if (!exchange.answered) {
        if (warn)
            ctx_.LogLine(QStringLiteral("### WARNING: SysEx Response Timeout!"));
        // The answer stays owed for the same time-out again, at most 2000 ms: a 500 ms wait owes
        // 500 ms more, a 5000 ms wait 2000 ms.
        if (exchange.exists)
            owedUntil_ = QDeadlineTimer(std::min(std::max(0, timeoutMs), kOwedMaxMs));
        if (PortVanished())
            return Closed();
        return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no SysEx answer"));
    }
    // An answer with status error bits set fails as module_error, the bit names appended to
    // "status".
    if (exchange.statusErrors != 0)
        return LinkResult::Failure(Outcome::module_error,
                                   QStringLiteral("status%1").arg(StatusBitNames(quint8(exchange.statusErrors))));
    return LinkResult::Success(exchange.text);
}

}  // namespace kj65
