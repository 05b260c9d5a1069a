// A full serial update of the virtual module through the host's link: the sample files go up
// block by block as "RCB=1", the host's block frame and "WFB=<n>"; the activations answer the
// host's sums; the module is silent while it boots and then reports the new versions.
#include "link/ftdi_transport.h"
#include "link/ftdi_wire.h"
#include "link/link.h"
#include "module_stack.h"
#include "sim/sample_files.h"

#include <gtest/gtest.h>

#include <map>

namespace kj65 {
namespace {

constexpr int kBlock = VirtualModule::kFlashBlockSize;

class ModuleUpdateLinkTest : public ::testing::Test {
protected:
    ModuleUpdateLinkTest()
    {
        for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles())
            files[f.name] = f.bytes;
        module.SetClock([this] { return nowMs; });
        module.SetBootMs(kBootMs);
    }

    // The host's serial upload: each 4096 bytes (the last padded with 0xFF) announced with
    // "RCB=1", sent as a block frame after the ACK, stored with "WFB=<n>". Returns the sum of
    // everything sent, as the host keeps it for the activation.
    int Upload(const QByteArray& file, int startBlock)
    {
        const qsizetype length = (file.size() + kBlock - 1) / kBlock * kBlock;
        const QByteArray buffer = file + QByteArray(length - file.size(), char(0xFF));
        for (int b = 0; b * kBlock < buffer.size(); ++b) {
            ctx.data.Write(0, buffer.mid(qsizetype(b) * kBlock, kBlock));
            ftdi.FtdiSendLine("RCB=1");
            quint8 ack = 0;
            if (!ftdi.FtdiReadByte(100, ack) || ack != wire::kAck || !ftdi.FtdiSendBlock(kBlock).Ok())
                return -1;
            if (!link.Command(QStringLiteral("WFB=%1").arg(startBlock + b), 500).Ok())
                return -1;
        }
        return wire::Sum16(buffer.constData(), int(buffer.size()));
    }
    QString Say(const QString& line)
    {
        return link.Command(line, 500).reply;
    }

    static constexpr int kBootMs = 3000;
    qint64 nowMs = 0;
    std::map<QString, QByteArray> files;
    test::ModuleStack stack{test::t_rig_link::serial};
    LinkContext& ctx = stack.ctx;
    VirtualModule& module = stack.module;
    FtdiTransport& ftdi = stack.assembly.SerialTransport();
    Link& link = stack.link;
};

TEST_F(ModuleUpdateLinkTest, SampleUpdateActivatesAndTheRestartedModuleReportsTheNewVersions)
{
    link.Connect(true);
    ASSERT_TRUE(link.IsConnected());
    ASSERT_TRUE(link.ReadBoardInfo());
    EXPECT_DOUBLE_EQ(link.BoardInfo.FirmwareVersion, 5.625);
    EXPECT_TRUE(link.BoardInfo.HasShadowMem);

    // FPGA image and scan driver by way of the shadow area, as with "Use Shadow DF".
    const int fpgaSum = Upload(files["kj6_main.bin"], VirtualModule::kFpgaShadowBlock);
    ASSERT_GE(fpgaSum, 0);
    EXPECT_EQ(Say("8520?"), QString::number(fpgaSum));
    EXPECT_EQ(Say(QStringLiteral("8520=%1").arg(fpgaSum)), "OK");
    const int scanSum = Upload(files["scanmidi.dat"], VirtualModule::kScanShadowBlock);
    EXPECT_EQ(Say("8521?"), QString::number(scanSum));
    EXPECT_EQ(Say(QStringLiteral("8521=%1").arg(scanSum)), "OK");

    const int eepromSum = Upload(files["eeprom.bin"], VirtualModule::kEepromBlock);
    const int firmwareSum = Upload(files["firmware.bin"], VirtualModule::kFirmwareBlock);
    ASSERT_GE(eepromSum, 0);
    ASSERT_GE(firmwareSum, 0);
    EXPECT_EQ(Say("FIN=0"), "OK");
    EXPECT_EQ(Say(QStringLiteral("8501=%1").arg(eepromSum ^ 1)), QStringLiteral("8501=%1 ERR checksum").arg(eepromSum ^ 1));
    EXPECT_EQ(Say(QStringLiteral("8501=%1").arg(eepromSum)), "OK");
    EXPECT_EQ(Say(QStringLiteral("8500=%1").arg(firmwareSum)), "OK");

    EXPECT_FALSE(ftdi.FtdiSync());  // booting
    nowMs += kBootMs;
    ASSERT_TRUE(link.VerifyLink(3));
    ASSERT_TRUE(link.ReadBoardInfo());
    const t_BoardInfo& b = link.BoardInfo;
    EXPECT_EQ(b.FirmwareVersionStr, "5.640 KJ6.5 firmware");
    EXPECT_EQ(b.FPGAversionStr, "20251201");
    EXPECT_EQ(b.ScanVersionStr, "53.12");
    EXPECT_EQ(b.ScanVersion, 12);
    EXPECT_FALSE(b.IsFinalized);
    EXPECT_EQ(b.UserName, "Virtual Organist");  // new EEPROM defaults keep the owner name
    EXPECT_EQ(module.Eeprom().right(32), files["eeprom.bin"].right(32));

    EXPECT_EQ(Say("FIN=1"), "OK");
    ASSERT_TRUE(link.ReadBoardInfo());
    EXPECT_TRUE(link.BoardInfo.IsFinalized);
}

}  // namespace
}  // namespace kj65
