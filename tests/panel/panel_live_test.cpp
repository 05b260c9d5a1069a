// The live panel against the virtual module: what a snapshot shows and sends back, the send
// path's pacing queue, the poll, the display rules and the preset item mask.
#include "panel/display_rules.h"
#include "panel_fixture.h"

#include "link/event_wait.h"
#include "sim/module_fault.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

TEST(PanelLive, SnapshotShowsTheModulesValuesAndSendsNothingBack)
{
    PanelRig rig;
    rig.module.SetValue(1000, 64);
    rig.module.SetValue(1230, 3);    // GM detune, a track bar
    rig.module.SetValue(1160, 255);  // a busbar box
    rig.module.SetValue(1128, 255);  // "Perc ON"
    // Gating mode 1 with the Perc ON tab at 255 is what enables the busbar boxes with the H100
    // label.
    rig.module.SetValue(1267, 1);    // H100
    rig.module.SetValue(1264, 2);
    ASSERT_TRUE(rig.live.ReadPanelSnapshot());
    EXPECT_EQ(rig.view.controls[1000], 64);
    EXPECT_EQ(rig.view.controls[1230], 3);
    EXPECT_EQ(rig.view.controls[1160], 255);
    EXPECT_EQ(rig.view.controls[1264], 2);
    EXPECT_EQ(rig.view.controls[1081], 50);  // a default the module holds
    // The gating state comes from 1267, set to 1 above.
    EXPECT_EQ(rig.live.GatingState(), 1);
    EXPECT_TRUE(rig.live.PercOn());
    ASSERT_TRUE(rig.view.busbars);
    EXPECT_TRUE(rig.view.busbars->boxesEnabled);
    EXPECT_EQ(rig.view.busbars->label1, "H100 Percussion");
    // Every value fits its control, so nothing goes back.
    EXPECT_TRUE(rig.TakeSent().filter("SetVal").isEmpty());

    // A second snapshot finds nothing new to show.
    rig.view.controls.clear();
    rig.live.ReadPanelSnapshot();
    EXPECT_TRUE(rig.view.controls.empty());
}

TEST(PanelLive, AValueTheControlCannotShowGoesBackClamped)
{
    PanelRig rig;
    // 200 exceeds the drawbar's 0..127. The view clamps it to 127 and reports it, the live panel
    // sends it, and the module ends on 127.
    rig.module.SetValue(1000, 200);
    rig.live.ReadPanelSnapshot();
    EXPECT_EQ(rig.view.controls[1000], 127);
    EXPECT_EQ(rig.TakeSent().filter("SetVal"), QStringList{"SetVal 1000 to 127"});
    EXPECT_EQ(rig.module.Value(1000), 127);
}

TEST(PanelLive, HiddenPanelTakesNoSnapshot)
{
    PanelRig rig;
    // With the panel hidden, neither the snapshot nor the poll shows or sends anything.
    rig.view.shown = false;
    rig.module.SetValue(1000, 64);
    EXPECT_FALSE(rig.live.ReadPanelSnapshot());
    rig.live.Poll();
    EXPECT_TRUE(rig.view.controls.empty());
    EXPECT_TRUE(rig.TakeSent().isEmpty());
}

TEST(PanelLive, EachPositionOfADragIsSentOnceAndOnlyWhenItChanged)
{
    PanelRig rig;
    const t_panel_control& bar = *ControlFor(1000);
    // Of 1, 2, 2, 3, 0 the repeated 2 is dropped, so four values go out in order and both panel
    // and module end on 0.
    for (int v : {1, 2, 2, 3, 0})
        rig.live.ControlChanged(bar, v);
    EXPECT_EQ(rig.TakeSent(), QStringList({"SetVal 1000 to 1", "SetVal 1000 to 2", "SetVal 1000 to 3", "SetVal 1000 to 0"}));
    EXPECT_EQ(rig.live.PanelValue(1000), 0);
    EXPECT_EQ(rig.module.Value(1000), 0);
}

// Positions that arrive while a send waits for the module are not sent on their own: the
// latest goes out once the module has answered, so the module ends on the last position.
TEST(PanelLive, WhileASendWaitsOnlyTheLatestValueFollows)
{
    PanelRig rig;
    rig.pair.SysEx().SetWire({0, 150});  // the drag ends long before the module answers
    const t_panel_control& bar = *ControlFor(1000);
    const t_panel_control& other = *ControlFor(1016);
    QTimer drag;
    int position = 10;
    // Every 2 ms the timer moves the bar one step, from 11 to 15, then changes a second control
    // and stops.
    QObject::connect(&drag, &QTimer::timeout, [&] {
        if (position < 15) {
            rig.live.ControlChanged(bar, ++position);
        } else {
            rig.live.ControlChanged(other, 7);
            drag.stop();
        }
    });
    drag.start(2);
    // The first send waits for the module while events run, so the timer's positions arrive during
    // that wait.
    rig.live.ControlChanged(bar, 10);
    drag.stop();
    // Pumps until the send path is idle, so any held-back value has gone out.
    while (rig.live.Sending())
        PumpDelay(5);
    const QStringList sent = rig.TakeSent();
    EXPECT_EQ(sent.first(), "SetVal 1000 to 10");
    // Exactly two sends reach 1000: the first position and the latest, 15; positions 11 to 14 are
    // dropped.
    EXPECT_EQ(sent.filter("SetVal 1000").size(), 2) << sent.join(" | ").toStdString();
    EXPECT_EQ(sent.filter("SetVal 1000").last(), "SetVal 1000 to 15");
    // A change to another control made during the wait is not lost.
    EXPECT_EQ(sent.filter("SetVal 1016"), QStringList{"SetVal 1016 to 7"});
    EXPECT_EQ(rig.module.Value(1000), 15);
    EXPECT_EQ(rig.module.Value(1016), 7);
}

TEST(PanelLive, ControlRulesBeforeSending)
{
    PanelRig rig;
    rig.live.ControlChanged(*ControlFor(1224), 128);  // a GM spin edit: 128 and up are not sent
    rig.live.ControlChanged(*ControlFor(1264), -1);   // a combo box without a selection
    rig.live.ControlChanged(*ControlFor(panel::kSwell), 90);  // outside the sent range
    EXPECT_TRUE(rig.TakeSent().isEmpty());
    // The swell value is refused for sending but still lands in the mirror.
    EXPECT_EQ(rig.ctx.mirror.Get(panel::kSwell), 90);

    // Valid values of the same kinds do go out, in the order they were made.
    rig.live.ControlChanged(*ControlFor(1266), 3);
    rig.live.ControlChanged(*ControlFor(1224), 127);
    EXPECT_EQ(rig.TakeSent(), QStringList({"SetVal 1266 to 3", "SetVal 1224 to 127"}));
}

TEST(PanelLive, PercOnTabWithGatingH100EnablesTheBusbarsAndShowsItsMeaning)
{
    PanelRig rig;
    // Gating 1 alone shows the busbars disabled; the Perc ON tab at its on value enables them, and
    // 0 disables them again.
    rig.live.ShowPanelValue(panel::kGatingMode, 1);
    ASSERT_TRUE(rig.view.busbars);
    EXPECT_FALSE(rig.view.busbars->boxesEnabled);
    rig.live.ControlChanged(*ControlFor(panel::kPercOn), panel::kTabOn);
    EXPECT_TRUE(rig.view.busbars->boxesEnabled);
    EXPECT_EQ(rig.view.busbars->label1, "H100 Percussion");
    rig.live.ControlChanged(*ControlFor(panel::kPercOn), 0);
    EXPECT_FALSE(rig.view.busbars->boxesEnabled);
    // The tab's on value goes out as 255.
    EXPECT_EQ(rig.TakeSent(), QStringList({"SetVal 1128 to 255", "SetVal 1128 to 0"}));

    // A gating mode outside 0..4 leaves the display as it was.
    rig.view.gating.reset();
    // Mode 7 is out of range: no gating display is shown and the state stays 1.
    rig.live.ShowPanelValue(panel::kGatingMode, 7);
    EXPECT_FALSE(rig.view.gating);
    EXPECT_EQ(rig.live.GatingState(), 1);
}

TEST(PanelLive, ShownNumbersSelectTheirLists)
{
    PanelRig rig;
    // Shown preset and voice numbers select their get lists without sending anything back.
    rig.live.ShowPanelValue(panel::kCurrentPreset, 12);
    rig.live.ShowPanelValue(panel::kCurrentUpper, 4);
    rig.live.ShowPanelValue(1159, 1);  // "Equ OFF"
    EXPECT_EQ(rig.view.preset, 12);
    EXPECT_EQ(rig.view.voiceGet[0], 4);
    EXPECT_EQ(rig.view.voiceSet[0], -2);  // the store list is left alone
    EXPECT_EQ(rig.view.controls[1159], 1);
    EXPECT_TRUE(rig.TakeSent().isEmpty());
}

TEST(PanelLive, AChangeMadeOnTheOrganAppearsOnItsControlWithThePoll)
{
    PanelRig rig;
    // Both changes come from the organ side; waiting for the later one lets a single poll show
    // both.
    rig.pair.SysEx().ChangeOnOrgan(1003, 99);
    rig.pair.SysEx().ChangeOnOrgan(panel::kGatingMode, 3);
    ASSERT_TRUE(rig.AwaitMirror(panel::kGatingMode, 3));
    rig.live.Poll();
    EXPECT_EQ(rig.view.controls[1003], 99);
    EXPECT_EQ(rig.live.GatingState(), 3);
    ASSERT_TRUE(rig.view.gating);
    // Gating state 3 labels the percussion group "Percussion Levels".
    EXPECT_EQ(rig.view.gating->percussionLabel, "Percussion Levels");
    EXPECT_TRUE(rig.TakeSent().isEmpty());
}

TEST(PanelLive, PresetMaskReadsAndWrites1498)
{
    PanelRig rig;
    // The mask is read from the module as set and shown in the boxes.
    rig.module.SetValue(panel::kPresetItemMask, 0x81);
    EXPECT_EQ(rig.live.ReadPresetItemMask(), 0x81);
    EXPECT_EQ(rig.view.mask, 0x81);
    rig.TakeSent();
    // The write goes out in decimal inside a write-enable bracket.
    EXPECT_TRUE(rig.live.WritePresetItemMask(0x05));
    EXPECT_EQ(rig.TakeSent(), QStringList({"WEN=1", "1498=5", "WEN=0"}));
    EXPECT_EQ(rig.module.Value(panel::kPresetItemMask), 5);
}

TEST(PanelLive, RefusedMaskWriteIsReportedAndTheBoxesShowTheKnownMask)
{
    PanelRig rig;
    // The mirror holds 0x0F. When the write of 0xFF is refused, the boxes fall back to that known
    // mask and an ERROR is logged.
    rig.ctx.mirror.Set(panel::kPresetItemMask, 0x0F);
    rig.pair.SysEx().SetFault(ModuleFault::err);
    EXPECT_FALSE(rig.live.WritePresetItemMask(0xFF));
    EXPECT_EQ(rig.view.mask, 0x0F);
    EXPECT_FALSE(rig.LogLines().filter("### ERROR: Preset item mask not written").isEmpty());
}

TEST(PanelLive, DisconnectedMaskPageShowsTheMirrorAndSendsNothing)
{
    PanelRig rig;
    // While disconnected, reading the mask returns the mirror's value and sends nothing.
    rig.link.Disconnect();
    rig.ctx.mirror.Set(panel::kPresetItemMask, 0x42);
    rig.TakeSent();
    EXPECT_EQ(rig.live.ReadPresetItemMask(), 0x42);
    EXPECT_EQ(rig.view.mask, 0x42);
    EXPECT_TRUE(rig.TakeSent().isEmpty());
}

// One row: gating state, Perc tab, enaDry flag, then the expected enable and both labels.
struct BusbarCase {
    int state;
    bool percOn;
    bool enaDry;
    bool enabled;
    const char* label1;
    const char* label2;
};

TEST(DisplayRules, BusbarEnablesFollowGatingAndTabs)
{
    // In state 1 the boxes are enabled with Perc on and enaDry off and labelled H100. In state 4
    // the label depends on which of the two flags is set.
    const BusbarCase cases[] = {
        {0, true, true, false, "(invalid)", ""},
        {1, false, true, false, "H100 Percussion", ""},
        {1, true, false, true, "H100 Percussion", ""},
        {3, true, false, false, "(invalid)", ""},
        {3, false, true, true, "Drawbar to Dry", ""},
        {2, true, true, true, "Drawbar to Dry +", "Dry Percussion"},
        {4, false, true, true, "Drawbar to Dry", ""},
        {4, true, false, true, "Dry Percussion", ""},
        {2, false, false, false, "(invalid)", ""},
    };
    for (const BusbarCase& c : cases) {
        const t_busbar_display d = BusbarDisplay(c.state, c.percOn, c.enaDry);
        EXPECT_EQ(d.boxesEnabled, c.enabled) << c.state << c.percOn << c.enaDry;
        EXPECT_EQ(d.label1, QString::fromLatin1(c.label1)) << c.state << c.percOn << c.enaDry;
        EXPECT_EQ(d.label2, QString::fromLatin1(c.label2)) << c.state << c.percOn << c.enaDry;
    }
}

TEST(DisplayRules, GatingModeEnablesItsControls)
{
    // state, EG drawbars, envelope, mixtures, percussion label
    const std::tuple<int, bool, bool, bool, const char*> cases[] = {
        {0, false, false, false, ""},
        {1, false, false, true, ""},
        {2, false, true, true, ""},
        {3, true, true, true, "Percussion Levels"},
        {4, true, true, true, "ADSR Time Modifiers"},
    };
    for (const auto& [state, eg, envelope, mixtures, label] : cases) {
        const t_gating_display d = GatingDisplay(state);
        EXPECT_EQ(d.egDrawbarsEnabled, eg) << state;
        EXPECT_EQ(d.envelopeEnabled, envelope) << state;
        EXPECT_EQ(d.mixturesEnabled, mixtures) << state;
        // The lower enable label appears from state 2 on.
        EXPECT_EQ(d.lowerEnableLabelShown, state >= 2) << state;
        EXPECT_EQ(d.percussionLabel, QString::fromLatin1(label)) << state;
    }
}

}  // namespace
}  // namespace kj65::test
