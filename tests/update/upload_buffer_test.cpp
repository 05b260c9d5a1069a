// The upload buffer and the block map: what a file becomes before anything is sent.
#include "update/block_map.h"
#include "update/upload_buffer.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kj65 {
namespace {

// Every call writes to the same name "f.bin", and WriteOnly truncates, so each call replaces the
// previous content. The QFile closes, and so flushes, when f is destroyed on return, before the
// caller loads the path.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    QFile f(dir.filePath("f.bin"));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Three bytes are padded up to one 4096-byte block of 0xFF. The checksum covers the padding and is
// taken modulo 65536: 97+98+99 plus 4093×255 gives 1044009, and 1044009 − 15×65536 = 60969.
TEST(UpdateUploadBuffer, PadsTheLastBlockWithFFAndSumsThePadding)
{
    QTemporaryDir dir;
    UploadBuffer buffer;
    ASSERT_EQ(buffer.Load(WriteFile(dir, "abc")), t_load_status::ok);
    EXPECT_EQ(buffer.FileSize(), 3);
    EXPECT_EQ(buffer.TransferLength(), 4096);
    EXPECT_EQ(buffer.Checksum(), 60969);
    EXPECT_EQ(buffer.Bytes(3, 4093), QByteArray(4093, char(0xFF)));

    // A whole number of blocks has no padding inside the transfer; what a longer earlier file
    // left behind is overwritten by the padding block.
    ASSERT_EQ(buffer.Load(WriteFile(dir, QByteArray(4096, char(1)))), t_load_status::ok);
    EXPECT_EQ(buffer.TransferLength(), 4096);
    // 4096 bytes of value 1 sum to 4096, which is still below 65536 and has no padding added.
    EXPECT_EQ(buffer.Checksum(), 4096);
    // This reads the block just past the transfer, where the buffer must hold 0xFF rather than
    // leftovers.
    EXPECT_EQ(buffer.Bytes(4096, 4096), QByteArray(4096, char(0xFF)));
}

TEST(UpdateUploadBuffer, RefusesWhatCannotBeSentWhole)
{
    QTemporaryDir dir;
    UploadBuffer buffer;
    EXPECT_EQ(buffer.Load(dir.filePath("missing.bin")), t_load_status::missing);
    // The largest accepted file is one whole block below kSize. A single byte more is refused.
    EXPECT_EQ(buffer.Load(WriteFile(dir, QByteArray(UploadBuffer::kSize - 4096, 'x'))), t_load_status::ok);
    EXPECT_EQ(buffer.Load(WriteFile(dir, QByteArray(UploadBuffer::kSize - 4095, 'x'))), t_load_status::too_large);
    // A refused load does not keep the size of the earlier successful one. FileSize drops to 0.
    EXPECT_EQ(buffer.FileSize(), 0);
}

// A device that says it holds more than it delivers, as a file cut short while it is read.
class ShortDevice : public QBuffer {
public:
    // size() over-reports by 100, so Load expects 5100 bytes but the device can deliver only 5000.
    explicit ShortDevice(QByteArray* bytes) : QBuffer(bytes) {}
    qint64 size() const override { return QBuffer::size() + 100; }
};

TEST(UpdateUploadBuffer, AShortReadIsAFailureNotPadding)
{
    QByteArray bytes(5000, 'x');
    ShortDevice device(&bytes);
    device.open(QIODevice::ReadOnly);
    UploadBuffer buffer;
    // The missing 100 bytes are reported as short_read rather than filled with 0xFF. Both lengths
    // are left at 0.
    EXPECT_EQ(buffer.Load(device), t_load_status::short_read);
    EXPECT_EQ(buffer.FileSize(), 0);
    EXPECT_EQ(buffer.TransferLength(), 0);
}

TEST(UpdateBlockMap, StartBlocksAndSizeRules)
{
    using K = t_update_file;
    // Each row gives a kind, an index, whether the shadow copy is meant, and the first flash block
    // expected. The rows agree with the engine tests: cc_set k starts at 928+k (10→938, 8→936),
    // taper k at 955+k (0→955, 3→958), and waveset k at 960+4k (3→972, 7→988).
    struct Case {
        K kind;
        int index;
        bool shadow;
        int block;
    };
    for (const Case& c : {Case{K::fpga, 0, false, 0}, Case{K::fpga, 0, true, 256}, Case{K::scan_driver, 0, false, 944},
                          Case{K::scan_driver, 0, true, 688}, Case{K::presets, 0, true, 800}, Case{K::cc_set, 10, false, 938},
                          Case{K::eeprom, 0, false, 953}, Case{K::taper, 3, false, 958}, Case{K::fir, 0, false, 959},
                          Case{K::waveset, 7, false, 988}, Case{K::firmware, 0, false, 992}}) {
        // The kind's label is printed with any failing expectation so the failing row can be
        // found.
        SCOPED_TRACE(BlockMapRow(c.kind).label);
        EXPECT_EQ(StartBlock(c.kind, c.index, c.shadow), c.block);
    }
    struct SizeCase {
        K kind;
        qint64 size;
        bool fits;
    };
    // Size rules as tabled. Firmware accepts exactly 131072. FPGA accepts 800000 up to one block
    // below kSize. Presets from 12288 up to 128 blocks are accepted, but 4095 is not. cc_set
    // accepts up to 4096. FIR accepts 2048 but not 4096. A zero-length scan driver is refused.
    for (const SizeCase& c : {SizeCase{K::firmware, 131071, false}, SizeCase{K::firmware, 131072, true},
                              SizeCase{K::firmware, 131073, false}, SizeCase{K::fpga, 799999, false},
                              SizeCase{K::fpga, 800000, true}, SizeCase{K::fpga, UploadBuffer::kSize - 4096, true},
                              SizeCase{K::fpga, UploadBuffer::kSize - 4095, false}, SizeCase{K::presets, 4095, false},
                              SizeCase{K::presets, 12288, true}, SizeCase{K::presets, 128 * 4096, true},
                              SizeCase{K::presets, 128 * 4096 + 1, false}, SizeCase{K::cc_set, 3072, true},
                              SizeCase{K::cc_set, 4096, true}, SizeCase{K::cc_set, 4097, false},
                              SizeCase{K::cc_set, 300000, false},
                              SizeCase{K::fir, 2048, true}, SizeCase{K::fir, 4096, false}, SizeCase{K::waveset, 16384, true},
                              SizeCase{K::scan_driver, 0, false}}) {
        SCOPED_TRACE(std::string(BlockMapRow(c.kind).label) + " " + std::to_string(c.size));
        EXPECT_EQ(SizeFits(c.kind, c.size), c.fits);
    }
}

// The largest file each target accepts, sent to any of its places (every index, the shadow copy),
// ends before the next region of the flash begins.
TEST(UpdateBlockMap, NoTargetsLargestFileReachesTheNextRegion)
{
    struct Place {
        t_update_file kind;
        int index;
        bool shadow;
        int start;
    };
    QList<Place> places;
    // Collect every place a kind can be written: each index from 0 to maxIndex, plus index 0 in
    // the shadow area when the row has one.
    for (t_update_file kind : UpdateFileKinds()) {
        const t_block_map_row& row = BlockMapRow(kind);
        for (int k = 0; k <= row.maxIndex; ++k)
            places.append({kind, k, false, StartBlock(kind, k, false)});
        if (row.shadowBlock >= 0)
            places.append({kind, 0, true, StartBlock(kind, 0, true)});
    }
    // The total is 31 places. Adding a kind, an index or a shadow area changes it, and this test
    // must then be updated.
    ASSERT_EQ(places.size(), 9 + 10 + 3 + 7 + 2);
    for (const Place& p : places) {
        SCOPED_TRACE(std::string(BlockMapRow(p.kind).label) + " " + std::to_string(p.index) + (p.shadow ? " shadow" : ""));
        // The end of flash bounds the highest region, so the search for the next start begins at
        // kBlockCount.
        int next = flash::kBlockCount;
        for (const Place& other : places)
            if (other.start > p.start)
                next = qMin(next, other.start);
        const qint64 largest = MaxFileSize(p.kind);
        EXPECT_GE(largest, BlockMapRow(p.kind).minSize);
        // The block count is rounded up. For example, a 131072-byte firmware at 992 needs
        // (131072+4095)/4096 = 32 blocks with 4096-byte blocks, so the next region, or the end of
        // flash, must not lie below 1024.
        EXPECT_LE(p.start + (largest + flash::kBlockSize - 1) / flash::kBlockSize, next);
        // One byte more is refused.
        EXPECT_FALSE(SizeFits(p.kind, largest + 1));
    }
}

}  // namespace
}  // namespace kj65
