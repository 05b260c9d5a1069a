// The virtual module's temporary CC array as the CC set editor fills it row by row or whole, and
// the last MIDI message the editor learns from.

#include "sim/virtual_module.h"

#include <algorithm>

namespace kj65 {

namespace {

// The four arrays of a CC set image, 768 bytes each; the set name follows at 3056.
constexpr int kControllers = 0;
constexpr int kChannelModes = 768;
constexpr int kLowest = 1536;
constexpr int kHighest = 2304;
constexpr int kChunkBytes = 32;
constexpr int kCcChunks = VirtualModule::kCcSetSize / kChunkBytes;  // 96

}  // namespace

// "<4000 + i>=<v>": bits 0..7 controller, 8..11 channel - 1, 12..15 mode, 16..23 highest and
// 24..31 lowest value of entry i.
CommandResult VirtualModule::SetCcRow(int entry, int packed)
{
    const quint32 v = quint32(packed);
    tempCcSet_[kControllers + entry] = char(v & 0xFF);
    tempCcSet_[kChannelModes + entry] = char(((v >> 8) & 0x0F) | (((v >> 12) & 0x07) << 4));
    tempCcSet_[kHighest + entry] = char((v >> 16) & 0xFF);
    tempCcSet_[kLowest + entry] = char((v >> 24) & 0xFF);
    return CommandResult{"OK"};
}

// The data chunks land in one receive buffer, whose first 3072 bytes are the temporary CC
// array: a CC set image needs no write-block frame after its 96 chunks.
void VirtualModule::TakeCcChunk(int chunk, const QByteArray& bytes)
{
    if (chunk < 0 || chunk >= kCcChunks || bytes.size() != kChunkBytes)
        return;
    std::copy(bytes.begin(), bytes.end(), tempCcSet_.begin() + std::ptrdiff_t{chunk} * kChunkBytes);
}

void VirtualModule::NoteMidiMessage(const QByteArray& message)
{
    if (message.isEmpty())
        return;
    const quint8 status = quint8(message[0]);
    if (status < 0x80 || status >= 0xF0)
        return;  // a channel message only: no SysEx, clock or active sensing
    const int data1 = message.size() > 1 ? quint8(message[1]) & 0x7F : 0;
    const int data2 = message.size() > 2 ? quint8(message[2]) & 0x7F : 0;
    params_[size_t(kLastMidiMessage)] = status << 16 | data1 << 8 | data2;
}

}  // namespace kj65
