#pragma once
// How long sending update files takes, told to the user before an update starts. The figures are
// the links' line rates with the protocol's bytes and waits: 57600 baud and an ACK every 128
// bytes over the serial cable, one 32-byte chunk frame answered by a status frame over MIDI at
// the DIN rate of 31250 baud (a USB-MIDI module is not slower).

#include "link/link_types.h"
#include "update/block_map.h"

#include <QString>

namespace kj65 {

// Seconds the transfer of a file of size bytes as kind takes over link (0 without a link).
double TransferSeconds(t_update_file kind, qint64 size, LinkKind link);

// "about 40 seconds", "about 14 minutes".
QString AboutText(double seconds);

}  // namespace kj65
