#pragma once
// What the two link benchmarks share for their upload timings: the files, the cases and the
// clock readings around one upload.

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>

namespace kj65::bench {

// CPU time of the whole process (all threads), seconds.
inline double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// An update file of size bytes that looks like data (not a sample file: the module is not asked
// who it is).
inline QString WriteFile(const QTemporaryDir& dir, const char* name, int size)
{
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    QFile f(dir.filePath(QString::fromLatin1(name)));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return f.fileName();
}

struct UploadCase {
    const char* title;
    const char* file;
    int size;
    int startBlock;
};
inline constexpr UploadCase kEeprom{"EEPROM (4096 bytes)", "eeprom.bin", 4096, 953};
inline constexpr UploadCase kFirmware{"firmware (131072 bytes)", "firmware.bin", 131072, 992};
inline constexpr UploadCase kFpga{"FPGA image (800000 bytes)", "kj6_main.bin", 800000, 0};

struct UploadRun {
    bool ok = false;
    double ms = 0;
    double cpuSeconds = 0;
};

// Writes the case's file and times upload(path), which returns the upload's checksum (-1: failed).
template <typename Upload>
UploadRun TimeUpload(const QTemporaryDir& dir, const UploadCase& c, Upload upload)
{
    const QString path = WriteFile(dir, c.file, c.size);
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuSeconds();
    UploadRun run;
    run.ok = upload(path) >= 0;
    run.cpuSeconds = CpuSeconds() - cpu0;
    run.ms = double(t.nsecsElapsed()) / 1e6;
    return run;
}

}  // namespace kj65::bench
