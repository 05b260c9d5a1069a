/*
 * Reads a preset block file whole and checks it before any record is used: its size limit, whole
 * 4096-byte blocks, the 0xFF filler after each record, and at least one record that is not erased.
 * Only a file that passes every check returns its records, record k taken from block k.
 * EscapedName and RecordLines turn records into printable "k<TAB>name" rows.
 */
#include "presetformat/preset_block_file.h"

#include "common/text_file.h"
#include "presetformat/preset_record.h"
#include "update/sample_marker.h"

#include <QFile>

#include <algorithm>

namespace kj65::preset {

namespace {

// 4096 - 512 = 3584 filler bytes per block.
constexpr int kFillerSize = kBlockSize - kRecordSize;

QString Hex(int byte) { return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0')); }

t_preset_block_file Refused(const QString& problem) { return {false, problem, {}}; }

// The first byte of block k's filler that is not 0xFF, -1 when there is none. The sample files
// made for the virtual module carry their marker in the last bytes of the last filler.
int StrayFillerByte(const QByteArray& bytes, int k, qsizetype markerFrom)
{
    // The filler of block k starts 512 bytes into it. The scan stops at markerFrom, so a sample
    // file's trailer is never counted as stray. The returned offset is within the block: a bad
    // byte at file offset 4096 + 600 gives 600.
    const qsizetype from = qsizetype(k) * kBlockSize + kRecordSize;
    for (qsizetype i = from; i < from + kFillerSize && i < markerFrom; ++i)
        if (quint8(bytes[i]) != kFillerByte)
            return int(i - qsizetype(k) * kBlockSize);
    return -1;
}

}  // namespace

bool RecordIsErased(const QByteArray& record)
{
    // An empty record also counts as erased, since all_of holds on no elements.
    return std::all_of(record.begin(), record.end(), [](char c) { return quint8(c) == kFillerByte; });
}

t_preset_block_file ReadPresetBlockFile(const QString& path, int minBlocks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Refused(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    const qint64 size = file.size();
    // Checked before readAll, so a file over 128 × 4096 = 524288 bytes is never read into memory.
    if (size > qint64(kMaxPresets) * kBlockSize)
        return Refused(QStringLiteral("holds more than %1 presets").arg(kMaxPresets));
    const QByteArray bytes = file.readAll();
    // A read shorter than the reported size is refused like an unreadable file.
    if (bytes.size() != size)
        return Refused(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    if (size == 0)
        return Refused(QStringLiteral("is empty"));
    const int blocks = int(size / kBlockSize);
    // Example: 8292 bytes gives blocks = 2 and rest = 100, reported as "ends 100 bytes into block
    // 2".
    if (const int rest = int(size % kBlockSize); rest != 0)
        return Refused(QStringLiteral("ends %1 bytes into block %2: a preset file is whole blocks of %3 bytes")
                           .arg(rest)
                           .arg(blocks)
                           .arg(kBlockSize));
    if (blocks < minBlocks)
        return Refused(QStringLiteral("holds preset 0 only, no entry"));

    // Only a file that IsSampleUpdateFile recognises has its last kTrailerSize bytes exempt from
    // the filler check; for any other file markerFrom is the file's size.
    const qsizetype markerFrom = IsSampleUpdateFile(bytes) ? size - sample_marker::kTrailerSize : size;
    t_preset_block_file result{true, {}, {}};
    bool anyPreset = false;
    for (int k = 0; k < blocks; ++k) {
        if (const int at = StrayFillerByte(bytes, k, markerFrom); at >= 0)
            return Refused(QStringLiteral("block %1 holds %2 at byte %3, where a preset file holds the filler 0xFF")
                               .arg(k)
                               .arg(Hex(quint8(bytes[qsizetype(k) * kBlockSize + at])))
                               .arg(at));
        result.records.append(bytes.mid(qsizetype(k) * kBlockSize, kRecordSize));
        // Record 0 counts too, so a file whose only stored record is preset 0 still passes.
        anyPreset = anyPreset || !RecordIsErased(result.records.last());
    }
    // Reached only after every block's filler passed, so this message is given only for a
    // well-formed file of erased records.
    if (!anyPreset)
        return Refused(QStringLiteral("holds no preset: every block is erased (0xFF)"));
    return result;
}

QString EscapedName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Doubling the backslash keeps the output unambiguous: a name holding a literal "\x1b"
        // prints as "\\x1b", never as an escaped control character.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (IsControlCharacter(c))
            out += EscapedCharacter(c);
        else
            out += c;
    }
    return out;
}

QStringList RecordLines(const QList<QByteArray>& records)
{
    QStringList lines;
    for (qsizetype k = 0; k < records.size(); ++k) {
        const QByteArray& r = records[k];
        // Erased is tested first: a record of all 0xFF has length byte 255, which RecordHasName
        // would refuse anyway, but it gets its own label.
        const QString name = RecordIsErased(r) ? QStringLiteral("(erased)")
                             : RecordHasName(r) ? EscapedName(RecordName(r))
                                                : QStringLiteral("(no name)");
        lines << QStringLiteral("%1\t%2").arg(k).arg(name);
    }
    return lines;
}

}  // namespace kj65::preset
