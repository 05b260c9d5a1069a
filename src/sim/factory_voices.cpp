#include "sim/factory_voices.h"

namespace kj65::factory_voices {

namespace {

constexpr int kSlotBytes = 16;
constexpr int kDrawbars = 9;
constexpr int kPositionMax = 8;
constexpr int kValueMax = 127;

// Well-known registrations as drawbar positions 16' to 1'; the manuals take them in turn, each
// starting elsewhere in the list, so the three manuals' voices differ.
constexpr const char* kRegistrations[] = {
    "888000000", "888888888", "800000888", "888800000", "688600000", "008040000", "006876540",
    "838000000", "888000008", "808808008", "868000446", "883000000", "008000000", "004000000",
    "888400080", "807800000", "005533333", "876556788", "848000000", "888800888", "678000000",
    "006600000", "008888000", "843000000",
};

}  // namespace

QByteArray Voice(int manual, int index)
{
    if (manual < 0 || manual > 2 || index < 0 || index >= kCount)
        return {};
    const char* positions = kRegistrations[(index + manual * 7) % kCount];
    QByteArray slot(kSlotBytes, '\0');
    for (int i = 0; i < kDrawbars; ++i)
        slot[i] = char(((positions[i] - '0') * kValueMax + kPositionMax / 2) / kPositionMax);
    if (manual == 2) {  // the pedal's B3/H100 drawbars follow its 16' and 8'
        slot[12] = slot[0];
        slot[13] = slot[2];
    }
    return slot;
}

}  // namespace kj65::factory_voices
