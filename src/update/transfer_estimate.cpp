/*
 * Estimates how long an update file takes to send by costing one flash block on the chosen link
 * and multiplying by the number of blocks the file fills. The serial cost counts the protocol's
 * bytes at 10 bits each, plus fixed waits and round trips. The MIDI cost measures its frames by
 * building them once with the SysEx codec.
 */
#include "update/transfer_estimate.h"

#include "link/sysex_codec.h"

#include <cmath>

namespace kj65 {

namespace {

constexpr double kSerialBaud = 57600;
constexpr double kMidiBaud = 31250;
constexpr double kBitsPerByte = 10;      // start, 8 data, stop
constexpr double kRoundTripS = 0.002;    // USB latency, both ways
constexpr double kAnnounceSettleS = 0.020;
constexpr int kSerialAcksPerBlock = 4096 / 128;
constexpr int kChunk = 32;

double SerialBlockSeconds()
{
    // "RCB=1", its ACK, the block frame with its ACKs and the prompt, "WFB=<n>" and its reply.
    const double bytes = 6 + 1 + 4 + flash::kBlockSize + kSerialAcksPerBlock + 1 + 9 + 5;
    return bytes * kBitsPerByte / kSerialBaud + kAnnounceSettleS + (kSerialAcksPerBlock + 3) * kRoundTripS;
}

double MidiBlockSeconds(int blockLength)
{
    // These frames are built once, on the first call, with zero payloads; only their byte counts
    // are used.
    static const double chunkBytes = double(sysex::DataChunkFrame(0, QByteArray(kChunk, '\0')).size());
    static const double statusBytes = double(sysex::StatusFrame(0).size());
    static const double writeBytes = double(sysex::WriteBlockFrame(0, flash::kBlockSize).size());
    // A full block goes as whole 32-byte chunks. A shorter one goes as its chunks plus one, so a
    // length of 100 gives 100/32 + 1 = 4 chunks.
    const int chunks = blockLength >= flash::kBlockSize ? flash::kBlockSize / kChunk : blockLength / kChunk + 1;
    const double perChunk = (chunkBytes + statusBytes) * kBitsPerByte / kMidiBaud + kRoundTripS;
    return chunks * perChunk + (writeBytes + statusBytes) * kBitsPerByte / kMidiBaud + kRoundTripS;
}

}  // namespace

double TransferSeconds(t_update_file kind, qint64 size, LinkKind link)
{
    // Size 0 gives 0 blocks and 0 seconds. Size 1 already costs one whole block.
    const qint64 wholeBlocks = (size + flash::kBlockSize - 1) / flash::kBlockSize;  // a started block is sent whole
    const auto blocks = static_cast<double>(wholeBlocks);
    switch (link) {
    case LinkKind::FtdiSerial:
        return blocks * SerialBlockSeconds();
    case LinkKind::MidiSysEx:
        return blocks * MidiBlockSeconds(BlockMapRow(kind).midiBlockLength);
    case LinkKind::None:
        break;
    }
    return 0;
}

QString AboutText(double seconds)
{
    // Below 90 s it shows whole seconds, rounded up and at least 1, so 0.3 gives "about 1
    // seconds". From 90 s on it rounds minutes up, so 90 gives ceil(1.5) = "about 2 minutes".
    if (seconds < 90)
        return QStringLiteral("about %1 seconds").arg(qMax(1, int(std::ceil(seconds))));
    return QStringLiteral("about %1 minutes").arg(int(std::ceil(seconds / 60)));
}

}  // namespace kj65
