#pragma once
// The virtual cable's timing: each byte takes 10 bit times on the line (start, 8 data, stop) and
// arrives one latency after it left. Off by default, so tests run at memory speed.

#include <QtGlobal>

namespace kj65 {

struct WireSettings {
    int baud = 0;        // 0: no pacing
    int latencyMs = 0;   // one-way delay

    bool Enabled() const { return baud > 0 || latencyMs > 0; }
    // Time one byte occupies the line, in microseconds.
    qint64 ByteTimeUs() const { return baud > 0 ? 10'000'000LL / baud : 0; }
};

// One direction of the cable. Times are microseconds on any steady clock.
class WireLane {
public:
    explicit WireLane(const WireSettings& settings = {}) : settings_(settings) {}

    // A byte handed to the line at sendUs arrives at the returned time. Bytes queue behind each
    // other: the line carries one at a time.
    qint64 Arrival(qint64 sendUs)
    {
        const qint64 start = qMax(sendUs, lineFreeUs_);
        lineFreeUs_ = start + settings_.ByteTimeUs();
        return lineFreeUs_ + qint64(settings_.latencyMs) * 1000;
    }

private:
    WireSettings settings_;
    qint64 lineFreeUs_ = 0;
};

}  // namespace kj65
