// The preset mover against the virtual module over the serial cable and MIDI: download, apply,
// the temporary preset, try-out and snapshots, and what each does when the module fails.
#include "../support/module_link_rig.h"
#include "link/event_wait.h"
#include "presets/preset_mover.h"

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// Notes the lamp.
class LampView : public MoverView {
public:
    // Keeps the last state set, so each test can check that the lamp is off again after both
    // success and failure.
    bool lamp = false;
    void SetBusyLamp(bool on) override { lamp = on; }
};

// `name` plays the panel's preset name, which the mover reads and sets, and `shown` counts the
// `ShowPanel` calls.
class NamePanel : public MoverPanel {
public:
    QString name = QStringLiteral("Panel Name");
    int shown = 0;
    QString PresetName() const override { return name; }
    void SetPresetName(const QString& n) override { name = n; }
    void ShowPanel(bool) override { ++shown; }
};

class MoverTransfersTest : public ::testing::TestWithParam<t_rig_link> {
protected:
    // Fills flash blocks 800..899 with 100 distinct presets, so preset k sits at block 800 + k.
    // `stored[k]` is what the rig reads back and is the expected record in every later comparison.
    void SetUp() override
    {
        ASSERT_TRUE(rig.link.IsConnected());
        mover.SetView(&view);
        mover.SetPanel(&panel);
        // Presets with records of their own, named "Stored <k>".
        for (int k = 0; k < 100; ++k) {
            QByteArray record(512, '\0');
            for (int i = 0; i < 512; ++i)
                record[i] = char((i * 3 + k * 7) & 0x7F);
            // Written after the pattern, so the name overwrites that part of the record.
            preset::WriteRecordName(record, QStringLiteral("Stored %1").arg(k));
            ASSERT_TRUE(rig.module.WriteFlashBlock(800 + k, record));
            stored << rig.Record(800 + k);
        }
    }
    // Row 0 holds preset 0 and is left out, so the names start at row 1.
    QStringList Names(int l) const
    {
        QStringList names;
        for (int row = 1; row < mover.List(l).RowCount(); ++row)
            names << mover.List(l).Name(row);
        return names;
    }

    // Members are built in declaration order, so the rig's link and services exist before the
    // mover takes them.
    ModuleLinkRig rig{GetParam()};
    LampView view;
    NamePanel panel;
    PresetMover mover{rig.link, rig.services, rig.dir.path()};
    QList<QByteArray> stored;
};

TEST_P(MoverTransfersTest, GetPresetsReadsZeroToNWithinOneToNinetyNine)
{
    struct Case {
        const char* text;
        int last;
    };
    // "5" reads presets 0..5, text that is not a number falls back to 19, and "0" is raised to 1.
    // There is one row per preset including row 0, hence `last + 1`.
    for (const Case& c : {Case{"5", 5}, Case{"abc", 19}, Case{"0", 1}}) {
        rig.log.clear();
        ASSERT_TRUE(mover.GetPresetsFromModule(QLatin1String(c.text))) << c.text;
        EXPECT_EQ(mover.List(0).RowCount(), c.last + 1) << c.text;
        for (int k = 0; k <= c.last; ++k)
            EXPECT_EQ(mover.List(0).Record(k), stored[k]) << c.text << ' ' << k;
        EXPECT_EQ(mover.List(0).Name(c.last), QStringLiteral("Stored %1").arg(c.last));
        // The count logged is `last`, without preset 0.
        EXPECT_TRUE(rig.Logged(QStringLiteral("# Received %1 presets").arg(c.last))) << c.text;
        EXPECT_FALSE(view.lamp);
    }
    EXPECT_TRUE(mover.Downloaded());
}

// Entries moved in the list and applied: exactly the presets of the moved rows change.
TEST_P(MoverTransfersTest, MovedEntriesAppliedChangeExactlyThosePresets)
{
    ASSERT_TRUE(mover.GetPresetsFromModule(QStringLiteral("6")));
    ASSERT_TRUE(mover.CopyToClipboard(0, 2, 1));
    // A drop within one list moves: entry 2 leaves its row and lands before the old row 5, so 3
    // and 4 each move up one.
    ASSERT_TRUE(mover.DropOnList(0, 0, 5));  // entry 2 before row 5: rows 3, 4 move up
    ASSERT_EQ(Names(0), (QStringList{"Stored 1", "Stored 3", "Stored 4", "Stored 2", "Stored 5", "Stored 6"}));
    ASSERT_TRUE(mover.ApplyPresetsToModule());
    // `expected[k]` is the original preset now at position k. Preset 0 and presets 7..99 are
    // checked to be untouched.
    const QList<int> expected{0, 1, 3, 4, 2, 5, 6};
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(rig.Record(800 + k), stored[k < 7 ? expected[k] : k]) << "preset " << k;
    EXPECT_FALSE(view.lamp);
}

TEST_P(MoverTransfersTest, AFailedReadMarksItsEntryAndItIsNeverApplied)
{
    ASSERT_TRUE(mover.GetPresetsFromModule(QStringLiteral("3")));
    // The stalled second read fails every entry and replaces the good rows from the first read.
    rig.SetFault(ModuleFault::stall);
    EXPECT_FALSE(mover.GetPresetsFromModule(QStringLiteral("3")));
    rig.SetFault(ModuleFault::none);
    EXPECT_TRUE(rig.Logged(QStringLiteral("# Received 0 presets")));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_TRUE(mover.List(0).Failed(row)) << row;
        EXPECT_EQ(mover.List(0).Name(row), kFailedEntryName);
    }
    // A copy of a failed entry goes nowhere either.
    ASSERT_TRUE(mover.CopyToClipboard(0, 1, 1));
    // Dropped below the last row, the copy keeps its failed mark, so the apply below still has a
    // failed entry to refuse.
    ASSERT_TRUE(mover.DropOnList(0, 1, -1));
    const QByteArray flash = rig.module.Flash();
    EXPECT_FALSE(mover.ApplyPresetsToModule());
    EXPECT_FALSE(mover.SendTemporaryPreset(1, 1));
    // Neither the refused apply nor the refused temporary send writes any flash.
    EXPECT_EQ(rig.module.Flash(), flash);
    EXPECT_TRUE(rig.Logged(QStringLiteral("### WARNING: Preset #1 was not read from the KJ6.5; not stored")));
}

// The module refuses the temporary preset ("ERR" after the serial block, status error bits over
// MIDI): the send fails, no "8606=r" follows and nothing stale is stored.
TEST_P(MoverTransfersTest, ARefusedTemporarySendStoresNothing)
{
    ASSERT_TRUE(mover.GetPresetsFromModule(QStringLiteral("2")));
    // With debug messages on, sent commands reach the log, which is what lets the test show that
    // "8606=" is never sent.
    rig.ctx.state.DebugMessages = true;
    // Both faults must leave flash and the temporary preset exactly as before, with the lamp off,
    // and the fault is cleared before the next round.
    for (ModuleFault fault : {ModuleFault::nak, ModuleFault::silence}) {
        rig.log.clear();
        rig.SetFault(fault);
        const QByteArray flash = rig.module.Flash();
        const QByteArray temp = rig.module.TemporaryPreset();
        EXPECT_FALSE(mover.ApplyPresetsToModule()) << int(fault);
        EXPECT_EQ(rig.module.Flash(), flash) << int(fault);
        EXPECT_EQ(rig.module.TemporaryPreset(), temp) << int(fault);
        EXPECT_TRUE(rig.Logged(QStringLiteral("# ERROR: Block transfer failed!"))) << int(fault);
        EXPECT_FALSE(rig.Logged(QStringLiteral("8606="))) << int(fault);
        EXPECT_FALSE(view.lamp) << int(fault);
        rig.SetFault(ModuleFault::none);
    }
}

TEST_P(MoverTransfersTest, ARefusedStoreIsReportedAndChangesNothing)
{
    ASSERT_TRUE(mover.GetPresetsFromModule(QStringLiteral("2")));
    // The module answers the store with an error; flash must not change and the lamp must still go
    // off.
    rig.SetFault(ModuleFault::err);
    const QByteArray flash = rig.module.Flash();
    EXPECT_FALSE(mover.ApplyPresetsToModule());
    EXPECT_EQ(rig.module.Flash(), flash);
    EXPECT_FALSE(view.lamp);
}

TEST_P(MoverTransfersTest, TryOutActivatesTheEntryPreviewOnlySends)
{
    ASSERT_TRUE(mover.GetPresetsFromModule(QStringLiteral("4")));
    rig.ctx.state.DebugMessages = true;
    rig.log.clear();
    // Preview only sends the record: the activating command is absent from the log, and the test
    // sends it itself before comparing the first 192 bytes of the edit page.
    EXPECT_TRUE(mover.PreviewEntry(0, 3));
    EXPECT_FALSE(view.lamp);
    EXPECT_FALSE(rig.Logged(QStringLiteral("8605=1")));
    ASSERT_TRUE(rig.link.Command(QStringLiteral("8605=1"), 500));  // the preview is in place
    EXPECT_EQ(rig.module.EditPage().left(192), stored[3].left(192));

    // Try-out both sends and activates, and takes the panel name from the entry.
    EXPECT_TRUE(mover.TryOutEntry(0, 4));
    EXPECT_EQ(rig.module.EditPage().left(192), stored[4].left(192));
    EXPECT_EQ(panel.name, QStringLiteral("Stored 4"));
    EXPECT_FALSE(view.lamp);

    // Edit activates the entry like try-out and also shows the panel once.
    EXPECT_TRUE(mover.EditEntry(0, 2));
    EXPECT_EQ(rig.module.EditPage().left(192), stored[2].left(192));
    EXPECT_EQ(panel.shown, 1);
}

TEST_P(MoverTransfersTest, SnapshotsTakeTheEditPageAndAFailedOneChangesNoRow)
{
    // The value set for 1005 shows up at byte 5 of the snapshot record and in the link's mirror.
    rig.module.SetValue(1005, 42);
    mover.List(1).SetCurrentRow(1);
    ASSERT_TRUE(mover.SnapshotToFileList());
    EXPECT_EQ(Names(1), QStringList{"Snapshot 1"});
    EXPECT_EQ(quint8(mover.List(1).Record(1)[5]), 42);
    EXPECT_EQ(rig.ctx.mirror.Get(1005), 42);

    panel.name = QStringLiteral("Jazz");
    // A new file entry takes the panel name with " [edited]" and becomes the current row. The
    // stored record name is cut at the bracket, keeping the blank.
    ASSERT_TRUE(mover.TakeSnapshotToList(PresetMover::new_file_entry));
    EXPECT_EQ(Names(1), (QStringList{"Snapshot 1", "Jazz [edited]"}));
    EXPECT_EQ(preset::RecordName(mover.List(1).Record(2)), QStringLiteral("Jazz "));
    EXPECT_EQ(mover.List(1).CurrentRow(), 2);

    // With the module silent, every snapshot fails, including one that would overwrite the current
    // file row, and no row changes.
    rig.SetFault(ModuleFault::silence);
    const QStringList before = Names(1);
    EXPECT_FALSE(mover.TakeSnapshotToList(PresetMover::new_file_entry));
    EXPECT_FALSE(mover.SnapshotToFileList());
    mover.ClickEntry(1, 1);
    EXPECT_FALSE(mover.TakeSnapshotToList(PresetMover::current_file_entry));
    EXPECT_EQ(Names(1), before);
    EXPECT_TRUE(rig.Logged(QStringLiteral("### ERROR: Retrieve failed")));
}

TEST_P(MoverTransfersTest, NoTransferStartsWhileAnotherRuns)
{
    // Held for the whole test, so each transfer is refused before anything is sent: no "8702="
    // appears and nothing counts as downloaded.
    BusyScope other(rig.services);
    rig.ctx.state.DebugMessages = true;
    rig.log.clear();
    EXPECT_FALSE(mover.GetPresetsFromModule(QStringLiteral("3")));
    EXPECT_FALSE(mover.ApplyPresetsToModule());
    EXPECT_FALSE(mover.PreviewEntry(0, 1));
    EXPECT_FALSE(mover.TryOutEntry(0, 1));
    EXPECT_FALSE(mover.SnapshotToFileList());
    EXPECT_FALSE(rig.Logged(QStringLiteral("8702=")));
    EXPECT_FALSE(mover.Downloaded());
    EXPECT_TRUE(rig.Logged(QStringLiteral("another transfer is running")));
}

// Each test runs once over the serial cable and once over MIDI.
INSTANTIATE_TEST_SUITE_P(Links, MoverTransfersTest, ::testing::Values(t_rig_link::serial, t_rig_link::midi),
                         [](const auto& info) { return RigLinkName(info.param); });

}  // namespace
}  // namespace kj65::test
