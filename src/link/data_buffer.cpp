/*
 * A fixed-size byte store in which every access clips to the array and holds the mutex.
 */
#include "link/data_buffer.h"

#include <algorithm>
#include <cstring>

namespace kj65 {

int DataBuffer::Write(int offset, const char* bytes, int count)
{
    if (offset < 0 || offset >= kSize || count <= 0)
        return 0;
    // Writes are clipped at the end: offset 8190 with count 10 writes 2 bytes and returns 2. A bad
    // offset or count writes nothing and returns 0.
    const int n = std::min(count, kSize - offset);
    QMutexLocker lock(&mutex_);
    std::memcpy(bytes_.data() + offset, bytes, size_t(n));
    return n;
}

QByteArray DataBuffer::Read(int offset, int count) const
{
    if (offset < 0 || offset >= kSize || count <= 0)
        return {};
    const int n = std::min(count, kSize - offset);
    QMutexLocker lock(&mutex_);
    // The bytes are copied out while the lock is held.
    return QByteArray(bytes_.data() + offset, n);
}

quint8 DataBuffer::At(int index) const
{
    // An index out of range reads as 0, not as an error.
    if (index < 0 || index >= kSize)
        return 0;
    QMutexLocker lock(&mutex_);
    return static_cast<quint8>(bytes_[size_t(index)]);
}

void DataBuffer::Fill(quint8 value)
{
    QMutexLocker lock(&mutex_);
    bytes_.fill(static_cast<char>(value));
}

}  // namespace kj65
