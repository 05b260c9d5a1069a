#include "update/block_map.h"

#include "update/upload_buffer.h"

#include <array>

namespace kj65 {

namespace {

using K = t_update_file;

// clang-format off
constexpr std::array<t_block_map_row, 9> kRows{{
    //  kind           label             min      max     start  shadow  step  maxIdx  MIDI length
    {K::fpga,        "FPGA image",      800000,       0,     0,   256,    0,    0,    4096},
    {K::scan_driver, "scan driver",       8192,    8192,   944,   688,    0,    0,    4096},
    // Presets 0..127: block 800 + 128 is the first CC set.
    {K::presets,     "presets",           4096,  524288,   800,    -1,    0,    0,     512},
    {K::cc_set,      "CC set",            3072,       0, flash::kCcSetBase, -1, 1, 10,  3072},
    {K::eeprom,      "EEPROM defaults",   4096,    4096,   953,    -1,    0,    0,    4096},
    {K::taper,       "tapering",          4096,    4096,   955,    -1,    1,    3,    4096},
    {K::fir,         "FIR coefficients",  2048,    2048,   959,    -1,    0,    0,    2048},
    {K::waveset,     "waveset",          16384,   16384,   960,    -1,    4,    7,    4096},
    {K::firmware,    "firmware",        131072,  131072,   992,    -1,    0,    0,    4096},
}};
// clang-format on

}  // namespace

const t_block_map_row& BlockMapRow(t_update_file kind)
{
    for (const t_block_map_row& row : kRows)
        if (row.kind == kind)
            return row;
    return kRows.front();  // every kind has a row
}

int StartBlock(t_update_file kind, int index, bool shadow)
{
    const t_block_map_row& row = BlockMapRow(kind);
    if (shadow && row.shadowBlock >= 0)
        return row.shadowBlock;
    return row.startBlock + index * row.blocksPerIndex;
}

bool SizeFits(t_update_file kind, qint64 size)
{
    const t_block_map_row& row = BlockMapRow(kind);
    if (size < row.minSize || (row.maxSize > 0 && size > row.maxSize))
        return false;
    return UploadBuffer::Fits(size);
}

}  // namespace kj65
