// A full update of the in-process virtual module over both links, as "Update!" runs it: the board
// information saved, then "update_script.ini" from the generated demo folder uploads every file,
// activates EEPROM and firmware, waits for the restart (MIDI ports closed and opened again by
// name, the serial link left open), reads the board again and finalizes. Afterwards the flash
// holds the files and the module reports the versions of the sample images.
#include "module_rig_fixture.h"
#include "sim/sample_files.h"

#include <gtest/gtest.h>

#include <map>

namespace kj65::test {
namespace {

constexpr int kBlock = VirtualModule::kFlashBlockSize;

// Says yes to every question: load the preset file, initialise the preset memory.
struct YesPrompter : UpdatePrompter {
    QStringList questions;
    t_answer AskYesNo(const QString& text) override
    {
        questions << text;
        return t_answer::yes;
    }
};

class FullUpdate : public ::testing::TestWithParam<bool> {};

TEST_P(FullUpdate, ScriptFromTheDemoFolderUpdatesActivatesRestartsAndReportsTheNewVersions)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    rig.module.SetBootMs(100);
    rig.activation.times = {300, 300, 50, 0, 50};
    YesPrompter prompter;
    rig.services.SetPrompter(&prompter);

    const QString demo = rig.dir.filePath(QString::fromLatin1(sample_files::kFolder));
    QString error;
    ASSERT_TRUE(sample_files::WriteSampleFiles(demo, &error)) << error.toStdString();
    std::map<QString, QByteArray> files;
    for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles())
        files[f.name] = f.bytes;

    ASSERT_TRUE(rig.activation.RefreshBoardInfo());
    const t_BoardInfo before = rig.link.BoardInfo;
    rig.link.SavedBoardInfo = before;
    ASSERT_EQ(before.ScanFile, "scanmidi.dat");
    ASSERT_FALSE(before.FPGAversionStr == "20251201");

    ScriptInterpreter script(rig.link, rig.services, rig.engine, rig.activation, demo);
    rig.services.ClearUploadRecord();
    rig.services.UploadRecord.ScriptRunning = true;
    const bool ran = script.RunScript(demo + "/update_script.ini");
    rig.services.UploadRecord.ScriptRunning = false;
    const std::string messages = rig.messages.join('\n').toStdString();
    ASSERT_TRUE(ran) << messages;
    EXPECT_TRUE(rig.link.IsConnected()) << messages;
    for (const char* line : {"Firmware upload OK.", "EEPROM upload OK.", "FPGA upload OK.", "Waveset upload OK.",
                             "Taperings upload OK.", "FIR coefficients upload done.", "Preset file upload OK.",
                             "Standard CC Sets upload done.", "Custom CC Sets upload done.",
                             "Activate new EEPROM content", "Activate new Firmware and Reboot", "Reload Init Values"})
        EXPECT_TRUE(rig.messages.contains(line)) << line << "\n" << messages;
    EXPECT_FALSE(rig.messages.join('\n').contains("ERROR")) << messages;
    EXPECT_EQ(rig.messages.count("Reboot, takes approx. 2 sec."), 2);  // the firmware's, then the reload
    if (rig.midiLink) {
        EXPECT_TRUE(rig.messages.contains("Sync OK. Re-opened MIDI port(s)")) << messages;
    }

    // Each file in its blocks: whole blocks over the serial cable, the MIDI block length of its
    // kind over MIDI (presets 512 bytes a block, CC sets 3072, the FIR table 2048).
    struct Placed {
        QString name;
        int block;
        int midiLength;
    };
    QList<Placed> placed = {{"firmware.bin", 992, kBlock}, {"eeprom.bin", 953, kBlock}, {"kj6_main.bin", 0, kBlock},
                            {"scanmidi.dat", 944, kBlock}, {"fir_coe.dat", 959, 2048},  {"preset.dat", 800, 512}};
    for (int k = 0; k < 8; ++k)
        placed.append({QStringLiteral("waveset%1.bin").arg(k), 960 + 4 * k, kBlock});
    for (int k = 1; k <= 4; ++k)
        placed.append({QStringLiteral("taper%1.dat").arg(k), 955 + k - 1, kBlock});
    for (int k = 0; k <= 10; ++k)
        placed.append({QStringLiteral("ccset%1.dat").arg(k), 928 + k, 3072});
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name.toStdString());
        const QByteArray& file = files.at(p.name);
        const int perBlock = rig.midiLink ? p.midiLength : kBlock;
        for (int b = 0; b * kBlock < file.size(); ++b) {
            const QByteArray part = file.mid(qsizetype(b) * kBlock, qMin(perBlock, int(file.size() - b * kBlock)));
            ASSERT_EQ(rig.Flash(p.block + b, int(part.size())), part) << "block " << p.block + b;
        }
    }

    // The restarted module runs the new firmware, FPGA image and scan driver and is finalized.
    ASSERT_TRUE(rig.activation.RefreshBoardInfo());
    const t_BoardInfo& after = rig.link.BoardInfo;
    EXPECT_EQ(after.FirmwareVersionStr, "5.640 KJ6.5 firmware");
    EXPECT_DOUBLE_EQ(after.FirmwareVersion, 5.64);
    EXPECT_EQ(after.FPGAversionStr, "20251201");
    EXPECT_EQ(after.ScanVersionStr, "53.12");
    EXPECT_TRUE(after.IsFinalized);
    EXPECT_EQ(after.UserName, before.UserName);
    EXPECT_EQ(rig.module.Eeprom().right(32), files.at("eeprom.bin").right(32));  // the owner name stays
    EXPECT_FALSE(rig.services.UploadRecord.ActivationPending);
    EXPECT_FALSE(rig.services.UploadRecord.ReloadPending);
    EXPECT_FALSE(rig.services.IsBusy());
}

// As kj65 runs it: the board read and kept before the script, then the script; a second run on
// the module the first one updated writes no block and asks nothing.
TEST_P(FullUpdate, ASecondRunOfTheScriptSendsNothingAndAsksNothing)
{
    ModuleRig rig(GetParam());
    ASSERT_TRUE(rig.link.IsConnected());
    rig.module.SetBootMs(100);
    rig.activation.times = {300, 300, 50, 0, 50};
    const QString demo = rig.dir.filePath(QString::fromLatin1(sample_files::kFolder));
    QString error;
    ASSERT_TRUE(sample_files::WriteSampleFiles(demo, &error)) << error.toStdString();
    ScriptInterpreter script(rig.link, rig.services, rig.engine, rig.activation, demo);
    YesPrompter prompter;
    rig.services.SetPrompter(&prompter);
    const auto run = [&] {
        rig.services.ClearUploadRecord();
        EXPECT_TRUE(rig.activation.RefreshBoardInfo());
        rig.link.SavedBoardInfo = rig.link.BoardInfo;
        return script.RunScript(demo + "/update_script.ini");
    };
    ASSERT_TRUE(run()) << rig.messages.join('\n').toStdString();
    ASSERT_FALSE(prompter.questions.isEmpty());

    prompter.questions.clear();
    rig.messages.clear();
    const QByteArray flash = rig.module.Flash();
    ASSERT_TRUE(run()) << rig.messages.join('\n').toStdString();
    EXPECT_TRUE(prompter.questions.isEmpty()) << prompter.questions.join('\n').toStdString();
    EXPECT_TRUE(rig.module.Flash() == flash);
    EXPECT_FALSE(rig.messages.join('\n').contains("Sending")) << rig.messages.join('\n').toStdString();
    EXPECT_EQ(UpdateSummaryLines(rig.services.UploadRecord, false),
              (QStringList{"####### UPDATE SUMMARY #######", "No updates done, device is up to date.",
                           "##########################"}));
}

INSTANTIATE_TEST_SUITE_P(UpdateBothLinks, FullUpdate, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Midi" : "Serial"; });

}  // namespace
}  // namespace kj65::test
