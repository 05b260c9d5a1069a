/*
 * Loads one file into the shared upload buffer, padded with 0xFF, and sums its bytes into the
 * 16-bit transfer checksum.
 */
#include "update/upload_buffer.h"

#include <QFile>

#include <cstring>

namespace kj65 {

// The buffer starts filled with 0xFF.
UploadBuffer::UploadBuffer() : bytes_(kSize, char(0xFF)) {}

quint16 UploadBuffer::Sum16(const char* bytes, qint64 count)
{
    quint32 sum = 0;
    // The sum is kept in 32 bits and then cut to 16: for example, a block of 4096 bytes of 0xFF
    // sums to 1044480, which becomes 61440.
    for (qint64 i = 0; i < count; ++i)
        sum += quint8(bytes[i]);
    return quint16(sum & 0xFFFF);
}

t_load_status UploadBuffer::Load(const QString& path)
{
    // Clearing the size first means that a failed load leaves TransferLength at 0.
    fileSize_ = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return t_load_status::missing;
    return Load(file);
}

t_load_status UploadBuffer::Load(QIODevice& file)
{
    fileSize_ = 0;
    const qint64 size = file.size();
    if (!Fits(size))
        return t_load_status::too_large;
    char* data = bytes_.data();  // detaches nothing: the buffer is never shared
    qint64 got = 0;
    // A read may return fewer bytes than asked for, so the loop repeats until it has read the
    // whole file; zero or an error stops it.
    while (got < size) {
        const qint64 n = file.read(data + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    // Fits guarantees room for this block. Overwriting it clears whatever an earlier, larger file
    // left there, so the last transfer block ends in 0xFF.
    std::memset(data + got, 0xFF, kBlock);
    if (got != size)
        return t_load_status::short_read;
    fileSize_ = size;
    return t_load_status::ok;
}

}  // namespace kj65
