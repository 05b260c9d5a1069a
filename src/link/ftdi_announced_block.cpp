// The announce handshake of a block over the serial cable, as one exchange: line, ACK, block.
#include "link/event_wait.h"
#include "link/ftdi_transport.h"
#include "link/ftdi_wire.h"

namespace kj65 {

LinkResult FtdiTransport::FtdiSendAnnouncedBlock(const QString& announce, int n, const t_announce_timing& timing)
{
    const CallScope call(*this);  // the poll keeps away from the line until the block is through
    if (!BeginExchange())
        return EndExchange(Closed());
    FtdiSendLine(announce);
    // Events run meanwhile; the call scope keeps the poll from taking the ACK off the line.
    PumpDelay(timing.settleMs);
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
