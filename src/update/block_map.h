#pragma once
// Where each kind of update file lies in the module's data flash (blocks of 4096 bytes), how
// large it must be and how much of each block the MIDI write-block command stores. The block
// numbers are part of the protocol with the module.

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
    qint64 maxSize;        // equal to minSize for an exact size; 0 when only the buffer limits it
    int startBlock;        // of index 0
    int shadowBlock;       // start in the shadow area, -1 when the kind has none
    int blocksPerIndex;    // distance between the start blocks of index k and k + 1
    int maxIndex;          // highest index k
    int midiBlockLength;   // length carried by the MIDI write-block command
};

const t_block_map_row& BlockMapRow(t_update_file kind);

// First block of file kind with index k, in the shadow area when shadow and the kind has one.
int StartBlock(t_update_file kind, int index = 0, bool shadow = false);

// Whether a file of size bytes may be uploaded as kind: its size rule, and room in the upload
// buffer for the file and one block of padding.
bool SizeFits(t_update_file kind, qint64 size);

}  // namespace kj65
