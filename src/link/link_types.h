#pragma once
// Types every part of the device link shares.

#include <cstdint>

namespace kj65 {

// Number of a module parameter or command; every command line names one ("254?", "8702=5").
using ParamNumber = std::int32_t;

// Which transport is open; at most one at a time.
enum class LinkKind { None, FtdiSerial, MidiSysEx };

namespace param {
// Numbers the command layer itself uses.
inline constexpr ParamNumber FpgaVersion = 3;
inline constexpr ParamNumber SerialNumber = 242;
inline constexpr ParamNumber FirmwareVersion = 254;
inline constexpr ParamNumber EditPageFirst = 1000;
inline constexpr ParamNumber EditPageLast = 1511;
inline constexpr ParamNumber BinarySetLast = 1384;  // FTDI sets 1000..1384 as binary frames
inline constexpr ParamNumber SystemInitsFirst = 1496;
inline constexpr ParamNumber PresetStructure = 1510;
inline constexpr ParamNumber EepromMagic = 1511;
inline constexpr int EepromMagicValue = 165;
inline constexpr ParamNumber DspVersion = 8204;
inline constexpr ParamNumber ScanTypeRaw = 8500;
inline constexpr ParamNumber ScanVersionRaw = 8501;
inline constexpr ParamNumber ShadowMemory = 8529;
inline constexpr ParamNumber PresetName = 9800;
inline constexpr ParamNumber Finalized = 9940;
inline constexpr ParamNumber OrganType = 9941;
inline constexpr ParamNumber OwnerName = 9990;
inline constexpr ParamNumber SysExMode = 9995;
inline constexpr ParamNumber Count = 10000;  // parameters 0..9999 exist
}  // namespace param

}  // namespace kj65
