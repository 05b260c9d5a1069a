/*
 * Turns the argument list into an OptionsResult. The kOptions table feeds both the Qt parser and
 * the printed usage, so adding a row adds both. A usage error puts a message and the usage text in
 * error with exit code 2. --help and --version put text in output with exit code 0. With no exit
 * code set, the program goes on with the parsed options.
 */
#include "apps/program_options.h"

#include <QCommandLineParser>

namespace kj65 {

namespace {

constexpr int kUsageExit = 2;

struct OptionRow {
    QStringList names;
    const char* description = nullptr;
};

const OptionRow kOptions[] = {
    {{QStringLiteral("h"), QStringLiteral("help")}, "Shows this help and exits."},
    {{QStringLiteral("v"), QStringLiteral("version")}, "Shows the program version and exits."},
    {{QStringLiteral("virtual-module")},
     "Adds a virtual KJ6.5 module as one more MIDI port pair and one more USB serial device."},
};

QString NamesText(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out.append((n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n);
    return out.join(QStringLiteral(", "));
}

QString UsageText(const ProgramIdentity& id)
{
    QString text = QStringLiteral("Usage: %1 [options]\n%2\n\nOptions:\n").arg(id.name, id.summary);
    for (const OptionRow& row : kOptions)
        text += QStringLiteral("  %1  %2\n").arg(NamesText(row.names), -20).arg(QString::fromLatin1(row.description));
    return text;
}

}  // namespace

OptionsResult ParseProgramOptions(ProgramKind kind, const QStringList& args)
{
    const ProgramIdentity& id = Identity(kind);
    QCommandLineParser parser;
    for (const OptionRow& row : kOptions)
        parser.addOption(QCommandLineOption(row.names, QString::fromLatin1(row.description)));

    OptionsResult result;
    // The programs take no positional argument, so any such argument is a usage error. When there
    // is none, the failure came from parsing and the parser's own error text is used.
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        const QString why = parser.positionalArguments().isEmpty()
                                ? parser.errorText()
                                : QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
        result.error = QStringLiteral("%1: %2\n\n").arg(id.name, why) + UsageText(id);
        result.exitCode = kUsageExit;
    } else if (parser.isSet(QStringLiteral("help"))) {
        result.output = UsageText(id);
        result.exitCode = 0;
    } else if (parser.isSet(QStringLiteral("version"))) {
        result.output = QStringLiteral("%1 %2\n").arg(id.name, id.version);
        result.exitCode = 0;
    }
    // This is read on every path, but RunProgram stops at a set exit code, so it only matters when
    // none was set.
    result.options.virtualModule = parser.isSet(QStringLiteral("virtual-module"));
    return result;
}

}  // namespace kj65
