#include "link/midi_sysex_transport.h"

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

// Control characters shown as "?" so that the refusal line itself stays one clean line.
QString Printable(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return shown;
}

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

void MidiSysExTransport::Send(const QString& trace, const QByteArray& frame, bool clearsResponse)
{
    if (!open_)
        return;
    if (!trace.isEmpty())
        Trace(trace);
    if (clearsResponse)
        response_.Clear();
    QMutexLocker lock(&sendLock_);
    output_.SendSysEx(outputIndex_, frame);
}

bool MidiSysExTransport::PairFits(ParamNumber n) const
{
    if (n >= 0 && n <= kMaxPairValue)
        return true;
    ctx_.LogLine(QStringLiteral("### ERROR: Parameter number %1 does not fit a SysEx frame").arg(n));
    return false;
}

void MidiSysExTransport::MidiSendCommandText(const QString& text)
{
    if (!text.contains(QLatin1Char('='))) {
        MidiRequestParamText(QueriedNumber(text));
        return;
    }
    if (!IsFrameText(text)) {
        // One byte per character: 80 and above would break the frame, control bytes the module's parser.
        ctx_.LogLine(QStringLiteral("### ERROR: Command not sent, characters outside the SysEx text range: ") +
                     Printable(text));
        return;
    }
    Send(QStringLiteral("* SysEx CmdString ") + text, CommandStringFrame(text.toLatin1()));
}

void MidiSysExTransport::MidiRequestParamText(ParamNumber n)
{
    if (PairFits(n))
        Send(QStringLiteral("* SysEx RequParamText %1").arg(n), RequestParamTextFrame(n));
}

void MidiSysExTransport::MidiSetValue(ParamNumber n, int value)
{
    if (PairFits(n))
        Send(QStringLiteral("* SysEx SetVal %1 to %2").arg(n).arg(value), SetValueFrame(n, value));
}

void MidiSysExTransport::MidiSendGroup(ParamNumber start, int count)
{
    if (!open_ || count < 0)
        return;
    const int n = count == 0 ? kGroupMax : count;
    if (!PairFits(start) || !PairFits(start + n - 1))
        return;
    QList<int> values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values.append(ctx_.mirror.SourceValue(start + i));
    Send(QStringLiteral("* SysEx RequGroup, Start: %1, Count: %2").arg(start).arg(n), SendGroupFrame(start, values));
    MidiWaitResponse(count * 50 + 100, true);
}

void MidiSysExTransport::MidiRequestGroup(ParamNumber start, int count)
{
    if (count > 0 && PairFits(start))
        Send(QStringLiteral("* SysEx RequGroup, Start: %1, Count: %2").arg(start).arg(count),
             RequestGroupFrame(start, count));
}

void MidiSysExTransport::MidiRequestBlock(t_block_request what, int block, int length)
{
    receiver_.ForgetBlock();
    for (const BlockRequest& r : kBlockRequests) {
        if (r.what != what)
            continue;
        QString trace = QLatin1String(r.trace);
        if (what == t_block_request::flash_block)
            trace += QString::number(block);
        Send(trace, BlockRequestFrame(r.command, block, length));
        return;
    }
}

void MidiSysExTransport::MidiSendStatusRequest() { Send({}, Frame(StatusRequest), false); }

void MidiSysExTransport::MidiSendDataChunk(const QByteArray& bytes32, int chunk)
{
    const QByteArray frame = DataChunkFrame(chunk, bytes32);
    QString trace;  // an upload sends thousands of chunks: the hex text only while debugging
    if (open_ && ctx_.Debug()) {
        const quint8 check = static_cast<quint8>(frame[frame.size() - 2]);
        ctx_.LogLine(QStringLiteral("* SysEx SendBlock %1 CheckSum %2").arg(chunk).arg(check));
        trace = QStringLiteral("* SysEx: ") + QString::fromLatin1(frame.toHex(' ').toUpper());
    }
    Send(trace, frame);
}

void MidiSysExTransport::MidiSendWriteBlock(int block, int length)
{
    Send(QStringLiteral("* SysEx Writeblock %1 len %2").arg(block).arg(length), WriteBlockFrame(block, length));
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

bool MidiSysExTransport::MidiWaitResponse(int timeoutMs, bool warn)
{
    QMutexLocker lock(&waitLock_);
    const bool responded = response_.Wait(timeoutMs);
    if (warn && !responded)
        ctx_.LogLine(QStringLiteral("### WARNING: SysEx Response Timeout!"));
    return responded;
}

}  // namespace kj65
