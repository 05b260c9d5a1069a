// After a restart or the DSP tool the host reconnects to the very module it talked to: the same
// MIDI ports by their full names, waited for while the module's ports re-enumerate, never a
// second module whose ports also hold "KJ6"; another module behind those ports (another serial
// number) stops the update.
#include "module_rig_fixture.h"
#include "module_stack.h"

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

constexpr int kSerialB = 2222;

// Two virtual modules side by side, both with "KJ6" in their port names: module B is the stack's,
// module A stands in for the operating system's MIDI system, so its ports are listed first and a
// pre-selection of "the last port that holds KJ6" finds module B.
struct TwoModules {
    // The port dialog, as a user picks module A's ports by name.
    struct PickA : LinkPrompter {
        bool ChoosePorts(PortChoice& choice) override
        {
            choice.useFtdi = false;
            choice.UncheckAll();
            choice.PreselectPorts(QStringLiteral("KJ6.5 Virtual Module MIDI Out A"));
            choice.PreselectPorts(QStringLiteral("KJ6.5 Virtual Module MIDI In A"));
            return true;
        }
    };

    TwoModules()
    {
        moduleA.SetBootMs(300);
        moduleB.SetBootMs(300);
        moduleB.SetValue(param::SerialNumber, kSerialB);
        pairA.SetReenumerateOnRestart(true);
        link.SetPrompter(&pick);
        link.Connect(false);
        activation.times.portsBack = 5000;
        QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
    }
    t_assembly_parts StandIn()
    {
        t_assembly_parts parts;
        parts.midiStandIn = &pairA.Backend();
        return parts;
    }

    VirtualModule moduleA;
    InProcessMidiModule pairA{moduleA, QStringLiteral("A")};
    ModuleStack stack{t_rig_link::midi, StandIn()};
    VirtualModule& moduleB = stack.module;
    LinkContext& ctx = stack.ctx;
    Link& link = stack.link;
    PickA pick;
    UpdateServices services{ctx.log};
    UpdateAnswers prompter;
    QString dreamApp;
    Activation activation{link, services, dreamApp};
    QStringList messages;
};

TEST(RestartReconnect, AfterARestartTheSamePortsAreOpenedAgainNotAnotherModulesOnes)
{
    TwoModules two;
    ASSERT_TRUE(two.link.IsConnected());
    ASSERT_EQ(two.link.OpenedMidiInput(), "KJ6.5 Virtual Module MIDI Out A");
    const int serialA = two.moduleA.Value(param::SerialNumber);
    ASSERT_EQ(two.link.ModuleSerial(), serialA);
    two.services.SetPrompter(&two.prompter);

    // Module A's ports vanish while it boots, for longer than the host waits at first.
    two.link.Send(QStringLiteral("RST=1"));
    EXPECT_TRUE(two.activation.WaitForReboot(50)) << two.messages.join('\n').toStdString();
    EXPECT_EQ(two.moduleA.Restarts(), 1);
    EXPECT_TRUE(two.messages.contains("Sync OK. Re-opened MIDI port(s)"));
    EXPECT_TRUE(two.link.IsConnected());
    EXPECT_EQ(two.link.OpenedMidiInput(), "KJ6.5 Virtual Module MIDI Out A");
    EXPECT_EQ(two.link.ReadModuleSerial(), serialA);
    EXPECT_TRUE(two.prompter.boxes.isEmpty());

    // The next restart goes to module A again, and module B never heard a word.
    two.link.Send(QStringLiteral("RST=1"));
    EXPECT_TRUE(two.activation.WaitForReboot(50));
    EXPECT_EQ(two.moduleA.Restarts(), 2);
    EXPECT_EQ(two.moduleB.Restarts(), 0);
    EXPECT_EQ(two.link.ReadModuleSerial(), serialA);
}

// Over MIDI, with the module's ports re-enumerating on every restart.
struct ReenumeratingMidiRig : ModuleRig {
    ReenumeratingMidiRig() : ModuleRig(true)
    {
        module.SetBootMs(300);
        pair.SetReenumerateOnRestart(true);
        activation.times.portsBack = 5000;
        services.SetPrompter(&prompter);
    }
    std::string Said() const { return messages.join('\n').toStdString(); }
    UpdateAnswers prompter;
};

TEST(RestartReconnect, PortsThatDoNotComeBackEndInThePowerCycleInstructions)
{
    ReenumeratingMidiRig rig;
    ASSERT_TRUE(rig.link.IsConnected());
    rig.module.SetBootMs(60000);
    rig.activation.times.portsBack = 300;
    rig.link.Send(QStringLiteral("RST=1"));
    EXPECT_FALSE(rig.activation.WaitForReboot(50));
    EXPECT_TRUE(rig.messages.contains("ERROR: Sync failed. MIDI ports closed.")) << rig.Said();
    ASSERT_EQ(rig.prompter.boxes.size(), 1);
    EXPECT_FALSE(rig.link.IsConnected());
    EXPECT_FALSE(rig.services.IsBusy());
}

// The ports of the same name lead to another module after the restart (the cable was moved
// while it booted): nothing more goes out, and the error names both serial numbers.
TEST(RestartReconnect, AnotherModuleBehindTheSamePortsStopsTheUpdate)
{
    ReenumeratingMidiRig rig;
    ASSERT_TRUE(rig.link.IsConnected());
    const int before = rig.link.ModuleSerial();
    ASSERT_GT(before, 0);
    rig.module.SetValue(param::SerialNumber, kSerialB);

    rig.link.Send(QStringLiteral("RST=1"));
    EXPECT_FALSE(rig.activation.WaitForReboot(50));
    const QString error = QStringLiteral("ERROR: Another module answers on MIDI ports \"%1\"/\"%2\" after the restart: "
                                         "serial %3, not %4 as before. Update stopped, link closed.")
                              .arg(QLatin1String(InProcessMidiBackend::kInputName),
                                   QLatin1String(InProcessMidiBackend::kOutputName))
                              .arg(kSerialB)
                              .arg(before);
    EXPECT_TRUE(rig.messages.contains(error)) << rig.Said();
    EXPECT_FALSE(rig.messages.contains("Sync OK. Re-opened MIDI port(s)"));
    EXPECT_FALSE(rig.link.IsConnected());
    EXPECT_TRUE(rig.prompter.boxes.isEmpty());  // no port dialog that could pick it again

    // A firmware activation that restarts into it fails, and nothing follows the activation.
    ReenumeratingMidiRig second;
    second.module.SetValue(param::SerialNumber, before);
    ASSERT_TRUE(second.link.IsConnected());
    second.services.UploadRecord.FirmwareUploaded = true;
    second.services.UploadRecord.FirmwareChecksum = second.module.FlashSum(VirtualModule::kFirmwareBlock,
                                                                           VirtualModule::kFirmwareBlocks);
    second.module.SetValue(param::SerialNumber, kSerialB);
    second.module.Trace().Clear();
    EXPECT_FALSE(second.activation.ActivateUpdates()) << second.Said();
    EXPECT_EQ(second.module.Restarts(), 1);
    EXPECT_FALSE(second.module.Trace().Lines().contains("1369=0"));
    EXPECT_FALSE(second.services.UploadRecord.ActivationPending);
}

TEST(RestartReconnect, TheDspToolEndsWithTheSameModuleOrAnError)
{
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        ReenumeratingMidiRig rig;
        ASSERT_TRUE(rig.link.IsConnected());
        const QString tool = rig.dir.filePath("DreamDFU.exe");
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        rig.dreamApp = tool;
        if (swapped)
            rig.module.SetValue(param::SerialNumber, kSerialB);
        EXPECT_EQ(rig.activation.StartDreamDfu(), !swapped) << rig.Said();
        EXPECT_EQ(rig.link.IsConnected(), !swapped);
        EXPECT_EQ(rig.messages.join('\n').contains("ERROR: Another module answers"), swapped) << rig.Said();
        EXPECT_TRUE(rig.prompter.boxes.isEmpty());
    }
}

}  // namespace
}  // namespace kj65::test
