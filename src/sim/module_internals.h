#pragma once
// What the virtual module's own files share: the commands that more than one of them handles,
// where the owner name lies in the EEPROM, and the shape of a reply.

#include "sim/virtual_module.h"

namespace kj65::module_internals {

// The owner name lives in the EEPROM as a length byte and up to 31 characters.
inline constexpr int kOwnerOffset = 0x100;
inline constexpr int kOwnerMax = 31;

inline constexpr ParamNumber kActivateFirmware = 8500;  // 8500=<sum of the firmware blocks>
inline constexpr ParamNumber kActivateEeprom = 8501;    // 8501=<sum of the EEPROM block>
inline constexpr ParamNumber kFpgaShadow = 8520;        // 8520? sum, 8520=<sum> copies into place
inline constexpr ParamNumber kScanShadow = 8521;

inline const QByteArray kOk = "OK";

inline CommandResult Reply(const QByteArray& text) { return CommandResult{text}; }

inline CommandResult Error(const QByteArray& line, const char* reason)
{
    return Reply(line + " ERR " + reason);
}

}  // namespace kj65::module_internals
