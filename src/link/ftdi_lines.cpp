// The serial transport's command lines: a line out, reply lines and the prompt back.
#include "link/ftdi_transport.h"

#include "link/ftdi_wire.h"

namespace kj65 {

namespace {

// A line goes out as 8-bit characters ended by CR. Control bytes inside the text would end or
// split the command line (CR, LF) or start a frame (ESC), so each becomes a blank.
QByteArray LineBytes(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    for (char& b : bytes)
        if (quint8(b) < wire::kFirstText)
            b = ' ';
    return bytes.append(wire::kCR);
}

}  // namespace

void FtdiTransport::FtdiSendLine(const QString& text)
{
    const CallScope call(*this);
    Write(LineBytes(text));
}

LinkResult FtdiTransport::FtdiExchange(const QString& text, int timeoutMs)
{
    const CallScope call(*this);
    if (!BeginExchange())
        return EndExchange(Closed());
    FtdiSendLine(text);
    return FtdiAwaitPrompt(timeoutMs);
}

// The next byte of reply text; value frames the module sends on its own in between go to the
// mirror on the way.
bool FtdiTransport::ReadReplyByte(const QDeadlineTimer& deadline, quint8& byte)
{
    while (ReadByteBefore(deadline, byte)) {
        if (byte != quint8(wire::kEsc))
            return true;
        TakeUnsolicitedFrame(deadline);
    }
    return false;
}

LinkResult FtdiTransport::FtdiAwaitPrompt(int timeoutMs)
{
    const CallScope call(*this);
    QString& reply = ctx_.state.lastReplyLine;
    reply.clear();
    if (state_ != t_port_state::open)
        return EndExchange(Closed());
    QByteArray line;
    const QDeadlineTimer deadline(qMax(0, timeoutMs), Qt::PreciseTimer);
    quint8 byte = 0;
    quint8 previous = 0;
    while (ReadReplyByte(deadline, byte)) {
        if (wire::IsBlockMark(previous, byte)) {
            DropStaleBlock();
            staleInput_ = true;  // the reply may still come after the block
            return EndExchange(LinkResult::Failure(Outcome::no_reply, QStringLiteral("a data block came instead of the reply")));
        }
        previous = byte;
        if (byte == quint8(wire::kPrompt)) {
            if (Debug())
                LogLine(reply);
            return LinkResult::Success(reply);
        }
        if (byte >= wire::kFirstText) {
            line.append(char(byte));
        } else if ((byte == quint8(wire::kCR) || byte == quint8(wire::kLF)) && !line.isEmpty()) {
            reply = QString::fromLatin1(line);  // the last non-empty line before the prompt
            line.clear();
        }
    }
    if (state_ == t_port_state::failed)
        return Lost();
    staleInput_ = true;  // a late prompt must not end the next exchange
    LogLine(QStringLiteral("### ERROR: Termination Timeout!"));
    return LinkResult::Failure(Outcome::no_reply, QStringLiteral("no prompt"));
}

}  // namespace kj65
