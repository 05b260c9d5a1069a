// The virtual module's command interpreter and state file.
#include "sim/virtual_module.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65 {
namespace {

// One command line for Execute and the exact reply it must give.
struct ModuleLineCase {
    const char* line;
    const char* reply;
};

TEST(VirtualModule, AnswersCommandLines)
{
    VirtualModule m;
    // Order matters, because one module runs every case: the write-protected refusals come before
    // WEN=1, and the same lines then pass. A refused line is echoed back with ERR and a reason.
    const ModuleLineCase cases[] = {
        {"254?", "5.625 KJ6.5 firmware"},
        {"9990?", "[OWNER: Virtual Organist]"},
        {"9805?", "[Preset 05]"},
        {"1081?", "50"},
        {"1511?", "165"},
        {"8500?", "83"},
        {"1400=9", "OK"},
        {"1400?", "9"},
        {"10000?", "10000? ERR range"},
        {"1503=2", "1503=2 ERR write protected"},
        {"USR=\"Jo\"", "USR=\"Jo\" ERR write protected"},
        {"WEN=1", "OK"},
        {"1503=2", "OK"},
        {"USR=\"Jo\"", "OK"},
        {"9990?", "[OWNER: Jo]"},
        {"1268=100", "1268=100 ERR range"},
        {"8702=1024", "8702=1024 ERR range"},
        {"8600=100", "8600=100 ERR length"},
        {"FOO=1", "FOO=1 ERR unknown"},
        {"garbage", "garbage ERR syntax"},
        {"UPD3=1", "OK"},
    };
    // Streaming the line into the failure message names the case that failed.
    for (const ModuleLineCase& c : cases)
        EXPECT_EQ(m.Execute(c.line).reply, QByteArray(c.reply)) << c.line;
}

TEST(VirtualModule, StoresAndRecallsPresetsAndReportsTheChange)
{
    VirtualModule m;
    // The value set here is what "900=12" stores into preset 12, along with the name given by
    // "9800=".
    m.SetValue(1005, 77);
    m.Execute("9800=My Jazz");
    m.Execute("900=12");
    EXPECT_EQ(m.PresetName(12), "My Jazz");
    EXPECT_EQ(m.Execute("9812?").reply, "[My Jazz]");
    m.SetValue(1005, 0);
    m.SetValue(1511, 165);
    EXPECT_TRUE(m.TakeChangedValues().isEmpty());  // host sets are not reported

    // Recalling preset 12 brings parameter 1005 back to 77. That is why the single reported run
    // starts at 1000 and has 77 at index 5.
    EXPECT_EQ(m.Execute("1268=12").reply, "OK");
    EXPECT_EQ(m.Value(1005), 77);
    EXPECT_EQ(m.Value(1268), 12);
    const QList<ValueRun> runs = m.TakeChangedValues();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].start, 1000);
    EXPECT_EQ(runs[0].values.size(), 496);  // the system inits 1496..1511 are not recalled
    EXPECT_EQ(runs[0].values[5], 77);
    // The edit page holds the recalled name at offset 192, led by its length: 7 for "My Jazz".
    EXPECT_EQ(m.EditPage().mid(192, 8), QByteArray("\x07My Jazz"));
}

TEST(VirtualModule, VoicesCoverTheirManualsDrawbars)
{
    VirtualModule m;
    m.SetValue(1032, 11);  // pedal 16'
    m.SetValue(1075, 22);  // pedal B3/H100 drawbar
    // The voice stores the pedal values at 1032 and 1075. Recalling it with "1271=2" reports two
    // runs, and the second, four values from 1072, covers 1075.
    m.Execute("903=2");
    m.SetValue(1032, 0);
    m.SetValue(1075, 0);
    m.Execute("1271=2");
    EXPECT_EQ(m.Value(1032), 11);
    EXPECT_EQ(m.Value(1075), 22);
    const QList<ValueRun> runs = m.TakeChangedValues();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].start, 1032);
    EXPECT_EQ(runs[1].start, 1072);
    EXPECT_EQ(runs[1].values.size(), 4);
}

TEST(VirtualModule, BlocksGoInAndOutByAnnouncement)
{
    VirtualModule m;
    EXPECT_EQ(m.ReceiveBlock(QByteArray(512, 'x')), "ERR block");  // nothing announced
    const CommandResult announce = m.Execute("8600=512");
    EXPECT_EQ(announce.expectBlockBytes, 512);
    // A wrong length uses up the announcement, so the next block needs a new "8600=512".
    EXPECT_EQ(m.ReceiveBlock(QByteArray(511, 'x')), "ERR block");  // wrong length, announcement spent
    m.Execute("8600=512");
    EXPECT_EQ(m.ReceiveBlock(QByteArray(512, 'x')), "OK");
    // The received block stays in the module until this command stores it; the test then finds it
    // at flash block 804.
    m.Execute("8606=4");
    EXPECT_EQ(m.BlockBytes(ModuleBlock::flash_block, 804), QByteArray(512, 'x'));

    // A read request carries no bytes; the result tells the caller which block to send.
    const CommandResult read = m.Execute("8702=804");
    EXPECT_EQ(read.sendBlock, ModuleBlock::flash_block);
    EXPECT_EQ(read.sendBlockNumber, 804);
    EXPECT_EQ(m.Execute("8704=1").sendBlock, ModuleBlock::cc_pages);
    m.Execute("4803=1");
    EXPECT_EQ(m.BlockBytes(ModuleBlock::cc_pages, 0), m.CcSet(3));
}

TEST(VirtualModule, StateFileRoundTripsAndRejectsForeignFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("module.state");
    VirtualModule a;
    a.SetValue(9000, 123456);
    a.Flash()[5] = 0x42;
    a.Execute("WEN=1");
    a.Execute("USR=\"Kim\"");
    ASSERT_TRUE(a.Save(path));

    VirtualModule b;
    ASSERT_TRUE(b.Load(path));
    EXPECT_EQ(b.Value(9000), 123456);
    EXPECT_EQ(b.Flash()[5], 0x42);
    EXPECT_EQ(b.Execute("9990?").reply, "[OWNER: Kim]");

    QFile short_(dir.filePath("short"));
    // These eight bytes alone are too short to load.
    ASSERT_TRUE(short_.open(QIODevice::WriteOnly));
    short_.write("KJ65SIM1");
    short_.close();
    EXPECT_FALSE(b.Load(short_.fileName()));
    EXPECT_EQ(b.Value(9000), 123456);  // a failed load changes nothing
}

}  // namespace
}  // namespace kj65
