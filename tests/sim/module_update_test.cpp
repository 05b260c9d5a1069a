// Updates on the virtual module: uploads over both transports as the host sends them, the
// activations and shadow copies with their checksums, restarts and the boot time, and the sample
// update files.
#include "link/ftdi_wire.h"
#include "link/sysex_codec.h"
#include "sim/sample_files.h"
#include "sim/serial_module.h"
#include "sim/sysex_module.h"
#include "update/sample_marker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace kj65 {
namespace {

// The block size used for padding, block offsets and flash comparisons throughout this file.
constexpr int kBlock = VirtualModule::kFlashBlockSize;

// The host's upload buffer: the file, padded with 0xFF to whole blocks.
QByteArray Padded(const QByteArray& file)
{
    // Rounds the size up to whole blocks. For example, 5000 bytes give (5000+4095)/4096 = 2 blocks
    // of 4096 = 8192, which adds 3192 bytes of 0xFF. An exact multiple gets no padding, and an
    // empty file stays empty.
    const qsizetype length = (file.size() + kBlock - 1) / kBlock * kBlock;
    return file + QByteArray(length - file.size(), char(0xFF));
}

// The host's buffer checksum: the 16-bit sum of the padded file.
int BufferSum(const QByteArray& file)
{
    // The 0xFF padding is part of the sum, because the module sums whole blocks.
    const QByteArray buffer = Padded(file);
    return wire::Sum16(buffer.constData(), int(buffer.size()));
}

// A deterministic filler. i*31 repeats every 256 bytes, so the (i >> 9) term shifts the pattern
// every 512 bytes and neighbouring blocks differ; seed keeps different images apart.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + (i >> 9)) & 0xFF);
    return bytes;
}

// Maps each sample file's name to its bytes. If two files shared a name, the later one would
// overwrite the earlier.
std::map<QString, QByteArray> SampleSet()
{
    std::map<QString, QByteArray> files;
    for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles())
        files[f.name] = f.bytes;
    return files;
}

// The module with a clock the test moves.
class ModuleUpdateTest : public ::testing::Test {
protected:
    // The module reads its time from nowMs, so a test moves time forward by adding to it. A boot
    // time of 0 makes restarts answer at once unless a test sets its own.
    ModuleUpdateTest()
    {
        module.SetClock([this] { return nowMs; });
        module.SetBootMs(0);
    }

    // Writes a file's blocks from start as "RCB=1" and "WFB=<n>" do.
    void Put(const QByteArray& file, int start)
    {
        const QByteArray buffer = Padded(file);
        // Writes straight into flash with no transport involved. A failed ASSERT leaves only this
        // helper, so the calling test goes on.
        for (int b = 0; b * kBlock < buffer.size(); ++b)
            ASSERT_TRUE(module.WriteFlashBlock(start + b, buffer.mid(qsizetype(b) * kBlock, kBlock)));
    }
    // The bare reply text, without the serial line ending and prompt.
    QByteArray Reply(const QByteArray& line) { return module.Execute(line).reply; }

    qint64 nowMs = 1000;
    VirtualModule module;
};

// The owner name is the 32 bytes at 0x100 of the EEPROM, read before activation. A wrong sum is
// answered with the echoed line plus " ERR checksum" and nothing changes. The right sum brings in
// the new EEPROM except those 32 bytes. Firmware works the same way, and only the right sum
// restarts the module.
TEST_F(ModuleUpdateTest, ActivationsNeedTheSumOfTheBlocksInFlash)
{
    const QByteArray firmware = Pattern(VirtualModule::kFirmwareBlocks * kBlock, 1);
    const QByteArray eeprom = Pattern(VirtualModule::kEepromSize, 2);
    Put(firmware, VirtualModule::kFirmwareBlock);
    Put(eeprom, VirtualModule::kEepromBlock);
    const QByteArray owner = module.Eeprom().mid(0x100, 32);
    const int fwSum = BufferSum(firmware);
    const int eeSum = BufferSum(eeprom);

    // Adding 1 modulo 65536 keeps the value within 16 bits and still differs from eeSum.
    const QByteArray wrongEe = QByteArray::number((eeSum + 1) % 65536);
    EXPECT_EQ(Reply("8501=" + wrongEe), "8501=" + wrongEe + " ERR checksum");
    EXPECT_NE(module.Eeprom().left(0x100), eeprom.left(0x100));
    EXPECT_EQ(Reply("8501=" + QByteArray::number(eeSum)), "OK");
    EXPECT_EQ(module.Eeprom().left(0x100), eeprom.left(0x100));
    EXPECT_EQ(module.Eeprom().mid(0x120), eeprom.mid(0x120));
    EXPECT_EQ(module.Eeprom().mid(0x100, 32), owner);  // the owner name survives new defaults

    // Flipping bit 8 gives a different 16-bit value.
    const QByteArray wrongFw = QByteArray::number(fwSum ^ 0x100);
    EXPECT_EQ(Reply("8500=" + wrongFw), "8500=" + wrongFw + " ERR checksum");
    EXPECT_EQ(module.Restarts(), 0);
    EXPECT_EQ(Reply("8500=" + QByteArray::number(fwSum)), "OK");
    EXPECT_EQ(module.Restarts(), 1);
    // A firmware image without a version marker keeps the version the module had.
    EXPECT_EQ(Reply("254?"), "5.625 KJ6.5 firmware");
}

// 800000 bytes need 196 blocks of 4096 (195 full ones and a padded last block). 8529? reports the
// shadow area as present, and 8520?/8521? give the sums of the two shadow images. After a wrong
// sum the first block is still erased; the right sums copy the FPGA image to the start of flash
// and the scan driver to kScanBlock.
TEST_F(ModuleUpdateTest, ShadowImagesAreSummedAndCopiedIntoPlace)
{
    const QByteArray fpga = Pattern(800000, 3);  // 196 blocks, the last one padded
    const QByteArray scan = Pattern(8192, 4);
    Put(fpga, VirtualModule::kFpgaShadowBlock);
    Put(scan, VirtualModule::kScanShadowBlock);
    EXPECT_EQ(Reply("8529?"), "1");
    EXPECT_EQ(Reply("8520?"), QByteArray::number(BufferSum(fpga)));
    EXPECT_EQ(Reply("8521?"), QByteArray::number(BufferSum(scan)));

    const QByteArray wrong = QByteArray::number((BufferSum(fpga) + 1) % 65536);
    EXPECT_EQ(Reply("8520=" + wrong), "8520=" + wrong + " ERR checksum");
    EXPECT_EQ(module.Flash().left(kBlock), QByteArray(kBlock, char(0xFF)));
    EXPECT_EQ(Reply("8520=" + QByteArray::number(BufferSum(fpga))), "OK");
    EXPECT_EQ(Reply("8521=" + QByteArray::number(BufferSum(scan))), "OK");
    EXPECT_EQ(module.Flash().left(Padded(fpga).size()), Padded(fpga));
    EXPECT_EQ(module.Flash().mid(qsizetype(VirtualModule::kScanBlock) * kBlock, scan.size()), scan);

    // A shorter image written later: the area was erased at its first block, so the sum covers
    // the new image alone.
    const QByteArray shorter = Pattern(820000 - 40000, 5);
    Put(shorter, VirtualModule::kFpgaShadowBlock);
    // The sum covers only the 780000-byte image, not the longer one written earlier.
    EXPECT_EQ(Reply("8520?"), QByteArray::number(BufferSum(shorter)));

    // Without shadow memory, each of these queries and the activation is answered with the echoed
    // line followed by " ERR".
    module.SetShadowMemory(false);
    for (const char* line : {"8529?", "8520?", "8521?", "8521=0"})
        EXPECT_TRUE(Reply(line).startsWith(QByteArray(line) + " ERR")) << line;
}

// The sample images go straight into their live blocks, and none of them takes effect until the
// firmware activation restarts the module. Afterwards 3? shows the FPGA marker 20251201 read as
// hex, and 8500?/8501? give the scan driver's 0x51 and 0x12.
TEST_F(ModuleUpdateTest, RestartTakesTheVersionsOfTheSampleImages)
{
    auto files = SampleSet();
    Put(files["firmware.bin"], VirtualModule::kFirmwareBlock);
    Put(files["kj6_main.bin"], VirtualModule::kFpgaBlock);
    Put(files["scanfatr.dat"], VirtualModule::kScanBlock);
    EXPECT_EQ(Reply("3?"), "539231511");  // nothing changes before the restart
    EXPECT_EQ(Reply("8500=" + QByteArray::number(BufferSum(files["firmware.bin"]))), "OK");
    EXPECT_EQ(Reply("254?"), "5.640 KJ6.5 firmware");
    EXPECT_EQ(Reply("3?"), QByteArray::number(0x20251201));
    EXPECT_EQ(Reply("8500?"), QByteArray::number(0x51));
    EXPECT_EQ(Reply("8501?"), QByteArray::number(0x12));
    EXPECT_EQ(Reply("8204?"), QByteArray::number(0x0112));  // no image of the DSP here

    // Images without a marker run as the factory's.
    Put(Pattern(8192, 6), VirtualModule::kScanBlock);
    // After the restart, the scan image without a marker reports 83 for 8500?, and the firmware
    // version stays.
    EXPECT_EQ(Reply("RST=1"), "OK");
    EXPECT_EQ(Reply("8500?"), "83");
    EXPECT_EQ(Reply("254?"), "5.640 KJ6.5 firmware");
}

// The three setup commands are run without checking their replies. In the table that follows, each
// row sees the state left by the earlier rows: FIN=1 sets 9940, 9990 is write protected until
// WEN=1, USR with an empty name clears the owner, and DFI=1 replaces 9807's name. RCS rejects 0
// and 4097.
TEST_F(ModuleUpdateTest, CommandsOfUpdateAndFinalizeWithoutWriteEnable)
{
    module.SetFirmwareVersion(5530);
    module.Execute("1268=3");
    module.Execute("9800=Mine");
    module.Execute("900=7");
    const struct {
        const char* line;
        const char* reply;
    } cases[] = {
        {"254?", "5.530 KJ6.5 firmware"},
        {"FIN=0", "OK"},
        {"9940?", "0"},
        {"FIN=1", "OK"},
        {"9940?", "1"},
        {"9990=\"Jo\"", "9990=\"Jo\" ERR write protected"},
        {"WEN=1", "OK"},
        {"9990=\"Jo Ann\"", "OK"},
        {"9990?", "[OWNER: Jo Ann]"},
        {"USR=\"\"", "OK"},
        {"9990?", "[OWNER: ]"},
        {"9807?", "[Mine]"},
        {"DFI=1", "OK"},
        {"9807?", "[Preset 07]"},
        {"RLD=1", "OK"},
        {"UPD5=1", "OK"},
        {"UPD0=1", "OK"},
        {"UPDX=1", "UPDX=1 ERR unknown"},
        {"RCS=0", "RCS=0 ERR range"},
        {"SIM?", "KJ65-SIM virtual KJ6.5 module"},
        {"RCS=4097", "RCS=4097 ERR range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reply(c.line), QByteArray(c.reply)) << c.line;

    // UPD9 switches DSP update mode on and off. A restart ends the mode, and the reply to 1503=2
    // shows that the restart also takes write enable away.
    EXPECT_EQ(Reply("UPD9=1"), "OK");
    EXPECT_TRUE(module.DspUpdateMode());
    EXPECT_EQ(Reply("UPD9=0"), "OK");
    EXPECT_FALSE(module.DspUpdateMode());
    Reply("UPD9=1");
    Reply("RST=1");
    EXPECT_FALSE(module.DspUpdateMode());
    EXPECT_EQ(Reply("1503=2"), "1503=2 ERR write protected");  // a restart disables writing
}

// ---- Serial side --------------------------------------------------------------------------------

class SerialUpdateTest : public ModuleUpdateTest {
protected:
    // One "RCB=1" block and its "WFB=<n>", byte for byte as the host sends them.
    void UploadBlock(const QByteArray& data, int block)
    {
        // "RCB=1" is answered with a single ACK. The frame starts with 0x55 0xAA and the block's
        // 16-bit sum, low byte first. Feeding the data one byte at a time must yield one ACK per
        // kAckInterval bytes and then "OK" with a prompt.
        ASSERT_EQ(serial.Feed("RCB=1\r"), QByteArray(1, wire::kAck));
        const quint16 sum = wire::Sum16(data.constData(), int(data.size()));
        QByteArray answer = serial.Feed(QByteArray("\x55\xAA", 2) + char(sum & 0xFF) + char(sum >> 8));
        for (int i = 0; i < data.size(); ++i)
            answer += serial.Feed(data[i]);
        ASSERT_EQ(answer, QByteArray(kBlock / wire::kAckInterval, wire::kAck) + "OK\r\n>");
        // WFB stores the block received last under the given block number.
        ASSERT_EQ(serial.Feed("WFB=" + QByteArray::number(block) + '\r'), "OK\r\n>");
    }
    // The serial counterpart of Put: the same padded blocks, sent as the host sends them.
    void Upload(const QByteArray& file, int start)
    {
        const QByteArray buffer = Padded(file);
        for (int b = 0; b * kBlock < buffer.size(); ++b)
            UploadBlock(buffer.mid(qsizetype(b) * kBlock, kBlock), start + b);
    }

    // Declared in the derived class, so it is built after the base's module, which it wraps.
    SerialModule serial{module};
};

// With a boot time of 2000 ms, the module is silent after the firmware activation. The "25" sent
// during boot is lost, so at 1999 ms "4?" is still unanswered. At 2000 ms a bare CR brings back
// the prompt, and the module reports the new version.
TEST_F(SerialUpdateTest, UploadedFirmwareAndEepromActivateAndTheModuleRestarts)
{
    auto files = SampleSet();
    module.SetBootMs(2000);
    Upload(files["eeprom.bin"], VirtualModule::kEepromBlock);
    Upload(files["firmware.bin"], VirtualModule::kFirmwareBlock);
    // The uploaded firmware lands byte for byte at kFirmwareBlock; its 131072 bytes need no
    // padding.
    EXPECT_EQ(module.Flash().mid(qsizetype(VirtualModule::kFirmwareBlock) * kBlock, 131072), files["firmware.bin"]);

    EXPECT_EQ(serial.Feed("8501=" + QByteArray::number(BufferSum(files["eeprom.bin"])) + '\r'), "OK\r\n>");
    EXPECT_EQ(serial.Feed("8500=" + QByteArray::number(BufferSum(files["firmware.bin"])) + '\r'), "OK\r\n>");
    // Booting: nothing is heard, a line cut by the boot is lost.
    EXPECT_EQ(serial.Feed("\r254?\r"), "");
    EXPECT_EQ(serial.Feed("25"), "");
    nowMs += 1999;
    EXPECT_EQ(serial.Feed("4?\r"), "");
    nowMs += 1;
    EXPECT_EQ(serial.Feed("\r"), ">");
    EXPECT_EQ(serial.Feed("254?\r"), "5.640 KJ6.5 firmware\r\n>");
    EXPECT_EQ(module.Eeprom().right(sample_marker::kTrailerSize), files["eeprom.bin"].right(sample_marker::kTrailerSize));
}

TEST_F(SerialUpdateTest, ResetWithBootTimeZeroAnswersAtOnce)
{
    // The fixture's boot time of 0 lets the reply to the first query come straight after the
    // reset.
    EXPECT_EQ(serial.Feed("RST=1\r"), "OK\r\n>");
    EXPECT_EQ(serial.Feed("254?\r"), "5.625 KJ6.5 firmware\r\n>");
    EXPECT_EQ(module.Restarts(), 1);
}

// RCS=2048 gets no ACK. The bytes that follow stay unanswered until the last one completes the
// core, which is then answered with OK. The core changes 8500? to 80 until RST=1 brings back 83.
TEST_F(SerialUpdateTest, TemporaryScanCoreTakesItsBareWordsUntilTheNextRestart)
{
    const QByteArray core = SampleSet()["scansr61.dat"];  // 2048 words; bytes look like anything
    EXPECT_EQ(serial.Feed("RCS=2048\r"), "");  // no acknowledgement, the words follow
    EXPECT_EQ(serial.Feed(core.chopped(1)), "");
    EXPECT_EQ(serial.Feed(core.right(1)), "OK\r\n>");
    EXPECT_EQ(serial.Feed("8500?\r"), "80\r\n>");  // 0x50
    EXPECT_EQ(serial.Feed("8501?\r"), "18\r\n>");  // 0x12
    serial.Feed("RST=1\r");
    EXPECT_EQ(serial.Feed("8500?\r"), "83\r\n>");
}

// ---- SysEx side ---------------------------------------------------------------------------------

class SysExUpdateTest : public ModuleUpdateTest {
protected:
    SysExUpdateTest()
    {
        // Collects every frame the module sends back to the host.
        sysex.SetHostSink([this](const QByteArray& frame) { frames.append(frame); });
    }
    // The host's MIDI upload: the chunks whose offset inside the block is at most blockLength,
    // then the write-block frame once per 4096 bytes. Returns the frames that did not say OK.
    QList<QByteArray> Upload(const QByteArray& file, int start, int blockLength)
    {
        const QByteArray buffer = Padded(file);
        QList<QByteArray> bad;
        const QByteArray ok = sysex::StatusFrame(0);
        for (int b = 0; b * kBlock < buffer.size(); ++b) {
            // Chunk offsets step by kChunkSourceBytes while offset <= blockLength, so a chunk that
            // starts exactly at blockLength is sent as well, if that offset is still inside the
            // block.
            for (int offset = 0; offset <= blockLength && offset < kBlock; offset += sysex::kChunkSourceBytes) {
                frames.clear();
                sysex.MidiFromHost(sysex::DataChunkFrame(offset / sysex::kChunkSourceBytes,
                                                         buffer.mid(qsizetype(b) * kBlock + offset, sysex::kChunkSourceBytes)));
                // Each chunk must be answered with exactly one status-0 frame; anything else,
                // including silence, is collected.
                if (frames != QList<QByteArray>{ok})
                    bad += frames;
            }
            frames.clear();
            // After the chunks, one write-block frame per 4096 bytes, carrying the block number
            // and the length to store.
            sysex.MidiFromHost(sysex::WriteBlockFrame(start + b, blockLength));
            if (frames != QList<QByteArray>{ok})
                bad += frames;
        }
        frames.clear();
        return bad;
    }
    QList<QByteArray> Say(const QByteArray& line)
    {
        // std::exchange returns the collected frames and leaves frames empty for the next call.
        frames.clear();
        sysex.MidiFromHost(sysex::CommandStringFrame(line));
        return std::exchange(frames, {});
    }

    QList<QByteArray> frames;
    SysExModule sysex{module};
};

// For each file, only the first kept bytes of each block are compared with flash. preset.dat's
// 409600 bytes fill 100 blocks, and 512 bytes of each are checked. Afterwards 9873? reads a name
// from the uploaded presets, and CC set 9 matches the file's first kCcSetSize bytes.
TEST_F(SysExUpdateTest, EachFileTypeLandsWithTheLengthTheHostSends)
{
    auto files = SampleSet();
    const struct {
        const char* name;
        int block;
        int length;  // of the write-block frame
        int kept;    // bytes of each block that reach the flash
    } cases[] = {
        {"preset.dat", VirtualModule::kFirstPresetBlock, 512, 512},
        {"fir_coe.dat", 959, 2048, 2048},
        {"ccset9.dat", VirtualModule::kFirstCcSetBlock + 9, 3072, 3072},
        {"taper2.dat", 956, 4096, 4096},
        {"waveset3.bin", 972, 4096, 4096},
    };
    for (const auto& c : cases) {
        const QByteArray buffer = Padded(files[c.name]);
        EXPECT_EQ(Upload(files[c.name], c.block, c.length), QList<QByteArray>{}) << c.name;
        for (int b = 0; b * kBlock < buffer.size(); ++b)
            ASSERT_EQ(module.Flash().mid(qsizetype(c.block + b) * kBlock, c.kept), buffer.mid(qsizetype(b) * kBlock, c.kept))
                << c.name << " block " << b;
    }
    EXPECT_EQ(Say("9873?"), QList<QByteArray>{sysex::ParamTextFrame("[Demo 73]")});
    EXPECT_EQ(module.CcSet(9), files["ccset9.dat"].left(VirtualModule::kCcSetSize));
}

// The scan driver goes into the shadow area. Its sum is queried, a wrong sum (xor 1) is rejected
// with the echoed text, and the right one is accepted. During the 500 ms boot after RST=1, neither
// a command nor a status request gets any frame. Afterwards 8501? shows the new driver. Over
// SysEx, RCS is refused as serial only.
TEST_F(SysExUpdateTest, ShadowScanDriverIsCheckedCopiedAndActiveAfterTheRestart)
{
    const QByteArray scan = SampleSet()["scanmidi.dat"];
    module.SetBootMs(500);
    EXPECT_EQ(Upload(scan, VirtualModule::kScanShadowBlock, 4096), QList<QByteArray>{});
    const QByteArray sum = QByteArray::number(BufferSum(scan));
    EXPECT_EQ(Say("8521?"), QList<QByteArray>{sysex::ParamTextFrame(sum)});
    EXPECT_EQ(Say("8521=" + QByteArray::number(sum.toInt() ^ 1)),
              QList<QByteArray>{sysex::ParamTextFrame("8521=" + QByteArray::number(sum.toInt() ^ 1) + " ERR checksum")});
    EXPECT_EQ(Say("8521=" + sum), QList<QByteArray>{sysex::ParamTextFrame("OK")});
    EXPECT_EQ(Say("RST=1"), QList<QByteArray>{sysex::ParamTextFrame("OK")});
    EXPECT_EQ(Say("8501?"), QList<QByteArray>{});  // booting
    frames.clear();
    sysex.MidiFromHost(sysex::Frame(sysex::StatusRequest));
    EXPECT_EQ(frames, QList<QByteArray>{});
    nowMs += 500;
    EXPECT_EQ(Say("8501?"), QList<QByteArray>{sysex::ParamTextFrame("18")});
    EXPECT_EQ(Say("RCS=4"), QList<QByteArray>{sysex::ParamTextFrame("RCS=4 ERR serial only")});
}

// ---- Sample files -------------------------------------------------------------------------------

TEST(SampleFiles, FullSetWithTheMapsNamesSizesAndTheMarker)
{
    // Expected sizes by file name. The files the loops add are taper1 to taper4, waveset0 to
    // waveset7 and ccset0 to ccset10, each CC set being 3072 bytes followed by the sample trailer.
    std::map<QString, qsizetype> sizes = {
        {"firmware.bin", 131072}, {"eeprom.bin", 4096},   {"fir_coe.dat", 2048},  {"scansr61.dat", 8192},
        {"scanfatr.dat", 8192},   {"scanopto.dat", 8192}, {"scanmidi.dat", 8192}, {"scan.dat", 8192},
        {"preset.dat", 409600},   {"presets.dat", 409600},
    };
    for (int k = 1; k <= 4; ++k)
        sizes[QStringLiteral("taper%1.dat").arg(k)] = 4096;
    for (int k = 0; k < 8; ++k)
        sizes[QStringLiteral("waveset%1.bin").arg(k)] = 16384;
    for (int k = 0; k <= 10; ++k)
        sizes[QStringLiteral("ccset%1.dat").arg(k)] = 3072 + sample_marker::kTrailerSize;  // the image, then the trailer

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // The output folder is a subdirectory of the temporary directory; on failure, the error text
    // is printed with the assertion.
    ASSERT_TRUE(sample_files::WriteSampleFiles(dir.filePath("demo_updates"), &error)) << error.toStdString();
    const QDir out(dir.filePath("demo_updates"));
    for (const auto& [name, size] : sizes) {
        QFile file(out.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.size(), size) << name.toStdString();
        EXPECT_TRUE(IsSampleUpdateFile(bytes)) << name.toStdString();
        // The first 16 bytes of the 32-byte trailer are the sample tag.
        EXPECT_EQ(bytes.right(32).left(16), QByteArray("KJ65-SIM-SAMPLE!")) << name.toStdString();
    }
    QFile fpga(out.filePath("kj6_main.bin"));
    ASSERT_TRUE(fpga.open(QIODevice::ReadOnly));
    const QByteArray image = fpga.readAll();
    // The FPGA image is not in the size table; it is checked for a minimum size and for its marker
    // version.
    EXPECT_GE(image.size(), 800000);
    EXPECT_EQ(sample_marker::Version(image), "20251201");
    for (const char* script : {"update_script.ini", "config_plexi_expander.ini", "config_drawbar_expander.ini"})
        EXPECT_TRUE(QFile::exists(out.filePath(script))) << script;
}

TEST(SampleFiles, MarkerIsTheTagInTheLast32BytesOnly)
{
    // The trailer counts as a marker only when it is exactly the last 32 bytes: one byte short, or
    // followed by one more byte, does not count, and neither does erased or empty data.
    const QByteArray trailer = sample_marker::Trailer("5.640");
    EXPECT_EQ(trailer.size(), 32);
    const struct {
        QByteArray bytes;
        bool sample;
    } cases[] = {
        {QByteArray(100, 'x') + trailer, true},
        {trailer, true},
        {trailer.mid(1), false},                       // too short
        {trailer + QByteArray(1, char(0xFF)), false},  // not at the end
        {QByteArray(4096, char(0xFF)), false},
        {QByteArray(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSampleUpdateFile(c.bytes), c.sample) << c.bytes.toHex().left(16).toStdString();
    EXPECT_EQ(sample_marker::Version(QByteArray(10, 'x') + trailer), "5.640");
    // A fresh virtual module's reply to the identify line is recognized, but an error echo of the
    // same query is not.
    EXPECT_TRUE(IsVirtualModuleReply(VirtualModule().Execute(sample_marker::kIdentifyLine).reply));
    EXPECT_FALSE(IsVirtualModuleReply("SIM? ERR syntax"));
}

TEST(SampleFiles, ScriptsUseTheScriptLanguageWithCrLfLines)
{
    auto files = SampleSet();
    // Splitting on '\n' leaves the '\r' at the end of each line. Only the empty piece after the
    // final '\n' is allowed to lack it.
    const QList<QByteArray> update = files["update_script.ini"].split('\n');
    for (const QByteArray& line : update)
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r')) << line.toStdString();
    const QByteArray text = files["update_script.ini"];
    for (const char* line : {".UPDATE FIRMWARE IF > 5.64\r\n", ".UPDATE EEPROM IF > 5.64\r\n",
                             ".UPDATE FPGA IF <> 20251201\r\n", ".UPDATE SCAN IF > 53.12\r\n", ".ACTIVATE\r\n"})
        EXPECT_TRUE(text.contains(line)) << line;
    // Each expander config sets 1503 on a line of its own between CRLFs, 2 for the drawbar one and
    // 1 for the plexi one.
    EXPECT_TRUE(files["config_drawbar_expander.ini"].contains("\r\n1503=2\r\n"));
    EXPECT_TRUE(files["config_plexi_expander.ini"].contains("\r\n1503=1\r\n"));
}

}  // namespace
}  // namespace kj65
