// The announce handshake of a block over the serial cable, as one exchange: line, ACK, block.
#include "link/ftdi_transport.h"
#include "link/ftdi_wire.h"

#include <QThread>

namespace kj65 {

LinkResult FtdiTransport::FtdiSendAnnouncedBlock(const QString& announce, int n, const t_announce_timing& timing)
{
    if (!BeginExchange())
        return EndExchange(LinkResult::Failure(Outcome::link_closed, QStringLiteral("the serial device is not open")));
    FtdiSendLine(announce);
    // A plain pause: nothing may take the ACK off the line before the reads below.
    QThread::msleep(ulong(qMax(0, timing.settleMs)));
    for (int read = 0; read < timing.ackReads; ++read) {
        if (read > 0)
            LogLine(QStringLiteral("# INFO: Get ACK Retry #%1").arg(read));
        // A value frame the module sends on its own (a recall reporting its values) goes to the
        // mirror; a 06 inside it is no ACK.
        quint8 byte = 0;
        if (ReadReplyByte(QDeadlineTimer(qMax(0, timing.ackMs), Qt::PreciseTimer), byte) && byte == quint8(wire::kAck))
            return FtdiSendBlock(n);
    }
    return EndExchange(LinkResult::Failure(Outcome::no_reply, QStringLiteral("no ACK after \"%1\"").arg(announce)));
}

}  // namespace kj65
