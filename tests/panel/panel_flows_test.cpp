// The panel's commands against the virtual module: connect, preset and voice recall and store,
// the F-keys and the keyboard's notes.
#include "panel_fixture.h"

#include "sim/module_fault.h"

#include <QRegularExpression>
#include <Qt>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// A preset record holds its name's length at this byte and the name's bytes right after it.
constexpr int kNameOffset = 192;

TEST(PanelFlows, ConnectReadsThePanelAndThePresetName)
{
    PanelRig rig;
    // Disconnecting first makes Connect run its whole path against a module that already holds 77
    // at 1002.
    rig.link.Disconnect();
    rig.module.SetValue(1002, 77);
    rig.flows.Connect(0);
    ASSERT_TRUE(rig.link.IsConnected());
    EXPECT_EQ(rig.view.controls[1002], 77);
    EXPECT_EQ(rig.view.presetName, "Preset 00");
    // Connecting sends 9903=0 and 9900=1 and reads the panel without writing any value back.
    const QStringList sent = rig.TakeSent();
    EXPECT_TRUE(sent.contains("9903=0"));
    EXPECT_TRUE(sent.contains("9900=1"));
    EXPECT_TRUE(sent.filter("SetVal").isEmpty());
    EXPECT_TRUE(rig.view.warnings.isEmpty());
}

TEST(PanelFlows, FirmwareBelow556WarnsAndReadsNoSnapshot)
{
    PanelRig rig;
    rig.link.Disconnect();
    // A firmware version the core treats as too old: it warns in the view and the log and shows no
    // control, yet the link stays connected.
    rig.module.SetFirmwareVersion(5550);
    rig.module.SetValue(1002, 77);
    rig.flows.Connect(0);
    EXPECT_EQ(rig.view.warnings,
              QStringList{"WARNING: Firmware deprecated, params invalid. Please run KJ6.5 Updater first."});
    EXPECT_TRUE(rig.LogLines().contains("### WARNING: Firmware deprecated, params invalid."));
    EXPECT_EQ(rig.view.controls.count(1002), 0u);
    EXPECT_TRUE(rig.link.IsConnected());
}

TEST(PanelFlows, F5UnderPresetRecallsPresetFive)
{
    PanelRig rig;
    EXPECT_TRUE(rig.flows.FormKeyDown(Qt::Key_F5));
    EXPECT_EQ(rig.view.preset, 5);
    const QStringList sent = rig.TakeSent();
    // The preset name request must go out before the recall command 1268=5.
    const qsizetype name = sent.indexOf("9805?");
    const qsizetype recall = sent.indexOf("1268=5");
    ASSERT_GE(name, 0);
    EXPECT_GT(recall, name);
    EXPECT_EQ(rig.view.presetName, "Preset 05");
    // The module reports the number just recalled; the poll selects it.
    ASSERT_TRUE(rig.AwaitMirror(panel::kCurrentPreset, 5));
}

TEST(PanelFlows, FKeysUnderAManualSelectItsListsAndSendNothing)
{
    PanelRig rig;
    // U returns false, so the letter is still typed, yet it moves the F-keys onto the lists at
    // index 0. F5 then selects voice 5 in both lists, Escape selects 0, nothing is sent, and F13
    // is not taken.
    EXPECT_FALSE(rig.flows.FormKeyDown(Qt::Key_U));
    EXPECT_TRUE(rig.flows.FormKeyDown(Qt::Key_F5));
    EXPECT_EQ(rig.view.voiceGet[0], 5);
    EXPECT_EQ(rig.view.voiceSet[0], 5);
    EXPECT_TRUE(rig.flows.FormKeyDown(Qt::Key_Escape));
    EXPECT_EQ(rig.view.voiceGet[0], 0);
    EXPECT_TRUE(rig.TakeSent().isEmpty());
    EXPECT_FALSE(rig.flows.FormKeyDown(Qt::Key_F13));
}

TEST(PanelFlows, TypedLettersSwitchTheAssignmentAndAreStillTyped)
{
    PanelRig rig;
    // "Polka": P, O and L switch it in turn, K and A do not.
    const std::pair<Qt::Key, t_fkey_assign> keys[] = {
        {Qt::Key_P, t_fkey_assign::pedal}, {Qt::Key_O, t_fkey_assign::preset}, {Qt::Key_L, t_fkey_assign::lower},
        {Qt::Key_K, t_fkey_assign::lower}, {Qt::Key_A, t_fkey_assign::lower},
    };
    // Every letter returns false so it still reaches the edit; only P, O and L change the
    // assignment, so K and A leave it on lower.
    for (const auto& [key, assign] : keys) {
        EXPECT_FALSE(rig.flows.FormKeyDown(key));
        EXPECT_EQ(rig.flows.FKeyAssign(), assign) << key;
    }
    EXPECT_EQ(rig.view.fkeyAssign, int(t_fkey_assign::lower));
}

TEST(PanelFlows, StoreToSevenLandsInBlock807)
{
    PanelRig rig;
    // Setting 1000 to 99 before the store proves the live value lands in the record's first byte;
    // TakeSent then drops that SetVal so only the store's commands are checked.
    rig.live.ControlChanged(*ControlFor(1000), 99);
    rig.TakeSent();
    EXPECT_TRUE(rig.flows.StorePreset(7, "Jazz Trio"));
    // The name goes first, then the store command 900=7 inside a write-enable bracket.
    EXPECT_EQ(rig.TakeSent(), QStringList({"9800=Jazz Trio", "WEN=1", "900=7", "WEN=0"}));
    // Preset 7 lands in block 807; the first 512 bytes of the block hold the record.
    const QByteArray record = rig.module.Flash().mid(qsizetype(807) * VirtualModule::kFlashBlockSize, 512);
    EXPECT_EQ(quint8(record[0]), 99);
    EXPECT_EQ(record.mid(kNameOffset + 1, quint8(record[kNameOffset])), "Jazz Trio");
    EXPECT_EQ(rig.LogLines().filter("# Store to Overall Preset 7").size(), 1);
    EXPECT_EQ(rig.LogLines().last(), "# Done!");
}

TEST(PanelFlows, StoreWithoutDestinationOrRefusedIsNotDone)
{
    PanelRig rig;
    // A destination of -1 sends nothing and logs "nothing stored" once for each of the two calls.
    EXPECT_FALSE(rig.flows.StorePreset(-1, "x"));
    EXPECT_FALSE(rig.flows.StoreVoice(t_manual::upper, -1));
    EXPECT_TRUE(rig.TakeSent().isEmpty());
    EXPECT_EQ(rig.LogLines().filter("nothing stored").size(), 2);

    // With the module refusing, each store returns false and logs its own ERROR line, and no "#
    // Done!" follows.
    rig.pair.SysEx().SetFault(ModuleFault::err);
    EXPECT_FALSE(rig.flows.StorePreset(3, "x"));
    EXPECT_FALSE(rig.flows.StoreVoice(t_manual::pedal, 2));
    EXPECT_FALSE(rig.LogLines().contains("# Done!"));
    EXPECT_EQ(rig.LogLines().filter(QRegularExpression("^### ERROR: Store to .* failed: ")).size(), 2);
}

TEST(PanelFlows, VoiceStoreAndRecallRoundTrip)
{
    PanelRig rig;
    rig.live.ControlChanged(*ControlFor(1017), 88);  // lower 5 1/3'
    EXPECT_TRUE(rig.flows.StoreVoice(t_manual::lower, 3));
    // Zeroing the drawbar after the store shows that the recall, not the earlier change, restores
    // 88.
    rig.live.ControlChanged(*ControlFor(1017), 0);
    rig.TakeSent();
    rig.flows.RecallVoice(t_manual::lower, 3);
    // Recall sends 9900=1, WEN=0 and then 1270=3 for lower voice 3.
    EXPECT_EQ(rig.TakeSent(), QStringList({"9900=1", "WEN=0", "1270=3"}));
    // The module reports the recalled drawbar on its own; once the mirror holds it, the poll shows
    // it and selects 3 in the lower store list (index 1).
    ASSERT_TRUE(rig.AwaitMirror(1017, 88));
    rig.live.Poll();
    EXPECT_EQ(rig.view.controls[1017], 88);
    EXPECT_EQ(rig.view.voiceSet[1], 3);
}

TEST(PanelFlows, FactoryVoiceRecallLeavesNoStoreDestination)
{
    PanelRig rig;
    // Voice 20 is past the store list, so the get list selects it but the store list is left
    // without a destination.
    rig.flows.RecallVoice(t_manual::upper, 20);
    EXPECT_EQ(rig.view.voiceGet[0], 20);
    EXPECT_EQ(rig.view.voiceSet[0], -1);
    EXPECT_FALSE(rig.LogLines().join('\n').contains("ERR"));
    EXPECT_EQ(rig.module.Value(panel::kCurrentUpper), 20);
    // Waits for whatever value the recalled voice gave 1002, as the module holds it.
    EXPECT_TRUE(rig.AwaitMirror(1002, quint8(rig.module.Value(1002))));
}

TEST(KeyboardNotes, NoteNumbersFollowOctaveAndTag)
{
    // The note is tag + 12 * (octave - 3): 36 at octave 5 gives 60, and 29 at octave 1 gives 5.
    const std::tuple<int, int, int> cases[] = {{36, 5, 60}, {48, 9, 120}, {29, 1, 5}, {47, 4, 59}};
    for (const auto& [tag, octave, note] : cases)
        EXPECT_EQ(KeyboardNotes::NoteOf(tag, octave), note) << tag << " " << octave;
}

TEST(KeyboardNotes, AKeyEndsTheNoteItStartedWhateverChangedMeanwhile)
{
    QList<std::tuple<int, int, int>> sent;
    // Collects each channel, note and velocity the notes send; velocity 0 ends a note.
    KeyboardNotes notes([&](int ch, int note, int vel) { sent.append({ch, note, vel}); });
    notes.KeyDown(36, 5, 0, 64);
    notes.KeyDown(40, 5, 1, 90);
    // Key 36 ends note 60 on channel 0, where it started, though key 40 later played on channel 1.
    // The second KeyUp sends nothing, and AllOff ends only the note still sounding, 64 on channel
    // 1.
    notes.KeyUp(36);
    notes.KeyUp(36);  // silent already
    notes.AllOff();
    using N = std::tuple<int, int, int>;
    EXPECT_EQ(sent, (QList<N>{N{0, 60, 64}, N{1, 64, 90}, N{0, 60, 0}, N{1, 64, 0}}));
    EXPECT_FALSE(notes.Sounding(40));
}

}  // namespace
}  // namespace kj65::test
