#pragma once
// The preset record: 512 bytes holding the values of parameters 1000..1511 in order, the name as
// a length byte at 192 and up to 15 characters after it. A preset block file holds one record per
// 4096-byte block, the rest of each block filled with 0xFF, block k being preset k.

#include <QByteArray>
#include <QString>

namespace kj65::preset {

inline constexpr int kRecordSize = 512;
inline constexpr int kNameOffset = 192;
inline constexpr int kNameMax = 15;
inline constexpr int kBlockSize = 4096;
inline constexpr int kFillerByte = 0xFF;
// Presets 0..127 lie in flash blocks 800..927; block 928 is the first CC set.
inline constexpr int kFirstPresetBlock = 800;
inline constexpr int kMaxPresets = 128;
// What a backup or download reads at most: presets 0..99.
inline constexpr int kMaxLastPreset = 99;

// The name a record carries, or nothing when its length byte is not 1..15.
bool RecordHasName(const QByteArray& record);
QString RecordName(const QByteArray& record);
// Writes text as the record's name: at most 15 characters, one byte each (the character's low
// 8 bits); a "[" ends the name and is written as a blank.
void WriteRecordName(QByteArray& record, const QString& text);

// The 4096-byte block of a file for record: the record, then the filler.
QByteArray FileBlock(const QByteArray& record);

// The text of a count box: its number kept within 1..99; nothing when it is not a number or 0.
bool ParseLastPreset(const QString& text, int& last);

}  // namespace kj65::preset
