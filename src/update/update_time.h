#pragma once
// How long the rest of an update takes: the planned bytes at the rate the link manages. Before a
// block has gone out the link's usual rate is taken, afterwards the rate the running transfer
// measured. Pre-flight and the progress lines both ask here, so their figures agree.

#include "link/link_types.h"

#include <QString>

namespace kj65 {

// Bytes of upload buffer per second a link usually moves: the serial cable (57600 baud, an ACK
// every 128 bytes, a store command per block) and USB-MIDI (32 bytes per answered frame).
double UsualBytesPerSecond(LinkKind link);

// Seconds the bytes still to send take over link; measuredBytesPerSecond replaces the usual rate
// when it is above 0. 0 for no bytes.
double UpdateSecondsLeft(qint64 bytesLeft, LinkKind link, double measuredBytesPerSecond = 0);

// "m:ss", rounded up to whole seconds.
QString DurationText(double seconds);
// A wait counted down: "<what> <n> s left".
QString CountDownText(const QString& what, int secondsLeft);

}  // namespace kj65
