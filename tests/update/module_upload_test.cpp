// Uploads into the in-process virtual module over both links: what lands in its flash, and what
// the engine makes of each fault the module can show.
#include "module_rig_fixture.h"
#include "sim/sample_files.h"
#include "sim/sample_marker.h"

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

// Whether the upload succeeds; skip: not run over that link.
enum Expect { fails, succeeds, skip };

struct FaultCase {
    ModuleFault fault;
    Expect overSerial;
    Expect overMidi;
};

TEST_P(ModuleUpload, FaultsOfTheModule)
{
    const bool overMidi = GetParam();
    const FaultCase cases[] = {
        {ModuleFault::silence, fails, fails},
        {ModuleFault::err, fails, succeeds},  // over MIDI data travel in frames, not command lines
        {ModuleFault::nak, fails, fails},
        {ModuleFault::bad_sum, succeeds, succeeds},
        {ModuleFault::stall, succeeds, succeeds},
        {ModuleFault::disconnect, succeeds, succeeds},
        {ModuleFault::late, succeeds, succeeds},
        {ModuleFault::silent_after_connect, fails, fails},
        // Over MIDI every damaged status frame costs a time-out and a ping before the chunk is
        // sent again: correct but slow, so these two run over the serial link only.
        {ModuleFault::drop, succeeds, skip},
        {ModuleFault::garbage, succeeds, skip},
        {ModuleFault::chatty, fails, succeeds},  // the serial line never goes quiet for the sync
        {ModuleFault::unplug, succeeds, succeeds},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(FaultName(c.fault).toStdString());
        const Expect expect = overMidi ? c.overMidi : c.overSerial;
        if (expect == skip)
            continue;
        ModuleRig rig(overMidi);
        ASSERT_TRUE(rig.link.IsConnected());
        rig.SetFault(c.fault);
        const bool expected = expect == succeeds;
        const bool ok = rig.engine.UploadTaper(rig.File("taper2.dat", 4096), 1);
        EXPECT_EQ(ok, expected) << rig.messages.join('\n').toStdString();
        EXPECT_EQ(rig.messages.contains("Done."), ok);
        EXPECT_EQ(rig.Flash(956, 4096) == Pattern(4096, 3), ok);  // flash holds the file only when reported so
        EXPECT_FALSE(rig.services.IsBusy());
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateBothLinks, ModuleUpload, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Midi" : "Serial"; });

}  // namespace
}  // namespace kj65::test
