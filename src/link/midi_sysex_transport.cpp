#include "link/midi_sysex_transport.h"

#include "link/command_text.h"
#include "link/sysex_codec.h"

namespace kj65 {

using namespace sysex;

namespace {

constexpr quint8 kNoteOn = 0x90;
constexpr quint8 kNoteOff = 0x80;
constexpr int kGroupMax = 256;  // a group count of 0 means 256

struct BlockRequest {
    t_block_request what;
    Command command;
    const char* trace;  // the flash block read appends its block number
};

constexpr BlockRequest kBlockRequests[] = {
    {t_block_request::flash_block, RequestFlashBlock, "* SysEx RequBlock "},
    {t_block_request::eeprom, RequestEeprom, "* SysEx RequEEPROM"},
    {t_block_request::edit_pages, RequestEditPages, "* SysEx RequEditPages"},
    {t_block_request::cc_pages, RequestCcPages, "* SysEx RequMidiCCpages"},
};


}  // namespace

MidiSysExTransport::MidiSysExTransport(LinkContext& ctx, MidiBackend& backend)
    : ctx_(ctx), input_(backend), output_(backend), receiver_(ctx, response_)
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

void MidiSysExTransport::InstallHandlers(const QString& inputName)
{
    input_.SetHandlers(
        [this, inputName](int, quint8 status, quint8 data1, quint8 data2) {
            receiver_.OnMidiData(inputName, status, data1, data2);
        },
        [this](int, const QByteArray& stream) { receiver_.OnSysExData(stream); });
}

void MidiSysExTransport::MidiOpen(const PortChoice& choice)
{
    const int in = choice.LastCheckedInput();
    const int out = choice.LastCheckedOutput();
    InstallHandlers(in >= 0 && in < input_.Devices.size() ? input_.Devices[in] : QString());
    if (open_)
        return;
    // Ports left open by a connect that only marked the transport closed are closed first.
    input_.CloseAll();
    output_.CloseAll();
    const bool inputOpened = input_.Open(in);
    const bool outputOpened = output_.Open(out);
    if (!inputOpened || !outputOpened) {
        ctx_.LogLine(QStringLiteral("### ERROR: MIDI port could not be opened: ") +
                     (inputOpened ? output_.Devices.value(out) : input_.Devices.value(in)));
        input_.CloseAll();
        output_.CloseAll();
        return;
    }
    inputIndex_ = in;
    outputIndex_ = out;
    open_ = true;
}

void MidiSysExTransport::MidiClose()
{
    open_ = false;
    input_.SetHandlers({}, {});
    output_.CloseAll();
    input_.CloseAll();
    inputIndex_ = outputIndex_ = -1;
}

// ---- Senders ----------------------------------------------------------------------------------

void MidiSysExTransport::Trace(const QString& text) const
{
    if (ctx_.Debug())
        ctx_.LogLine(text);
}

LinkResult MidiSysExTransport::Refused(const QString& why) const
{
    return LinkResult::Failure(open_ ? Outcome::refused : Outcome::link_closed, why);
}

LinkResult MidiSysExTransport::Send(const QString& trace, const QByteArray& frame, bool clearsResponse)
{
    if (!open_)
        return Refused(QStringLiteral("the MIDI ports are not open"));
    if (!trace.isEmpty())
        Trace(trace);
    if (clearsResponse) {
        response_.Clear();
        ctx_.state.LastStatusErrors = 0;
        ctx_.state.SetLastReplyText({});
    }
    QMutexLocker lock(&sendLock_);
    output_.SendSysEx(outputIndex_, frame);
    return LinkResult::Success();
}

bool MidiSysExTransport::PairFits(ParamNumber n) const
{
    if (n >= 0 && n <= kMaxPairValue)
        return true;
    ctx_.LogLine(QStringLiteral("### ERROR: Parameter number %1 does not fit a SysEx frame").arg(n));
    return false;
}

LinkResult MidiSysExTransport::MidiSendCommandText(const QString& text)
{
    if (!text.contains(QLatin1Char('=')))
        return MidiRequestParamText(QueriedNumber(text));
    if (!IsFrameText(text)) {
        // One byte per character: 80 and above would break the frame, control bytes the module's parser.
        ctx_.LogLine(QStringLiteral("### ERROR: Command not sent, characters outside the SysEx text range: ") +
                     PrintableText(text));
        return Refused(QStringLiteral("characters outside the SysEx text range"));
    }
    return Send(QStringLiteral("* SysEx CmdString ") + text, CommandStringFrame(text.toLatin1()));
}

LinkResult MidiSysExTransport::MidiRequestParamText(ParamNumber n)
{
    if (!PairFits(n))
        return Refused(QStringLiteral("parameter number %1 does not fit a SysEx frame").arg(n));
    return Send(QStringLiteral("* SysEx RequParamText %1").arg(n), RequestParamTextFrame(n));
}

LinkResult MidiSysExTransport::MidiSetValue(ParamNumber n, int value)
{
    if (!PairFits(n))
        return Refused(QStringLiteral("parameter number %1 does not fit a SysEx frame").arg(n));
    return Send(QStringLiteral("* SysEx SetVal %1 to %2").arg(n).arg(value), SetValueFrame(n, value));
}

LinkResult MidiSysExTransport::MidiSendGroup(ParamNumber start, int count)
{
    if (!open_ || count < 0)
        return Refused(QStringLiteral("no group to send"));
    const int n = count == 0 ? kGroupMax : count;
    if (!PairFits(start) || !PairFits(start + n - 1))
        return Refused(QStringLiteral("parameter numbers do not fit a SysEx frame"));
    QList<int> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(ctx_.mirror.SourceValue(start + i));
    const LinkResult sent =
        Send(QStringLiteral("* SysEx RequGroup, Start: %1, Count: %2").arg(start).arg(n), SendGroupFrame(start, values));
    if (!sent)
        return sent;
    return MidiAwaitAnswer(count * 50 + 100, true);
}

LinkResult MidiSysExTransport::MidiRequestGroup(ParamNumber start, int count)
{
    if (count <= 0 || !PairFits(start))
        return Refused(QStringLiteral("no group to request"));
    return Send(QStringLiteral("* SysEx RequGroup, Start: %1, Count: %2").arg(start).arg(count),
             RequestGroupFrame(start, count));
}

LinkResult MidiSysExTransport::MidiRequestBlock(t_block_request what, int block, int length)
{
    receiver_.ForgetBlock();
    for (const BlockRequest& r : kBlockRequests) {
        if (r.what != what)
            continue;
        QString trace = QLatin1String(r.trace);
        if (what == t_block_request::flash_block)
            trace += QString::number(block);
        return Send(trace, BlockRequestFrame(r.command, block, length));
    }
    return Refused(QStringLiteral("no such block"));
}

LinkResult MidiSysExTransport::MidiSendStatusRequest() { return Send({}, Frame(StatusRequest), false); }

LinkResult MidiSysExTransport::MidiSendDataChunk(const QByteArray& bytes32, int chunk)
{
    const QByteArray frame = DataChunkFrame(chunk, bytes32);
    QString trace;  // an upload sends thousands of chunks: the hex text only while debugging
    if (open_ && ctx_.Debug()) {
        const quint8 check = static_cast<quint8>(frame[frame.size() - 2]);
        ctx_.LogLine(QStringLiteral("* SysEx SendBlock %1 CheckSum %2").arg(chunk).arg(check));
        trace = QStringLiteral("* SysEx: ") + QString::fromLatin1(frame.toHex(' ').toUpper());
    }
    return Send(trace, frame);
}

LinkResult MidiSysExTransport::MidiSendWriteBlock(int block, int length)
{
    return Send(QStringLiteral("* SysEx Writeblock %1 len %2").arg(block).arg(length), WriteBlockFrame(block, length));
}

void MidiSysExTransport::MidiSendNote(int channel, int note, int velocity)
{
    if (!open_)
        return;
    const quint8 status = quint8((velocity > 0 ? kNoteOn : kNoteOff) | (channel & 0x0F));
    QMutexLocker lock(&sendLock_);
    output_.Send(outputIndex_, status, quint8(note & 0x7F), quint8(velocity & 0x7F));
}

// ---- Waiting ----------------------------------------------------------------------------------

LinkResult MidiSysExTransport::MidiAwaitAnswer(int timeoutMs, bool warn)
{
    QMutexLocker lock(&waitLock_);
    if (!open_)
        return Refused(QStringLiteral("the MIDI ports are not open"));
    const bool responded = response_.Wait(timeoutMs);
    if (warn && !responded)
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx Response Timeout!"));
    if (!responded)
        return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no SysEx answer"));
    if (const int errors = ctx_.state.LastStatusErrors.load(); errors != 0)
        return LinkResult::Failure(Outcome::module_error, QStringLiteral("status%1").arg(StatusBitNames(quint8(errors))));
    return LinkResult::Success(ctx_.state.LastReplyText());
}

}  // namespace kj65
