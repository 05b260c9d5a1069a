// Uploads into the in-process virtual module over both links: what lands in its flash, and what
// the engine makes of each fault the module can show.
#include "module_rig_fixture.h"
#include "sim/sample_files.h"
#include "update/sample_marker.h"

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

class ModuleUpload : public ::testing::TestWithParam<bool> {};

TEST_P(ModuleUpload, FilesLandInTheirBlocks)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    const QByteArray fir = Pattern(2048, 3);
    ASSERT_TRUE(rig.engine.UploadFirCoefficients(rig.File("fir_coe.dat", 2048)));
    EXPECT_EQ(rig.Flash(959, 2048), fir);

    ASSERT_TRUE(rig.engine.UploadPresets(rig.File("presets.dat", 12288)));
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(rig.Flash(800 + b, 512), Pattern(12288, 3).mid(b * 4096, 512)) << b;

    ASSERT_TRUE(rig.engine.UploadWaveset(rig.File("waveset2.bin", 16384), 2));
    EXPECT_EQ(rig.Flash(968, 16384), Pattern(16384, 3));
    EXPECT_EQ(rig.services.UploadRecord.LastChecksum, rig.engine.Buffer().Checksum());
    EXPECT_TRUE(rig.messages.contains("Done."));
}

TEST_P(ModuleUpload, TheVirtualModuleTakesSampleFiles)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    QByteArray taper;
    for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles())
        if (f.name == "taper3.dat")
            taper = f.bytes;
    ASSERT_TRUE(IsSampleUpdateFile(taper));
    QFile file(rig.dir.filePath("taper3.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(taper);
    file.close();
    ASSERT_TRUE(rig.engine.UploadTaper(file.fileName(), 2)) << rig.messages.join('\n').toStdString();
    EXPECT_EQ(rig.Flash(957, 4096), taper);
}

// How an upload ends over one link: it succeeds (the fault touches only what the module sends
// on its own or in block reads), it fails with its message, or the row is not run over that link.
struct Expect {
    enum { succeeds, fails, skip } outcome;
    const char* message = nullptr;  // the failure's own line, before "ERROR: Transfer failed!"
};
constexpr Expect kSucceeds{Expect::succeeds};
constexpr Expect kSkip{Expect::skip};
Expect Fails(const char* message) { return {Expect::fails, message}; }

struct UploadFaultCase {
    ModuleFault fault;
    Expect overSerial;
    Expect overMidi;
    bool presets = false;  // a preset file (17 chunks over MIDI) in place of taper2.dat (128)
};

TEST_P(ModuleUpload, FaultsOfTheModule)
{
    const bool overMidi = GetParam();
    const Expect serialBroken = Fails("ERROR: FTDI Communication failed");
    const Expect noSync = Fails("ERROR: Sync failed - cancelled!");
    const Expect midiStuck = Fails("ERROR: MIDI SysEx stuck.");
    const UploadFaultCase cases[] = {
        {ModuleFault::silence, noSync, midiStuck},
        {ModuleFault::err, serialBroken, kSucceeds},  // over MIDI data travel in frames, not command lines
        {ModuleFault::nak, serialBroken, Fails("ERROR: MIDI Communication failed")},
        {ModuleFault::bad_sum, kSucceeds, kSucceeds},
        {ModuleFault::stall, kSucceeds, kSucceeds},
        {ModuleFault::disconnect, kSucceeds, kSucceeds},
        {ModuleFault::late, kSucceeds, kSucceeds},
        {ModuleFault::silent_after_connect, serialBroken, midiStuck},
        // Over MIDI every damaged status frame costs a time-out and a ping before the chunk is
        // sent again: correct but slow, so MIDI sends a one-block preset file of 17 chunks.
        {ModuleFault::drop, kSucceeds, kSkip},
        {ModuleFault::drop, kSkip, kSucceeds, true},
        {ModuleFault::garbage, kSucceeds, kSkip},
        {ModuleFault::garbage, kSkip, kSucceeds, true},
        {ModuleFault::chatty, serialBroken, kSucceeds},  // chatter takes the place of the serial ACK
        {ModuleFault::unplug, kSucceeds, kSucceeds},
        {ModuleFault::refuse_activation, kSucceeds, kSucceeds},
    };
    for (const UploadFaultCase& c : cases) {
        SCOPED_TRACE(FaultName(c.fault).toStdString());
        const Expect expect = overMidi ? c.overMidi : c.overSerial;
        if (expect.outcome == Expect::skip)
            continue;
        ModuleRig rig(overMidi);
        ASSERT_TRUE(rig.link.IsConnected());
        rig.SetFault(c.fault);
        const QString path = rig.File(c.presets ? "presets.dat" : "taper2.dat", 4096);
        const bool ok = c.presets ? rig.engine.UploadPresets(path) : rig.engine.UploadTaper(path, 1);
        const int stored = c.presets && overMidi ? 512 : 4096;
        const std::string said = rig.messages.join('\n').toStdString();
        EXPECT_EQ(ok, expect.outcome == Expect::succeeds) << said;
        EXPECT_EQ(rig.messages.contains("Done."), ok) << said;
        if (!ok) {
            EXPECT_EQ(rig.services.UploadRecord.LastChecksum, -1);
            EXPECT_TRUE(rig.messages.contains(expect.message)) << said;
            EXPECT_TRUE(rig.messages.contains("ERROR: Transfer failed!")) << said;
        }
        // The file is in flash only when reported so.
        EXPECT_EQ(rig.Flash(c.presets ? 800 : 956, stored) == Pattern(4096, 3).left(stored), ok);
        EXPECT_FALSE(rig.services.IsBusy());
    }
}

// The module writes the block but its answer to the store never comes: neither link may call
// that stored, though the flash may hold it.
TEST_P(ModuleUpload, AStoreTheModuleDoesNotConfirmFailsTheUpload)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    rig.SetFault(ModuleFault::no_store_answer);
    const bool ok = rig.engine.UploadTaper(rig.File("taper2.dat", 4096), 1);
    const std::string said = rig.messages.join('\n').toStdString();
    EXPECT_FALSE(ok) << said;
    EXPECT_TRUE(rig.messages.contains("ERROR: The module did not confirm storing every block.")) << said;
    EXPECT_TRUE(rig.messages.contains("ERROR: Transfer failed!")) << said;
    EXPECT_FALSE(rig.messages.contains("Done."));
    EXPECT_EQ(rig.services.UploadRecord.LastChecksum, -1);
    EXPECT_EQ(rig.engine.LastTransfer().blocksSent, 0);
    EXPECT_FALSE(rig.services.IsBusy());
}

INSTANTIATE_TEST_SUITE_P(UpdateBothLinks, ModuleUpload, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Midi" : "Serial"; });

}  // namespace
}  // namespace kj65::test
