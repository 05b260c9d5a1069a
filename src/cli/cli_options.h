#pragma once
// The command line of kj65: global options anywhere, then a command and its arguments.

#include <QString>
#include <QStringList>

#include <optional>

namespace kj65::cli {

struct GlobalOptions {
    QString serialDevice;  // --serial: FTDI serial number or device path
    QString midiName;      // --midi: part of the port names
    bool virtualModule = false;
    bool debug = false;
    QString logFile;
    QString outputFile;    // -o/--output of the read commands
    bool help = false;
    bool version = false;
};

struct ParsedCommandLine {
    GlobalOptions options;
    QString command;
    QStringList arguments;
    QString error;  // a usage error, empty when the line parsed
};

ParsedCommandLine ParseCommandLine(const QStringList& args);

}  // namespace kj65::cli
