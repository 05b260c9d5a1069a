/*
 * Maps each kind of update file to its place in the module's flash through a constant table with
 * one row per kind, and answers placement and size questions from that table. Every function finds
 * its row by kind through BlockMapRow. StartBlock turns an index into a block number. MaxFileSize
 * combines the live region, the shadow region, room in the upload buffer and the row's own
 * maximum. SizeFits and SizeRuleText pair that maximum with the row's minimum.
 */
#include "update/block_map.h"

#include "update/upload_buffer.h"

#include <array>

namespace kj65 {

namespace {

using K = t_update_file;

// clang-format off
// The regions in flash order: FPGA image 0.., its shadow copy 256.., the scan driver's shadow
// copy 688.., presets 800..927, CC sets 928..938, scan driver 944.., EEPROM 953.., taperings
// 955..958, FIR table 959, wavesets 960..991, firmware 992..1023.
constexpr std::array<t_block_map_row, 9> kRows{{
    //  kind           label             min      max     start  shadow  step  maxIdx  MIDI   region  shadow region
    {K::fpga,        "FPGA image",      800000,       0,     0,   256,    0,    0,    4096,   256,  432},
    {K::scan_driver, "scan driver",       8192,    8192,   944,   688,    0,    0,    4096,     9,  112},
    {K::presets,     "presets",           4096,       0,   800,    -1,    0,    0,     512,   128,    0},
    {K::cc_set,      "CC set",            3072,       0, flash::kCcSetBase, -1, 1, 10,  3072,     1,    0},
    {K::eeprom,      "EEPROM defaults",   4096,    4096,   953,    -1,    0,    0,    4096,     2,    0},
    {K::taper,       "tapering",          4096,    4096,   955,    -1,    1,    3,    4096,     1,    0},
    {K::fir,         "FIR coefficients",  2048,    2048,   959,    -1,    0,    0,    2048,     1,    0},
    {K::waveset,     "waveset",          16384,   16384,   960,    -1,    4,    7,    4096,     4,    0},
    {K::firmware,    "firmware",        131072,  131072,   992,    -1,    0,    0,    4096,    32,    0},
}};
// clang-format on

}  // namespace

const t_block_map_row& BlockMapRow(t_update_file kind)
{
    // A linear search of the nine rows. UpdateFileKinds returns the kinds in this same table
    // order.
    for (const t_block_map_row& row : kRows)
        if (row.kind == kind)
            return row;
    // The fallback is the first row, the FPGA image, so callers always get a reference into the
    // table.
    return kRows.front();  // every kind has a row
}

int StartBlock(t_update_file kind, int index, bool shadow)
{
    const t_block_map_row& row = BlockMapRow(kind);
    // A shadow start ignores the index. For example, the scan driver gives 688 with shadow set,
    // and 944 + index * 0 = 944 without it.
    if (shadow && row.shadowBlock >= 0)
        return row.shadowBlock;
    // For example, waveset index 3 is 960 + 3 * 4 = 972, and CC set 10 is 928 + 10 * 1 = 938.
    return row.startBlock + index * row.blocksPerIndex;
}

qint64 MaxFileSize(t_update_file kind)
{
    const t_block_map_row& row = BlockMapRow(kind);
    qint64 blocks = row.regionBlocks;
    // Both copies must fit, so the smaller region wins. The FPGA image has min(256, 432) = 256
    // blocks, or 1048576 bytes before the buffer cap.
    if (row.shadowBlock >= 0)
        blocks = qMin<qint64>(blocks, row.shadowRegionBlocks);
    // One block of the upload buffer stays free for padding.
    qint64 largest = qMin(blocks * flash::kBlockSize, UploadBuffer::kSize - UploadBuffer::kBlock);
    // A maxSize of 0 adds no limit of its own. Presets, for example, are bounded only by 128
    // blocks = 524288 bytes and by the buffer.
    if (row.maxSize > 0)
        largest = qMin(largest, row.maxSize);
    return largest;
}

bool SizeFits(t_update_file kind, qint64 size)
{
    // Both bounds are inclusive. For the scan driver the maximum is min(9 * 4096, 112 * 4096,
    // buffer room, 8192) = 8192, assuming the buffer leaves at least 8192 bytes, so only 8192
    // passes.
    return size >= BlockMapRow(kind).minSize && size <= MaxFileSize(kind);
}

QString SizeRuleText(t_update_file kind)
{
    const qint64 least = BlockMapRow(kind).minSize;
    const qint64 most = MaxFileSize(kind);
    // The bounds are equal when maxSize equals minSize and neither the regions nor the buffer cut
    // below it.
    if (least == most)
        return QStringLiteral("exactly %1 bytes").arg(least);
    return QStringLiteral("%1 to %2 bytes").arg(least).arg(most);
}

QList<t_update_file> UpdateFileKinds()
{
    QList<t_update_file> kinds;
    for (const t_block_map_row& row : kRows)
        kinds << row.kind;
    return kinds;
}

}  // namespace kj65
