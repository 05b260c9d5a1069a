#pragma once
// The buffer every block read fills and every block send takes its bytes from. The MIDI decoder
// writes it on the input thread while the user-interface thread waits, so access is locked.

#include <QByteArray>
#include <QMutex>

#include <array>

namespace kj65 {

class DataBuffer {
public:
    // 4096 bytes for the largest block plus room for the decoder's whole groups.
    static constexpr int kSize = 8192;

    // Copies bytes from offset; whatever would pass the end is dropped. Returns bytes written.
    int Write(int offset, const char* bytes, int count);
    int Write(int offset, const QByteArray& bytes) { return Write(offset, bytes.constData(), int(bytes.size())); }
    // count bytes from offset (clipped to the buffer).
    QByteArray Read(int offset, int count) const;
    quint8 At(int index) const;
    void Fill(quint8 value);

private:
    mutable QMutex mutex_;
    std::array<char, kSize> bytes_{};
};

}  // namespace kj65
