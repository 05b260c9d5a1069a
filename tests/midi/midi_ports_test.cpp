// The receive buffers between the MIDI system's thread and the input thread.
#include "link/midi_ports.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kj65;

namespace {

// Fills the queue with count messages of size bytes, the first byte f0 (SysEx) or 90.
int Fill(TSysExQueue& queue, int count, std::size_t size, unsigned char first = 0xF0)
{
    std::vector<unsigned char> message(size, 0x11);
    message[0] = first;
    int taken = 0;
    for (int i = 0; i < count; ++i)
        taken += queue.Put(message.data(), message.size()) ? 1 : 0;
    return taken;
}

TEST(TSysExQueue, AFullQueueDropsWholeMessagesAndCountsThem)
{
    TSysExQueue queue;
    EXPECT_EQ(Fill(queue, TSysExQueue::kBuffers - 2, 100), TSysExQueue::kBuffers - 2);
    // Three pieces do not fit the two buffers left: nothing of the message is kept.
    EXPECT_EQ(Fill(queue, 1, 2 * TSysExData::kBufferSize + 1), 0);
    EXPECT_EQ(Fill(queue, 3, 3, 0x90), 2);
    EXPECT_EQ(queue.TakeDropped(), 2);
    EXPECT_EQ(queue.TakeDropped(), 0);

    int sysex = 0;
    int shortMessages = 0;
    while (const TSysExData* data = queue.Peek()) {
        (data->ShortMessage ? shortMessages : sysex) += 1;
        EXPECT_EQ(data->SysExHeader, data->ShortMessage ? 3 : 100);
        queue.Release();
    }
    EXPECT_EQ(sysex, TSysExQueue::kBuffers - 2);
    EXPECT_EQ(shortMessages, 2);
    // Emptied, it takes a long message again, in pieces of one buffer each.
    EXPECT_EQ(Fill(queue, 1, 2 * TSysExData::kBufferSize + 1), 1);
    const int sizes[] = {TSysExData::kBufferSize, TSysExData::kBufferSize, 1};
    for (int size : sizes) {
        const TSysExData* piece = queue.Peek();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->SysExHeader, size);
        EXPECT_FALSE(piece->ShortMessage);
        queue.Release();
    }
    EXPECT_EQ(queue.Peek(), nullptr);
}

}  // namespace
