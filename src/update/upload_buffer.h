#pragma once
// The one 1 MiB buffer that holds the file being uploaded. A loaded file of n bytes is followed
// by 4096 bytes of 0xFF, so the last block of the transfer (n rounded up to whole blocks) is
// padded with 0xFF.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace kj65 {

enum class t_load_status {
    ok,
    missing,    // the file cannot be opened
    too_large,  // the file and one block of padding do not fit
    short_read, // fewer bytes came than the file holds
};

class UploadBuffer {
public:
    static constexpr qint64 kSize = 1048576;
    static constexpr int kBlock = 4096;

    UploadBuffer();

    // Whether a file of size bytes and its padding fit.
    static bool Fits(qint64 size) { return size >= 0 && size + kBlock <= kSize; }
    // A file of size bytes rounded up to whole blocks: what a transfer of it sends.
    static qint64 PaddedSize(qint64 size) { return size > 0 ? (size + kBlock - 1) / kBlock * kBlock : 0; }
    // 16-bit sum of bytes, modulo 65536.
    static quint16 Sum16(const char* bytes, qint64 count);

    // Reads the whole file into the buffer and pads it. Only ok leaves a file to send.
    t_load_status Load(const QString& path);
    // The same from an open device whose size() is the file's size.
    t_load_status Load(QIODevice& file);
    // Bytes of the last file loaded.
    qint64 FileSize() const { return fileSize_; }
    // The file rounded up to whole blocks: what a transfer sends.
    qint64 TransferLength() const { return PaddedSize(fileSize_); }
    // Sum of the TransferLength bytes, padding included.
    quint16 Checksum() const { return Sum16(bytes_.constData(), TransferLength()); }
    // count bytes from offset (inside the buffer).
    QByteArray Bytes(qint64 offset, int count) const { return bytes_.mid(offset, count); }
    const char* Data() const { return bytes_.constData(); }

private:
    QByteArray bytes_;  // allocated once, reused by every load
    qint64 fileSize_ = 0;
};

}  // namespace kj65
