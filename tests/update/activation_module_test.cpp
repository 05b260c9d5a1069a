// Activation of uploaded firmware and EEPROM against the in-process virtual module over both
// links: an activation the module refuses fails, the firmware versions before and after the
// restart are reported, and an unchanged version is a warning that names both.
#include "module_rig_fixture.h"
#include "sim/sample_files.h"

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

class ModuleActivation : public ::testing::TestWithParam<bool> {
protected:
    // Uploads the sample firmware and EEPROM files, as a script does before ".ACTIVATE".
    void Upload(ModuleRig& rig)
    {
        rig.module.SetBootMs(100);
        rig.activation.times = {300, 300, 50, 0, 50, 5000};
        if (rig.midiLink)
            rig.pair.SetReenumerateOnRestart(true);
        for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles()) {
            if (f.name != "firmware.bin" && f.name != "eeprom.bin")
                continue;
            QFile file(rig.dir.filePath(f.name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.bytes);
            file.close();
            ASSERT_TRUE(f.name == "firmware.bin" ? rig.engine.UploadFirmware(file.fileName())
                                                 : rig.engine.UploadEeprom(file.fileName()));
        }
        ASSERT_TRUE(rig.services.UploadRecord.ActivationPending);
    }
    static std::string Said(const ModuleRig& rig) { return rig.messages.join('\n').toStdString(); }
};

TEST_P(ModuleActivation, TheNewFirmwareIsReportedBesideTheOldOne)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    Upload(rig);
    EXPECT_TRUE(rig.activation.ActivateUpdates()) << Said(rig);
    EXPECT_TRUE(rig.messages.contains("Firmware before activation: 5.625 KJ6.5 firmware, now: 5.640 KJ6.5 firmware"))
        << Said(rig);
    EXPECT_FALSE(rig.messages.join('\n').contains("WARNING")) << Said(rig);
    EXPECT_FALSE(rig.services.UploadRecord.ActivationPending);
    EXPECT_TRUE(rig.link.IsConnected());
}

TEST_P(ModuleActivation, ARefusedActivationFailsAndAnUnchangedFirmwareIsAWarning)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    Upload(rig);
    rig.SetFault(ModuleFault::refuse_activation);
    EXPECT_FALSE(rig.activation.ActivateUpdates()) << Said(rig);
    const QString eepromLine = QStringLiteral("8501=%1").arg(rig.services.UploadRecord.EepromChecksum);
    EXPECT_TRUE(rig.messages.contains("ERROR: KJ6 responded " + eepromLine + " ERR injected")) << Said(rig);
    // Over MIDI the firmware activation has no reply: the unchanged version tells.
    EXPECT_EQ(rig.messages.join('\n').contains("ERROR: KJ6 responded 8500="), !rig.midiLink) << Said(rig);
    EXPECT_TRUE(rig.messages.contains(
        "WARNING: Firmware version unchanged after the activation: was 5.625 KJ6.5 firmware, is 5.625 KJ6.5 firmware."))
        << Said(rig);
    EXPECT_EQ(rig.module.FirmwareVersion(), 5625);
    EXPECT_FALSE(rig.services.UploadRecord.ActivationPending);
    EXPECT_FALSE(rig.services.IsBusy());
}

// The script's ".ACTIVATE" stops at a refused activation: no "FIN=1", the module stays
// un-finalized, and the script fails.
TEST_P(ModuleActivation, AScriptStopsAtARefusedActivationWithoutFinalizing)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    Upload(rig);
    rig.SetFault(ModuleFault::refuse_activation);
    rig.module.Trace().Clear();
    ScriptInterpreter script(rig.link, rig.services, rig.engine, rig.activation, rig.dir.path() + '/');
    EXPECT_FALSE(script.RunScriptCommand("ACTIVATE"));
    EXPECT_FALSE(rig.module.Trace().Lines().contains("FIN=1"));
    EXPECT_EQ(rig.module.Value(9940), 0);
}

INSTANTIATE_TEST_SUITE_P(UpdateBothLinks, ModuleActivation, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Midi" : "Serial"; });

}  // namespace
}  // namespace kj65::test
