#pragma once
// What the link benchmarks share: the files, cases and clock readings of their upload
// timings, and how every figure is printed against its goal.

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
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

// A time on a wire model as two ratios: actual / the line-rate ideal (every byte the protocol
// sends at line rate, one round trip per wait) and actual / the physical line rate (the useful
// bytes alone at line rate). The goal bounds the first ratio.
struct WireFigure {
    const char* title;
    double ms;
    double idealMs;
    double lineRateMs;
    double goal;
    bool worked;  // the operation itself succeeded
};

// A figure without a line rate (CPU, memory speed) as actual / its budget; the goal is at most 1.
struct BudgetFigure {
    const char* title;
    double value;
    double budget;
    const char* unit;
    bool worked;
};

inline const char* Verdict(bool worked, bool met) { return !worked ? "FAILED" : met ? "ok" : "GOAL MISSED"; }

// Prints the figure; false when the operation failed or the goal was missed.
inline bool Print(const WireFigure& f)
{
    const double ideal = f.ms / f.idealMs;
    const bool met = ideal <= f.goal;
    std::printf("  %-34s %10.1f ms  %5.2fx line-rate ideal  %5.2fx physical line rate  (goal: at most %.2fx ideal)  %s\n",
                f.title, f.ms, ideal, f.ms / f.lineRateMs, f.goal, Verdict(f.worked, met));
    return f.worked && met;
}

inline bool Print(const BudgetFigure& f)
{
    const double ratio = f.value / f.budget;
    const bool met = ratio <= 1.0;
    std::printf("  %-34s %10.2f %-4s %5.2fx budget of %g %s  %s\n", f.title, f.value, f.unit, ratio, f.budget, f.unit,
                Verdict(f.worked, met));
    return f.worked && met;
}

}  // namespace kj65::bench
