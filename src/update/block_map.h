#pragma once
// Where each kind of update file lies in the module's data flash (blocks of 4096 bytes), how
// large it must be and how much of each block the MIDI write-block command stores. The block
// numbers are part of the protocol with the module.

#include <QList>
#include <QString>

namespace kj65 {

enum class t_update_file {
    fpga,         // "kj6_main.bin"
    scan_driver,  // the board's ScanFile
    presets,      // "preset.dat"
    cc_set,       // "ccset<k>.dat", k = 0..10
    eeprom,       // "eeprom.bin"
    taper,        // "taper<k>.dat", index k - 1 = 0..3
    fir,          // "fir_coe.dat"
    waveset,      // "waveset<k>.bin", k = 0..7
    firmware,     // "firmware.bin"
};

namespace flash {
inline constexpr int kBlockSize = 4096;
inline constexpr int kCcSetBase = 928;  // CC set k lies in block kCcSetBase + k
}  // namespace flash

struct t_block_map_row {
    t_update_file kind;
    const char* label;     // for messages of the command-line tool
    qint64 minSize;
    qint64 maxSize;        // equal to minSize for an exact size; 0 when only the region limits it
    int startBlock;        // of index 0
    int shadowBlock;       // start in the shadow area, -1 when the kind has none
    int blocksPerIndex;    // distance between the start blocks of index k and k + 1
    int maxIndex;          // highest index k
    int midiBlockLength;   // length carried by the MIDI write-block command
    // Blocks from the start of each index (and of the shadow copy) up to the next region: a
    // larger file would write over what lies there.
    int regionBlocks;
    int shadowRegionBlocks;
};

namespace flash {
inline constexpr int kBlockCount = 1024;  // blocks of the data flash
}

const t_block_map_row& BlockMapRow(t_update_file kind);

// First block of file kind with index k, in the shadow area when shadow and the kind has one.
int StartBlock(t_update_file kind, int index = 0, bool shadow = false);

// The largest file of kind that may be uploaded: its size rule, its region (live and shadow) and
// room in the upload buffer for the file and one block of padding.
qint64 MaxFileSize(t_update_file kind);

// Whether a file of size bytes may be uploaded as kind: at least its minimum, at most
// MaxFileSize.
bool SizeFits(t_update_file kind, qint64 size);

// "exactly 8192 bytes", "4096 to 524288 bytes": the size rule of kind for messages.
QString SizeRuleText(t_update_file kind);

// Every kind, in the order of the table.
QList<t_update_file> UpdateFileKinds();

}  // namespace kj65
