/*
 * Reads and writes the name inside a preset record, builds the 4096-byte file block for a record,
 * and parses the count box that limits a backup.
 */
#include "presetformat/preset_record.h"

namespace kj65::preset {

bool RecordHasName(const QByteArray& record)
{
    // The record must hold the length byte and room for all 15 characters, that is at least 208
    // bytes, even when the name is shorter.
    if (record.size() <= kNameOffset + kNameMax)
        return false;
    const int length = quint8(record[kNameOffset]);
    return length >= 1 && length <= kNameMax;
}

QString RecordName(const QByteArray& record)
{
    if (!RecordHasName(record))
        return {};
    // Each stored byte becomes one Latin-1 character, the reverse of the low-8-bit write below.
    return QString::fromLatin1(record.constData() + kNameOffset + 1, quint8(record[kNameOffset]));
}

void WriteRecordName(QByteArray& record, const QString& text)
{
    // A short or empty record is first padded with 0xFF to the full 512 bytes.
    if (record.size() < kRecordSize)
        record.resize(kRecordSize, char(kFillerByte));
    int length = 0;
    for (; length < kNameMax && length < text.size(); ++length) {
        const QChar c = text[length];
        // The blank is written at the "[" position but left out of the length byte. Bytes after
        // the new name are not cleared.
        if (c == QLatin1Char('[')) {
            record[kNameOffset + 1 + length] = ' ';
            break;
        }
        record[kNameOffset + 1 + length] = char(c.unicode() & 0xFF);
    }
    record[kNameOffset] = char(length);
}

QByteArray FileBlock(const QByteArray& record)
{
    // left() drops anything past 512 bytes; the first resize pads a short record with 0xFF to 512,
    // the second adds the filler up to 4096.
    QByteArray block = record.left(kRecordSize);
    block.resize(kRecordSize, char(kFillerByte));
    block.resize(kBlockSize, char(kFillerByte));
    return block;
}

bool ParseLastPreset(const QString& text, int& last)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    // Zero and non-numbers are refused; any other number is clamped, so "-5" becomes 1 and "250"
    // becomes 99.
    if (!ok || n == 0)
        return false;
    last = qBound(1, n, kMaxLastPreset);
    return true;
}

}  // namespace kj65::preset
