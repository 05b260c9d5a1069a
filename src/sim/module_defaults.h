#pragma once
// What a factory-fresh module holds: parameter defaults and the board's identity.

#include "link/link_types.h"

#include <QByteArray>

#include <vector>

namespace kj65::module_defaults {

inline constexpr int kFpgaDateCode = 0x20240517;   // "3?": FPGA build date as hexadecimal digits
inline constexpr int kBoardSerial = 10471;         // "242?"
inline constexpr int kDspVersion = 0x0112;         // "8204?": reads back as "01.12"
inline constexpr int kScanTypeRaw = 0x53;          // "8500?": MIDI input scan driver
inline constexpr int kScanVersionRaw = 0x07;       // "8501?"
inline constexpr int kPresetStructure = 2;         // "1510?"
inline constexpr int kOrganType = 1;               // "9941?"
inline constexpr int kPresetItemMask = 255;        // "1498?": a recall restores every group
inline constexpr int kFirmwareVersion = 5625;       // "254?" in thousandths: "5.625 KJ6.5 firmware"
inline const QByteArray kOwnerName = "Virtual Organist";

// Values of parameters 0..9999 after a reset, the edit page with the panel's defaults.
std::vector<int> DefaultParams();

// A factory EEPROM image (a fixed byte pattern, so reads can be checked byte for byte).
QByteArray DefaultEeprom();

}  // namespace kj65::module_defaults
