#include "cli/cli_options.h"

namespace kj65::cli {

namespace {

// Options that take a value, and where the value goes.
struct ValueOption {
    QStringList names;
    QString GlobalOptions::*field;
};

const ValueOption kValueOptions[] = {
    {{QStringLiteral("--serial")}, &GlobalOptions::serialDevice},
    {{QStringLiteral("--midi")}, &GlobalOptions::midiName},
    {{QStringLiteral("--log")}, &GlobalOptions::logFile},
    {{QStringLiteral("-o"), QStringLiteral("--output")}, &GlobalOptions::outputFile},
};

struct FlagOption {
    QStringList names;
    bool GlobalOptions::*field;
};

const FlagOption kFlagOptions[] = {
    {{QStringLiteral("--virtual-module")}, &GlobalOptions::virtualModule},
    {{QStringLiteral("--debug")}, &GlobalOptions::debug},
    {{QStringLiteral("-h"), QStringLiteral("--help")}, &GlobalOptions::help},
    {{QStringLiteral("--version")}, &GlobalOptions::version},
};

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList& args)
{
    ParsedCommandLine parsed;
    QStringList positional;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString arg = args[i];
        QString inlineValue;
        bool hasInline = false;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            inlineValue = arg.mid(eq + 1);
            arg.truncate(eq);
            hasInline = true;
        }
        if (arg == QLatin1String("--")) {
            positional += args.mid(i + 1);
            break;
        }
        bool known = false;
        for (const ValueOption& o : kValueOptions) {
            if (!o.names.contains(arg))
                continue;
            known = true;
            if (hasInline) {
                parsed.options.*o.field = inlineValue;
            } else if (i + 1 < args.size()) {
                parsed.options.*o.field = args[++i];
            } else {
                parsed.error = QStringLiteral("option %1 needs a value").arg(arg);
                return parsed;
            }
        }
        for (const FlagOption& o : kFlagOptions) {
            if (o.names.contains(arg) && !hasInline) {
                known = true;
                parsed.options.*o.field = true;
            }
        }
        if (known)
            continue;
        // A lone "-" or a negative number is an argument, not an option.
        bool isNumber = false;
        arg.toInt(&isNumber);
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && !isNumber) {
            parsed.error = QStringLiteral("unknown option %1").arg(args[i]);
            return parsed;
        }
        positional << args[i];
    }
    if (!positional.isEmpty()) {
        parsed.command = positional.takeFirst();
        parsed.arguments = positional;
    }
    if (!parsed.options.serialDevice.isEmpty() && !parsed.options.midiName.isEmpty())
        parsed.error = QStringLiteral("--serial and --midi exclude each other");
    return parsed;
}

}  // namespace kj65::cli
