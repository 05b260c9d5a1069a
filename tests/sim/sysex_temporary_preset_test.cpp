// The virtual module's temporary preset over MIDI: chunks 0..15 without a write-block frame are
// a temporary preset for the next command line; an upload block's chunks are not.
#include "link/sysex_codec.h"
#include "sim/sysex_module.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

using namespace sysex;

QByteArray Record(int seed)
{
    QByteArray r(VirtualModule::kEditPageSize, '\0');
    for (int i = 0; i < r.size(); ++i)
        r[i] = char((i + seed) & 0x7F);
    return r;
}

class SysExTemporaryPresetTest : public ::testing::Test {
protected:
    SysExTemporaryPresetTest() { sysex.SetHostSink([](const QByteArray&) {}); }
    void SendChunks(const QByteArray& bytes)
    {
        for (int c = 0; c * kChunkSourceBytes < bytes.size(); ++c)
            sysex.MidiFromHost(DataChunkFrame(c, bytes.mid(c * kChunkSourceBytes, kChunkSourceBytes)));
    }

    VirtualModule module;
    SysExModule sysex{module};
};

TEST_F(SysExTemporaryPresetTest, SixteenChunksThenACommandAreTheTemporaryPreset)
{
    const QByteArray record = Record(3);
    SendChunks(record);
    sysex.MidiFromHost(CommandStringFrame("8606=7"));
    EXPECT_EQ(module.TemporaryPreset(), record);
    EXPECT_EQ(module.Flash().mid(807 * 4096, 512), record);
    sysex.MidiFromHost(CommandStringFrame("8605=1"));
    EXPECT_EQ(module.EditPage().left(192), record.left(192));
}

TEST_F(SysExTemporaryPresetTest, UploadChunksLeaveTheTemporaryPresetAlone)
{
    const QByteArray before = module.TemporaryPreset();
    SendChunks(QByteArray(4096, '\x11'));  // a whole upload block, not yet written
    sysex.MidiFromHost(CommandStringFrame("8605=1"));
    EXPECT_EQ(module.TemporaryPreset(), before);

    SendChunks(Record(5));  // a preset upload: 512 bytes and the write block
    sysex.MidiFromHost(WriteBlockFrame(810, 512));
    sysex.MidiFromHost(CommandStringFrame("8605=1"));
    EXPECT_EQ(module.TemporaryPreset(), before);
    EXPECT_EQ(module.Flash().mid(810 * 4096, 512), Record(5));
}

}  // namespace
}  // namespace kj65
