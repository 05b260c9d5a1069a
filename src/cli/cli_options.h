#pragma once
// The command line of kj65: global options anywhere, then a command, its arguments and the
// options that command takes. The command table says which commands exist and which of their
// own options each one takes.

#include <QString>
#include <QStringList>

namespace kj65::cli {

// The options a command may take besides the global ones, one bit each.
enum CommandOption : unsigned {
    kOptOutput = 1u << 0,    // -o/--output FILE
    kOptActivate = 1u << 1,  // --activate
    kOptShadow = 1u << 2,    // --shadow, --no-shadow
    kOptUpdates = 1u << 3,   // --updates DIR
    kOptAnswer = 1u << 4,    // --yes, --no, --answer KEY=yes|no
    kOptTool = 1u << 5,      // --tool PATH
    kOptTable = 1u << 6,     // --table DESC.kj6
    kOptGroup = 1u << 7,     // --group N
    kOptRows = 1u << 8,      // --rows FILE.csv
    kOptCcSend = 1u << 9,    // --store N, --try-out
    kOptLast = 1u << 10,      // --last N
    kOptForce = 1u << 11,     // --force
};

enum class Answer { none, yes, no };

// Whether FPGA image and scan driver go through the shadow data flash: as the update window's
// default, where the module has shadow memory; --shadow insists on it, --no-shadow writes
// directly.
enum class ShadowChoice { automatic, on, off };

struct GlobalOptions {
    QString serialDevice;  // --serial: FTDI serial number or device path
    QString midiName;      // --midi: part of the port names
    bool virtualModule = false;
    bool debug = false;
    QString logFile;
    bool help = false;
    bool version = false;
    // Options of single commands.
    QString outputFile;    // -o/--output of the read commands and save-ini
    bool activate = false;
    ShadowChoice shadow = ShadowChoice::automatic;
    QString updatesFolder;
    Answer answer = Answer::none;
    QStringList answers;   // --answer KEY=yes|no, as given; checked by the command
    QString toolPath;
    QString tablePath;
    QString group;         // the parameter number after --group, checked by the command
    QString rowsFile;      // --rows: the CC function rows
    QString storeSet;      // --store: the CC set number, checked by the command
    bool tryOut = false;
    bool force = false;
    QString lastPreset;    // the preset number after --last, checked by the command
};

struct ParsedCommandLine {
    GlobalOptions options;
    QString command;
    QStringList arguments;
    QString error;  // a usage error, empty when the line parsed
};

// args[0] is the program.
ParsedCommandLine ParseCommandLine(const QStringList& args);

// The option names the parser takes, globally and per command (help included), as shell
// completion offers them: an option that takes a value is "valued".
struct CompletionWords {
    struct Options {
        QStringList flags;
        QStringList valued;
    };
    struct Command {
        QString name;
        Options options;
    };
    Options global;
    QList<Command> commands;
};
CompletionWords ParserWords();

// The help lines of the options in mask, "  --name VALUE   text" each.
QString CommandOptionsHelp(unsigned mask);

}  // namespace kj65::cli
