#include "update/update_time.h"

#include <cmath>

namespace kj65 {

namespace {

// A 4096-byte block over the cable: about 4160 bytes at 5760 bytes/s, 33 acknowledgements and the
// store command, near 0.85 s.
constexpr double kSerialBytesPerSecond = 4800;
// The module's own figures for USB-MIDI: a firmware file (131072 bytes) in about 2 minutes, the
// FPGA image (800000 bytes) in about 12.
constexpr double kMidiBytesPerSecond = 1100;

}  // namespace

double UsualBytesPerSecond(LinkKind link)
{
    switch (link) {
    case LinkKind::FtdiSerial:
        return kSerialBytesPerSecond;
    case LinkKind::MidiSysEx:
        return kMidiBytesPerSecond;
    case LinkKind::None:
        break;
    }
    return kMidiBytesPerSecond;  // the slower one: an estimate before connecting errs long
}

double UpdateSecondsLeft(qint64 bytesLeft, LinkKind link, double measuredBytesPerSecond)
{
    if (bytesLeft <= 0)
        return 0;
    const double rate = measuredBytesPerSecond > 0 ? measuredBytesPerSecond : UsualBytesPerSecond(link);
    return double(bytesLeft) / rate;
}

QString DurationText(double seconds)
{
    const qint64 s = qint64(std::ceil(std::max(0.0, seconds)));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString CountDownText(const QString& what, int secondsLeft)
{
    return QStringLiteral("%1 %2 s left").arg(what).arg(secondsLeft);
}

}  // namespace kj65
