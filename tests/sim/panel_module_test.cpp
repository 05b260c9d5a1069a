// What the virtual module does for the panel: factory voices, the recalled preset's number,
// changes made on the organ, the notes it received and the organ scripts of kj65-sim.
#include "sim/factory_voices.h"
#include "sim/note_record.h"
#include "sim/organ_script.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

// The value each run reported for param, the last one; -1 when none did.
int Reported(const QList<ValueRun>& runs, ParamNumber param)
{
    int value = -1;
    for (const ValueRun& run : runs)
        if (param >= run.start && param < run.start + run.values.size())
            value = run.values[param - run.start];
    return value;
}

TEST(PanelModule, VoicesFrom16To39AreTheFactorysAndCannotBeStored)
{
    VirtualModule module;
    EXPECT_EQ(module.Execute("1269=20").reply, "OK");
    const QByteArray voice = factory_voices::Voice(0, 20 - 16);
    const QList<ValueRun> runs = module.TakeChangedValues();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Reported(runs, 1000 + i), quint8(voice[i])) << i;
    EXPECT_EQ(module.Value(1269), 20);
    EXPECT_EQ(module.Execute("1271=39").reply, "OK");
    EXPECT_EQ(Reported(module.TakeChangedValues(), 1072), quint8(factory_voices::Voice(2, 23)[12]));
    EXPECT_TRUE(module.Execute("1270=40").reply.contains("ERR"));
    EXPECT_TRUE(module.Execute("902=16").reply.contains("ERR"));
    EXPECT_TRUE(factory_voices::Voice(1, factory_voices::kCount).isEmpty());
}

TEST(PanelModule, PresetRecallReportsTheRecalledNumber)
{
    VirtualModule module;
    module.Execute("WEN=1");
    module.Execute("1268=3");  // the edit page now says 3
    module.Execute("900=9");   // stored under 9 with that number inside
    module.TakeChangedValues();
    module.Execute("1268=9");
    EXPECT_EQ(Reported(module.TakeChangedValues(), 1268), 9);
    EXPECT_EQ(module.Value(1268), 9);
}

TEST(PanelModule, ChangesOnTheOrganAreReported)
{
    VirtualModule module;
    module.ChangeOnOrgan(1003, 77);
    module.ChangeOnOrgan(12000, 1);  // no such parameter: nothing
    const QList<ValueRun> runs = module.TakeChangedValues();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(Reported(runs, 1003), 77);
    EXPECT_EQ(module.Value(1003), 77);
}

TEST(PanelModule, NoteRecordKeepsNotesOnly)
{
    NoteRecord record;
    EXPECT_TRUE(record.Take(QByteArray::fromHex("913c40")));
    EXPECT_TRUE(record.Take(QByteArray::fromHex("813c00")));
    EXPECT_TRUE(record.Take(QByteArray::fromHex("903e00")));  // a note on with velocity 0
    EXPECT_FALSE(record.Take(QByteArray::fromHex("b00740")));  // a controller
    EXPECT_FALSE(record.Take(QByteArray::fromHex("f0002004330101f7")));
    const QList<t_note_received> expected{{1, 60, 64}, {1, 60, 0}, {0, 62, 0}};
    EXPECT_EQ(record.Notes(), expected);
}

TEST(PanelModule, OrganScriptsParseOrSayWhichLineIsWrong)
{
    QString why;
    const auto good = ParseOrganScript(QStringLiteral("# demo\n\n250 1000=127\n 0 1267 = 1 \n"), &why);
    ASSERT_TRUE(good);
    ASSERT_EQ(good->size(), 2);
    EXPECT_EQ(good->at(0).delayMs, 250);
    EXPECT_EQ(good->at(1).param, 1267);
    EXPECT_EQ(good->at(1).value, 1);
    for (const char* bad : {"1000=127", "250 1000=-1", "x 1000=1", "250 1000=1 extra"}) {
        EXPECT_FALSE(ParseOrganScript(QString::fromLatin1(bad), &why)) << bad;
        EXPECT_TRUE(why.startsWith("line 1:")) << why.toStdString();
    }
    EXPECT_FALSE(DemoOrganScript().isEmpty());
}

}  // namespace
}  // namespace kj65
