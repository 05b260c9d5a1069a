// The command layer over the serial transport against the in-process virtual module.
#include "serial_link_fixture.h"

#include <functional>

namespace kj65::test {
namespace {

// Each expected value is what the in-process virtual module reports; ReadBoardInfo fills the whole
// t_BoardInfo, and the test checks both the raw strings and the numbers derived from them, e.g.
// "53.07" split into ScanType 53 and ScanVersion 7.
TEST_F(SerialLinkTest, ConnectsAndReadsEveryBoardField)
{
    ASSERT_TRUE(Connect());
    EXPECT_EQ(link.Kind(), LinkKind::FtdiSerial);
    ASSERT_TRUE(link.ReadBoardInfo());
    const t_BoardInfo& b = link.BoardInfo;
    EXPECT_EQ(b.FirmwareVersionStr, "5.625 KJ6.5 firmware");
    EXPECT_DOUBLE_EQ(b.FirmwareVersion, 5.625);
    EXPECT_EQ(b.UserName, "Virtual Organist");
    EXPECT_EQ(b.FPGAversion, 0x20240517);
    EXPECT_EQ(b.FPGAversionStr, "20240517");
    EXPECT_EQ(b.FPGAserial, 10471);
    EXPECT_EQ(b.ScanVersionStr, "53.07");
    EXPECT_EQ(b.ScanType, 53);
    EXPECT_EQ(b.ScanVersion, 7);
    EXPECT_EQ(b.ScanNameStr, "MIDI Input");
    EXPECT_EQ(b.ScanFile, "scanmidi.dat");
    EXPECT_EQ(b.OrganType, 1);  // parameter 1503 is not above 1
    EXPECT_EQ(b.PresetStructure, 2);
    EXPECT_TRUE(b.IsFinalized);
    EXPECT_TRUE(b.HasShadowMem);
    EXPECT_EQ(b.DSPversionStr, "01.12");
    EXPECT_DOUBLE_EQ(b.DSPversion, 1.12);
    EXPECT_EQ(b.PresetName, "Preset 00");
    EXPECT_EQ(b.SystemInits[2], 255);   // 1498, the preset item mask
    EXPECT_EQ(b.SystemInits[15], 165);  // 1511, the EEPROM magic
    EXPECT_FALSE(link.State().EepromMagicInvalid);
}

TEST_F(SerialLinkTest, SetsBinaryInsideTheBinaryRangeAndAsTextOutside)
{
    ASSERT_TRUE(Connect());
    struct Case {
        ParamNumber n;
        const char* reply;  // none for a binary set: the module acknowledges it
    };
    // The cases sit on both edges of the binary range. 999 and 1385 just outside, and 8000 far
    // outside, get the text reply "OK". 1000 and 1384 inside get an empty reply. Every set must
    // also reach the module and read back as "77".
    for (const Case& c : {Case{999, "OK"}, Case{1000, ""}, Case{1384, ""}, Case{1385, "OK"}, Case{8000, "OK"}}) {
        SCOPED_TRACE(c.n);
        const LinkResult set = link.Set(c.n, 77, 200);
        EXPECT_TRUE(set) << set.Describe().toStdString();
        EXPECT_EQ(set.reply, c.reply);
        EXPECT_EQ(module.Value(c.n), 77);
        const LinkResult query = link.Query(c.n, 200);
        EXPECT_TRUE(query);
        EXPECT_EQ(query.reply, "77");
    }
}

TEST_F(SerialLinkTest, WriteProtectedSystemInitIsAnErrorUntilWriteEnable)
{
    ASSERT_TRUE(Connect());
    // The refusal ends as module_error, and the log line shows the command sent and the module's
    // whole reply after the arrow.
    EXPECT_EQ(link.Set(1503, 2, 200).outcome, Outcome::module_error);
    EXPECT_TRUE(Logged("# ERROR on Cmd: 1503=2 -> 1503=2 ERR write protected"));
    EXPECT_TRUE(link.Command("WEN=1", 200).Ok());
    EXPECT_TRUE(link.Set(1503, 2, 200));
    EXPECT_EQ(module.Value(1503), 2);
}

TEST_F(SerialLinkTest, GroupSendAndRequestMoveEveryValue)
{
    ASSERT_TRUE(Connect());
    for (int i = 0; i < 40; ++i)
        ctx.mirror.Set(1016 + i, quint8(i + 3));
    // SendValues takes its values from the mirror, so the mirror is filled first and the module is
    // checked afterwards.
    link.SendValues(1016, 40);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(module.Value(1016 + i), i + 3) << i;

    for (int i = 0; i < 256; ++i)
        module.SetValue(1100 + i, (i * 5) & 0xFF);
    EXPECT_TRUE(ftdi.FtdiRequestValues(1100, 0));  // count 0 carries 256 values
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ctx.mirror.Get(1100 + i), (i * 5) & 0xFF) << i;
    // 1355 is 1100 + 255, the last of the 256 values: (255 * 5) & 0xFF = 1275 & 0xFF = 251.
    EXPECT_EQ(ctx.mirror.GetInt(1355), (255 * 5) & 0xFF);
}

TEST_F(SerialLinkTest, RecallsReachTheMirrorOnTheirOwn)
{
    ASSERT_TRUE(Connect());
    QList<std::pair<ParamNumber, int>> seen;
    // The hook records every value the mirror receives, so its count shows how many values
    // arrived, not just the final ones.
    ctx.mirror.SetValueReceivedHook([&](ParamNumber p, int v) { seen.append({p, v}); });
    module.SetValue(1002, 99);
    module.SetValue(1300, 42);
    ASSERT_TRUE(link.Command("WEN=1", 200).Ok());
    ASSERT_TRUE(link.Command("900=7", 200).Ok());
    ASSERT_TRUE(link.Command("901=3", 200).Ok());
    // Zeroing the module's values after the commands means the 99 and 42 the mirror sees later can
    // only come from what the module sends in reply to 1268=7.
    module.SetValue(1002, 0);
    module.SetValue(1300, 0);

    ASSERT_TRUE(link.Command("1268=7", 200).Ok());
    // The module's values arrive without being asked for, so only the poll's repeated reads take
    // them off the line.
    Poll();
    EXPECT_EQ(ctx.mirror.Get(1002), 99);
    EXPECT_EQ(ctx.mirror.Get(1300), 42);
    EXPECT_EQ(ctx.state.LastBlockStart.load(), 1256);  // 1000..1495 comes as 256 + 240 values
    // 1000..1495 is 496 parameters, each reported to the hook once: 256 in the block at 1000 plus
    // 240 in the block at 1256.
    EXPECT_EQ(seen.size(), 496);

    module.SetValue(1002, 0);
    ASSERT_TRUE(link.Command("1269=3", 200).Ok());
    Poll();
    EXPECT_EQ(ctx.mirror.Get(1002), 99);
    EXPECT_EQ(ctx.state.LastBlockStart.load(), 1000);
}

TEST_F(SerialLinkTest, BlockReadsFillTheDataBufferWithAnAckEvery128Bytes)
{
    ASSERT_TRUE(Connect());
    module.Flash()[qsizetype(VirtualModule::kFirstPresetBlock + 3) * VirtualModule::kFlashBlockSize + 5] = 0x5A;
    struct Case {
        const char* name;
        std::function<bool()> read;
        QByteArray expected;
        int acks;
    };
    const Case cases[] = {
        {"flash", [&] { return link.Read(t_block_request::flash_block, 803).Ok(); }, module.BlockBytes(ModuleBlock::flash_block, 803), 4},
        {"eeprom", [&] { return link.Read(t_block_request::eeprom).Ok(); }, module.Eeprom(), 32},
        {"edit", [&] { return link.Read(t_block_request::edit_pages).Ok(); }, module.EditPage(), 4},
        {"cc", [&] { return link.ReadCcSet(2).Ok(); }, module.CcSet(2), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filling with 0xEE before each case stops bytes left over from an earlier read from
        // matching the expected data by chance.
        ctx.data.Fill(0xEE);
        hostAcks = 0;
        EXPECT_TRUE(c.read());
        EXPECT_EQ(ctx.data.Read(0, int(c.expected.size())), c.expected);
        // With one acknowledgement per 128 bytes, the 32 acks of the EEPROM stand for 4096 bytes,
        // the 4 of a flash block or the edit page for 512, and the 24 of a CC set for 3072.
        EXPECT_EQ(hostAcks, c.acks);
    }
}

TEST_F(SerialLinkTest, BlockSendIsAcknowledgedAndStored)
{
    ASSERT_TRUE(Connect());
    QByteArray page(512, '\0');
    for (int i = 0; i < page.size(); ++i)
        page[i] = char(i * 3);
    ctx.data.Write(0, page);
    // The line is sent by hand so the single ACK byte the module answers with can be read before
    // the block follows.
    ftdi.FtdiSendLine("8600=512");
    quint8 ack = 0;
    ASSERT_TRUE(ftdi.FtdiReadByte(50, ack));
    ASSERT_EQ(ack, quint8(wire::kAck));
    ASSERT_TRUE(ftdi.FtdiSendBlock(512));
    EXPECT_EQ(ctx.state.lastReplyLine, "OK");
    // Only after this command does flash block 812 hold the page, and the test reads it back from
    // there.
    ASSERT_TRUE(link.Command("8606=12", 200).Ok());
    EXPECT_EQ(module.BlockBytes(ModuleBlock::flash_block, 812), page);
}

// One case: a fault set after connecting, the line the log must then hold, and the operation that
// must fail under it.
struct SerialFaultCase {
    ModuleFault fault;
    const char* logLine;
    std::function<bool(Link&, FtdiTransport&)> op;
};

class SerialFaultTest : public SerialLinkTest, public ::testing::WithParamInterface<SerialFaultCase> {};

TEST_P(SerialFaultTest, GivesItsLogLineAndFalse)
{
    const SerialFaultCase& c = GetParam();
    ASSERT_TRUE(Connect());
    serial.SetFault(c.fault);
    EXPECT_FALSE(c.op(link, ftdi));
    EXPECT_TRUE(Logged(c.logLine)) << log.join('\n').toStdString();
}

bool Query(Link& l, FtdiTransport&) { return l.Query(254, 200).Ok(); }
bool SetText(Link& l, FtdiTransport&) { return l.Set(1400, 1, 200).Ok(); }
bool Request(Link&, FtdiTransport& f) { return f.FtdiRequestValues(1000, 16).Ok(); }
bool Eeprom(Link& l, FtdiTransport&) { return l.Read(t_block_request::eeprom).Ok(); }
bool Flash(Link& l, FtdiTransport&) { return l.Read(t_block_request::flash_block, 800).Ok(); }

// The same fault gives different lines per operation: bad_sum on a value request ends in "Retry
// count exceeded!", on an EEPROM read in "Checksum failed!". err on a block read logs "Block
// Receive failed!" rather than the command error line.
INSTANTIATE_TEST_SUITE_P(
    Faults, SerialFaultTest,
    ::testing::Values(SerialFaultCase{ModuleFault::silence, "### ERROR: Termination Timeout!", Query},
                      SerialFaultCase{ModuleFault::err, "# ERROR on Cmd: 1400=1 -> 1400=1 ERR injected", SetText},
                      SerialFaultCase{ModuleFault::nak, "### ERROR: NAK received!", Request},
                      SerialFaultCase{ModuleFault::bad_sum, "### ERROR: Retry count exceeded!", Request},
                      SerialFaultCase{ModuleFault::bad_sum, "### ERROR: Checksum failed!", Eeprom},
                      SerialFaultCase{ModuleFault::drop, "### ERROR: Checksum failed!", Eeprom},
                      SerialFaultCase{ModuleFault::garbage, "### ERROR: Checksum failed!", Eeprom},
                      SerialFaultCase{ModuleFault::stall, "### ERROR: Checksum failed!", Eeprom},
                      SerialFaultCase{ModuleFault::disconnect, "### ERROR: Serial device lost: KJ6SIM01", Flash},
                      SerialFaultCase{ModuleFault::err, "### ERROR: Block Receive failed!", Eeprom}));

TEST_F(SerialLinkTest, SilentModuleFailsTheConnect)
{
    // Setting the fault before connecting makes the connect's own sync fail; the link closes and
    // leaves the serial device closed.
    serial.SetFault(ModuleFault::silence);
    EXPECT_FALSE(Connect());
    EXPECT_TRUE(Logged("### ERROR: Sync failed"));
    EXPECT_TRUE(Logged("# Connection closed due to errors."));
    EXPECT_FALSE(ftdi.FtdiIsOpen());
}

}  // namespace
}  // namespace kj65::test
