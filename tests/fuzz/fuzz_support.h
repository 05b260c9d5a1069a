#pragma once
// What the fuzz targets share: a Qt application for code that needs one, input bytes as a file
// (the loaders read paths), and a check that stops the run with a report when a property breaks.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kj65::fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A QCoreApplication for the whole run (log lines, timers and deadlines expect one).
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "kj65-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

// A path in the run's scratch folder; the same name is reused by every input.
inline QString ScratchPath(const QString& name)
{
    static QTemporaryDir dir;
    return dir.filePath(name);
}

// Writes bytes to the scratch file name and returns its path.
inline QString ScratchFile(const QByteArray& bytes, const QString& name = QStringLiteral("input"))
{
    const QString path = ScratchPath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// A property every input must keep; a broken one is a finding (libFuzzer saves the input).
inline void Check(bool holds, const char* what, const QString& detail = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "PROPERTY BROKEN: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

}  // namespace kj65::fuzz
