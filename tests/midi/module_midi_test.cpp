// The command layer against the in-process virtual module over MIDI: connect, board information,
// exchanges, block reads and writes, values the module sends on its own, and injected faults.
#include "link/sysex_codec.h"
#include "midi_fixture.h"
#include "module_stack.h"
#include "sim/sysex_inprocess.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 17 + (i >> 7)) & 0xFF);
    return bytes;
}

// A host and a fresh virtual module joined by an in-process port pair, connected.
struct MidiModuleRig : ModuleStack {
    MidiModuleRig() : ModuleStack(t_rig_link::midi) { Connect(); }
    void WriteFlash(int block, const QByteArray& bytes)
    {
        module.Flash().replace(qsizetype(block) * VirtualModule::kFlashBlockSize, bytes.size(), bytes);
    }
    QByteArray Flash(int block, int size) const
    {
        return module.Flash().mid(qsizetype(block) * VirtualModule::kFlashBlockSize, size);
    }

    MidiSysExTransport& midi = *assembly.MidiTransport();
    LogRecorder log{ctx.log};
};

class ModuleOverMidi : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.IsConnected()) << log.Lines().join('\n').toStdString(); }

    MidiModuleRig rig;
    VirtualModule& module = rig.module;
    LinkContext& ctx = rig.ctx;
    MidiSysExTransport& midi = rig.midi;
    LogRecorder& log = rig.log;
    Link& link = rig.link;
};

TEST_F(ModuleOverMidi, ConnectPreselectsTheModulesPortsAndReadsBoardInfo)
{
    EXPECT_TRUE(log.Contains(QStringLiteral("# MIDI connection opened")));
    EXPECT_EQ(link.Kind(), LinkKind::MidiSysEx);
    EXPECT_EQ(module.Value(param::SysExMode), 1);  // "9995=1" went out after opening
    EXPECT_TRUE(link.VerifyLink(3));
    EXPECT_FALSE(ctx.state.EepromMagicInvalid);

    ASSERT_TRUE(link.ReadBoardInfo());
    const t_BoardInfo& b = link.BoardInfo;
    EXPECT_EQ(b.FirmwareVersionStr, QStringLiteral("5.625 KJ6.5 firmware"));
    EXPECT_DOUBLE_EQ(b.FirmwareVersion, 5.625);
    EXPECT_EQ(b.UserName, QStringLiteral("Virtual Organist"));
    EXPECT_EQ(b.FPGAversionStr, QStringLiteral("20240517"));
    EXPECT_EQ(b.FPGAserial, 10471);
    EXPECT_EQ(b.ScanVersionStr, QStringLiteral("53.07"));
    EXPECT_EQ(b.ScanType, 53);
    EXPECT_EQ(b.DSPversionStr, QStringLiteral("01.12"));
    EXPECT_EQ(b.SystemInits[15], param::EepromMagicValue);

    link.Disconnect();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(log.Contains(QStringLiteral("# MIDI connection closed.")));
}

TEST_F(ModuleOverMidi, QueriesAndSets)
{
    module.SetValue(1005, 42);
    const LinkResult query = link.Query(1005, 200);
    EXPECT_TRUE(query);
    EXPECT_EQ(query.reply, QStringLiteral("42"));

    EXPECT_TRUE(link.Set(1000, 300, 200));
    EXPECT_EQ(module.Value(1000), 300);  // the pair carries 14 bits

    // System inits are write protected: the status frame reports it and the value stays.
    const int before = module.Value(1500);
    EXPECT_EQ(link.Set(1500, 9, 200).outcome, Outcome::module_error);
    EXPECT_EQ(module.Value(1500), before);
    EXPECT_TRUE(log.Contains(QStringLiteral("# Status (SysEx): <1> [ CmdErr ]")));

    const LinkResult accepted = link.Command(QStringLiteral("WEN=1"), 200);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(accepted.reply, QStringLiteral("OK"));
    const LinkResult unknown = link.Command(QStringLiteral("XYZ=1"), 200);
    EXPECT_EQ(unknown.outcome, Outcome::module_error);
    EXPECT_TRUE(unknown.reply.contains(QLatin1String("ERR")));
}

TEST_F(ModuleOverMidi, GroupSendAndRequest)
{
    for (int i = 0; i < 40; ++i)
        ctx.mirror.Set(1100 + i, quint8(i * 3 + 1));
    link.SendValues(1100, 40);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(module.Value(1100 + i), i * 3 + 1) << i;

    // 200 values come back in two value blocks (122 + 78).
    for (int i = 0; i < 200; ++i)
        module.SetValue(1200 + i, (i * 7) & 0xFF);
    ctx.mirror.Clear();
    link.RequestValues(1200, 200);
    // The second block may follow the first response.
    WaitUntil([&] { return ctx.mirror.Get(1399) == (199 * 7 & 0xFF); });
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(ctx.mirror.Get(1200 + i), (i * 7) & 0xFF) << i;
}

TEST_F(ModuleOverMidi, TheFourBlockReadsFillTheDataBuffer)
{
    rig.WriteFlash(805, Pattern(512, 1));
    ASSERT_TRUE(link.Read(t_block_request::flash_block, 805).Ok());
    EXPECT_EQ(ctx.data.Read(0, 512), Pattern(512, 1));

    ASSERT_TRUE(link.Read(t_block_request::eeprom).Ok());
    EXPECT_EQ(ctx.data.Read(0, VirtualModule::kEepromSize), module.Eeprom());

    module.SetValue(1010, 77);
    ASSERT_TRUE(link.Read(t_block_request::edit_pages).Ok());
    EXPECT_EQ(ctx.data.Read(0, VirtualModule::kEditPageSize), module.EditPage());
    EXPECT_EQ(ctx.data.At(10), 77);

    rig.WriteFlash(VirtualModule::kFirstCcSetBlock + 2, Pattern(VirtualModule::kCcSetSize, 2));
    ASSERT_TRUE(link.ReadCcSet(2).Ok());
    EXPECT_EQ(ctx.data.Read(0, VirtualModule::kCcSetSize), module.CcSet(2));
}

TEST_F(ModuleOverMidi, ChunksAreWrittenToFlashByTheWriteBlockFrame)
{
    const QByteArray block = Pattern(VirtualModule::kFlashBlockSize, 3);
    for (int chunk = 0; chunk < 128; ++chunk) {
        midi.MidiSendDataChunk(block.mid(chunk * 32, 32), chunk);
        ASSERT_TRUE(midi.MidiWaitResponse(500, true)) << chunk;
    }
    midi.MidiSendWriteBlock(700, VirtualModule::kFlashBlockSize);
    ASSERT_TRUE(midi.MidiWaitResponse(2000, true));
    EXPECT_EQ(rig.Flash(700, VirtualModule::kFlashBlockSize), block);
    EXPECT_FALSE(log.Lines().join('\n').contains(QLatin1String("# Status")));
}

TEST_F(ModuleOverMidi, ValuesTheModuleChangesItselfReachTheMirror)
{
    QByteArray preset(VirtualModule::kEditPageSize, '\0');
    preset[5] = char(99);
    preset[495] = char(12);
    rig.WriteFlash(VirtualModule::kFirstPresetBlock + 3, preset);
    int hookCalls = 0;
    ctx.mirror.SetValueReceivedHook([&](ParamNumber, int) { ++hookCalls; });
    EXPECT_TRUE(link.Command(QStringLiteral("1268=3"), 200).Ok());
    WaitUntil([&] { return hookCalls >= 1495 - 1000 + 1; });
    EXPECT_EQ(ctx.mirror.Get(1005), 99);
    EXPECT_EQ(ctx.mirror.Get(1495), 12);
    EXPECT_EQ(hookCalls, 1495 - 1000 + 1);
}

// The module's ports vanish (the USB cable is pulled): before a request, so the send fails, or
// while its answer is awaited. Either way the link fails once, stays failed, and a connect works
// again once the ports are back.
TEST(ModulePortsOverMidi, AVanishedPortFailsTheLinkOnceAndConnectWorksOnceItIsBack)
{
    const QString gone = QStringLiteral("### ERROR: MIDI port disappeared: KJ6.5 Virtual Module MIDI Out");
    for (const bool duringTheWait : {false, true}) {
        SCOPED_TRACE(duringTheWait ? "during the wait" : "before the request");
        QList<bool> changes;  // before the rig: its teardown closes the link and signals once more
        MidiModuleRig rig;
        ASSERT_TRUE(rig.link.IsConnected());
        auto& backend = static_cast<InProcessMidiBackend&>(rig.pair.Backend());
        QObject::connect(&rig.link, &Link::connectedChanged, [&](bool c) { changes.append(c); });
        if (duringTheWait) {
            rig.pair.SysEx().SetFault(ModuleFault::silence);
            QTimer::singleShot(20, [&] { backend.SetPresent(false); });
        } else {
            backend.SetPresent(false);
        }
        EXPECT_EQ(rig.link.Query(3, 500).outcome, Outcome::link_closed);
        EXPECT_EQ(rig.midi.MidiState(), t_port_state::failed);
        EXPECT_EQ(changes, QList<bool>{false});
        EXPECT_EQ(rig.link.Query(3, 500).outcome, Outcome::link_closed);
        EXPECT_FALSE(rig.link.Read(t_block_request::eeprom).Ok());
        EXPECT_EQ(rig.log.Lines().count(gone), 1);

        rig.pair.SysEx().SetFault(ModuleFault::none);
        backend.SetPresent(true);
        rig.link.Connect(true);
        ASSERT_TRUE(rig.link.IsConnected()) << rig.log.Lines().join('\n').toStdString();
        EXPECT_TRUE(rig.link.Read(t_block_request::eeprom).Ok());
        EXPECT_EQ(rig.ctx.data.Read(0, VirtualModule::kEepromSize), rig.module.Eeprom());
    }
}

// Each fault of the virtual module, what the host does and what it logs.
struct MidiFaultCase {
    ModuleFault fault;
    std::function<bool(MidiModuleRig&)> act;
    bool result;
    QString line;  // a line the log must hold; empty: none expected
};

TEST(ModuleFaultsOverMidi, EachFaultGivesItsWarningAndResult)
{
    const QString timeout = QStringLiteral("### WARNING: SysEx Response Timeout!");
    const MidiFaultCase cases[] = {
        {ModuleFault::silence, [](MidiModuleRig& r) { return r.link.Read(t_block_request::flash_block, 1).Ok(); }, false, timeout},
        {ModuleFault::err,
         [](MidiModuleRig& r) {
             const LinkResult q = r.link.Command(QStringLiteral("254?"), 200);
             return q.Ok() || q.reply != QLatin1String("254? ERR injected");
         },
         false, {}},
        {ModuleFault::nak,
         [](MidiModuleRig& r) {
             return r.link.Set(1000, 5, 200).outcome == Outcome::module_error && r.module.Value(1000) != 5;
         },
         true, QStringLiteral("# Status (SysEx): <1> [ CmdErr ]")},
        // MIDI data carries no sum: a byte no SysEx data byte may be gives the damage away.
        {ModuleFault::bad_sum,
         [](MidiModuleRig& r) {
             r.WriteFlash(9, Pattern(512, 9));
             return r.link.Read(t_block_request::flash_block, 9).Ok();
         },
         false, QStringLiteral("### ERROR: SysEx data frame damaged: a byte above 7F at offset 10")},
        // A short block is a failed read, never a backup of stale bytes.
        {ModuleFault::drop, [](MidiModuleRig& r) { return r.link.Read(t_block_request::eeprom).Ok(); }, false,
         QStringLiteral("### WARNING: SysEx data block short: 4018 of 4096 bytes")},
        // Stray bytes make the frame longer than its announced length allows.
        {ModuleFault::garbage, [](MidiModuleRig& r) { return r.link.Read(t_block_request::edit_pages).Ok(); }, false,
         QStringLiteral("### ERROR: SysEx data frame damaged: 604 encoded bytes for 512 data bytes")},
        {ModuleFault::stall,
         [](MidiModuleRig& r) {
             // the module still answers
             return r.link.Read(t_block_request::flash_block, 1).Ok() || !r.link.Query(3, 200).Ok();
         },
         false, timeout},
        {ModuleFault::disconnect,
         [](MidiModuleRig& r) {
             // and then never again
             return r.link.Read(t_block_request::flash_block, 1).Ok() || r.link.Query(3, 200).Ok();
         },
         false, timeout},
    };
    for (const MidiFaultCase& c : cases) {
        SCOPED_TRACE(FaultName(c.fault).toStdString());
        MidiModuleRig rig;
        ASSERT_TRUE(rig.link.IsConnected());
        rig.pair.SysEx().SetFault(c.fault);
        rig.log.Clear();
        EXPECT_EQ(c.act(rig), c.result);
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(rig.log.Contains(c.line)) << rig.log.Lines().join('\n').toStdString();
        }
    }
}

}  // namespace
