/*
 * Parses kj65's command line with CLI11 into a ParsedCommandLine, and supplies option help and
 * completion words. ParseCommandLine splits the words at "--" and refuses a value glued to a flag.
 * It then builds the parser with BuildParser (global options, then one subcommand per
 * command-table row with the options that row's mask selects), parses, turns leftover words into
 * an error and copies the parsed strings into GlobalOptions. ParserWords builds the same parser
 * again only to read its option names. Help text comes from kCommandOptions while the parser's
 * options come from AddCommandOptions, so an option added to one needs a matching entry in the
 * other.
 */
#include "cli/cli_options.h"

#include "cli/cli_commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace kj65::cli {

namespace {

// The options of single commands; the command table's masks pick from these.
struct OptionSpec {
    // One CommandOption bit. Several specs may share a bit: --yes, --no and --answer all belong to
    // kOptAnswer, and each prints its own help line.
    unsigned bit;
    const char* names;  // CLI11 form: "-o,--output"
    const char* value;  // empty for a flag
    const char* help;
};

const OptionSpec kCommandOptions[] = {
    {kOptOutput, "-o,--output", "FILE", "the file to write"},
    {kOptActivate, "--activate", "", "activate new firmware or EEPROM content after the upload"},
    {kOptShadow, "--shadow", "", "go through the shadow data flash (\"Use Shadow DF\"); refused without shadow memory"},
    {kOptShadow, "--no-shadow", "", "write FPGA image and scan driver directly (default: shadow when the module has it)"},
    {kOptUpdates, "--updates", "DIR", "the update files' folder (default: the program's updates folder)"},
    {kOptAnswer, "--yes", "", "answer every question with yes"},
    {kOptAnswer, "--no", "", "answer every question with no"},
    {kOptAnswer, "--answer", "KEY=yes|no", "answer one question (load-presets, init-presets); repeatable"},
    {kOptTool, "--tool", "PATH", "the DSP maker's update tool (default: the saved one, else beside kj65)"},
    {kOptTable, "--table", "DESC.kj6", "the description table (default: the shipped one)"},
    {kOptGroup, "--group", "N", "only the group that holds parameter N"},
    {kOptRows, "--rows", "FILE.csv", "the CC function rows (default: the shipped KJ65_CustomCCfunction.csv)"},
    {kOptCcSend, "--store", "N", "store the set as CC set N (9 or 10; 0..8 only with --force)"},
    {kOptCcSend, "--try-out", "", "put the set in use without storing it"},
    {kOptForce, "--force", "", "overwrite a fixed CC set (0..8); go on when rows of a CC set are dropped or changed"},
    {kOptLast, "--last", "N", "the last preset to save, 1..99 (default 99)"},
};

// Flags: a value after "=" is refused, as CLI11 would read "--debug=no" as a value.
const char* const kFlags[] = {"--virtual-module", "--debug", "--help", "--version", "--activate", "--shadow", "--no-shadow",
                              "--yes", "--no", "--try-out", "--force"};

// What CLI11 fills in, turned into GlobalOptions after the parse.
struct Raw {
    // The valued options stay strings. --group, --store and --last are copied to GlobalOptions
    // without being checked as numbers here.
    std::string serial, midi, log, output, updates, tool, table, group, rows, store, last;
    bool virtualModule = false, debug = false, help = false, version = false;
    bool activate = false, shadow = false, noShadow = false, yes = false, no = false, tryOut = false, force = false;
    // One list shared by every subcommand and by help. This works because the parser accepts at
    // most one subcommand.
    std::vector<std::string> arguments;
    std::vector<std::string> answers;
};

// Adds to one subcommand only the options whose bits are set in mask, all writing into the shared
// Raw.
void AddCommandOptions(CLI::App& sub, unsigned mask, Raw& raw)
{
    CLI::Option* yes = nullptr;
    CLI::Option* no = nullptr;
    if (mask & kOptOutput)
        sub.add_option("-o,--output", raw.output);
    if (mask & kOptActivate)
        sub.add_flag("--activate", raw.activate)->disable_flag_override();
    if (mask & kOptShadow) {
        CLI::Option* shadow = sub.add_flag("--shadow", raw.shadow)->disable_flag_override();
        // excludes makes CLI11 throw when both flags appear. ParseCommandLine catches that and
        // returns it as the parse error. The pairs --yes/--no and --store/--try-out below work the
        // same way.
        sub.add_flag("--no-shadow", raw.noShadow)->disable_flag_override()->excludes(shadow);
    }
    if (mask & kOptUpdates)
        sub.add_option("--updates", raw.updates);
    if (mask & kOptAnswer) {
        yes = sub.add_flag("--yes", raw.yes)->disable_flag_override();
        no = sub.add_flag("--no", raw.no)->disable_flag_override();
        yes->excludes(no);
        // One KEY=VALUE per occurrence, so that the script's name after it stays an argument.
        sub.add_option("--answer", raw.answers)->allow_extra_args(false);
    }
    if (mask & kOptTool)
        sub.add_option("--tool", raw.tool);
    if (mask & kOptTable)
        sub.add_option("--table", raw.table);
    if (mask & kOptGroup)
        sub.add_option("--group", raw.group);
    if (mask & kOptRows)
        sub.add_option("--rows", raw.rows);
    if (mask & kOptCcSend) {
        CLI::Option* store = sub.add_option("--store", raw.store);
        CLI::Option* tryOut = sub.add_flag("--try-out", raw.tryOut)->disable_flag_override();
        store->excludes(tryOut);
    }
    if (mask & kOptForce)
        sub.add_flag("--force", raw.force)->disable_flag_override();
    if (mask & kOptLast)
        sub.add_option("--last", raw.last);
}

// The parser of the whole command line: global options, then one subcommand per table row.
void BuildParser(CLI::App& app, Raw& raw)
{
    // Called with no arguments, set_help_flag removes CLI11's own help option. -h and --help come
    // back below as a plain flag that only sets raw.help.
    app.set_help_flag();  // kj65 writes its own help
    app.allow_extras();   // unknown options and commands are named below
    app.fallthrough();    // global options may follow the command
    CLI::Option* serial = app.add_option("--serial", raw.serial);
    CLI::Option* midi = app.add_option("--midi", raw.midi);
    // Giving both --serial and --midi makes parse throw, and the error is returned by
    // ParseCommandLine.
    serial->excludes(midi);
    app.add_option("--log", raw.log);
    app.add_flag("--virtual-module", raw.virtualModule)->disable_flag_override();
    app.add_flag("--debug", raw.debug)->disable_flag_override();
    app.add_flag("-h,--help", raw.help)->disable_flag_override();
    app.add_flag("--version", raw.version)->disable_flag_override();

    for (const Command& c : Commands()) {
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        sub->allow_extras(false);
        sub->add_option("arguments", raw.arguments);  // counted by the caller against the table
        AddCommandOptions(*sub, c.options, raw);
    }
    CLI::App* help = app.add_subcommand("help", "the tool's or a command's help");
    help->allow_extras(false);
    help->add_option("arguments", raw.arguments);
    // Zero or one subcommand, so a line with only global options parses without a command.
    app.require_subcommand(0, 1);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// True only when the whole text is an integer: "-5" is a number, while "-x" and "-" are not.
bool IsNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList& args)
{
    ParsedCommandLine parsed;
    // Everything after "--" is an argument of the command.
    std::vector<std::string> head;
    QStringList tail;
    bool afterMark = false;
    // Starts at 1 to skip the program name. Only the first "--" switches modes, so a later "--"
    // lands in the tail as an argument.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (afterMark)
            tail << args[i];
        else if (args[i] == QLatin1String("--"))
            afterMark = true;
        else
            head.push_back(args[i].toStdString());
    }
    // Checks only head words of the form --name=value, before CLI11 sees them, against the flags
    // of every command at once. "--debug=no" gives "option --debug takes no value", while "-h=x"
    // is not caught here.
    for (const std::string& arg : head) {
        const auto eq = arg.find('=');
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos)
            continue;
        const std::string name = arg.substr(0, eq);
        if (std::find(std::begin(kFlags), std::end(kFlags), name) != std::end(kFlags)) {
            parsed.error = QStringLiteral("option %1 takes no value").arg(Q(name));
            return parsed;
        }
    }

    Raw raw;
    CLI::App app("kj65");
    BuildParser(app, raw);

    // The first subcommand CLI11 matched, or empty. It is taken even after a parse error, so the
    // error carries any command already recognised.
    auto chosen = [&app]() -> QString {
        const std::vector<CLI::App*> subs = app.get_subcommands();
        return subs.empty() ? QString() : Q(subs.front()->get_name());
    };
    // CLI11's vector overload of parse reads arguments from the back of the vector, so the words
    // are passed in reverse.
    std::vector<std::string> reversed(head.rbegin(), head.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        parsed.command = chosen();
        parsed.error = Q(e.what());
        return parsed;
    }
    parsed.command = chosen();
    // allow_extras puts unmatched words here instead of throwing, and only the first is named. A
    // leading dash makes it an unknown option unless the word is just "-" or a number such as
    // "-3". Those, like any other word, become an unknown command when no command matched, and an
    // unexpected argument otherwise.
    const std::vector<std::string> extra = app.remaining();
    if (!extra.empty()) {
        const QString first = Q(extra.front());
        if (first.startsWith(QLatin1Char('-')) && first.size() > 1 && !IsNumber(first))
            parsed.error = QStringLiteral("unknown option %1").arg(first);
        else if (parsed.command.isEmpty())
            parsed.error = QStringLiteral("unknown command %1").arg(first);
        else
            parsed.error = QStringLiteral("unexpected argument %1").arg(first);
        return parsed;
    }
    for (const std::string& a : raw.arguments)
        parsed.arguments << Q(a);
    // With no command before "--", the first word after it names the command: "kj65 -- upload a"
    // gives command upload with argument a. help is accepted here though it has no table row.
    if (parsed.command.isEmpty() && !tail.isEmpty()) {
        const QString name = tail.takeFirst();
        if (!FindCommand(name) && name != QLatin1String("help")) {
            parsed.error = QStringLiteral("unknown command %1").arg(name);
            return parsed;
        }
        parsed.command = name;
    }
    // Words after "--" always come after the parsed arguments, even when they start with a dash.
    parsed.arguments += tail;

    GlobalOptions& o = parsed.options;
    o.serialDevice = Q(raw.serial);
    o.midiName = Q(raw.midi);
    o.virtualModule = raw.virtualModule;
    o.debug = raw.debug;
    o.logFile = Q(raw.log);
    o.help = raw.help;
    o.version = raw.version;
    o.outputFile = Q(raw.output);
    o.activate = raw.activate;
    // Neither flag means automatic. Both cannot be set, because the parser made them exclusive.
    // The same holds for --yes and --no below.
    o.shadow = raw.shadow ? ShadowChoice::on : raw.noShadow ? ShadowChoice::off : ShadowChoice::automatic;
    o.updatesFolder = Q(raw.updates);
    o.answer = raw.yes ? Answer::yes : raw.no ? Answer::no : Answer::none;
    for (const std::string& a : raw.answers)
        o.answers << Q(a);
    o.toolPath = Q(raw.tool);
    o.tablePath = Q(raw.table);
    o.group = Q(raw.group);
    o.rowsFile = Q(raw.rows);
    o.storeSet = Q(raw.store);
    o.tryOut = raw.tryOut;
    o.force = raw.force;
    o.lastPreset = Q(raw.last);
    return parsed;
}

// Gives one line per spec whose bit is in mask, in table order. Names get a space after each comma
// and then the value word, and are left-aligned in 20 columns. For example, "-o,--output" with
// FILE becomes "-o, --output FILE" (17 characters), then three spaces of padding, the separating
// space and the help. Longer names are not cut and are followed by one space only.
QString CommandOptionsHelp(unsigned mask)
{
    QString text;
    for (const OptionSpec& spec : kCommandOptions) {
        if (!(mask & spec.bit))
            continue;
        QString names = QString::fromLatin1(spec.names).replace(QLatin1Char(','), QStringLiteral(", "));
        if (*spec.value)
            names += QLatin1Char(' ') + QLatin1String(spec.value);
        text += QStringLiteral("  %1 %2\n").arg(names, -20).arg(QLatin1String(spec.help));
    }
    return text;
}

// Builds a parser that is never run, only to read its option names. raw serves just as the binding
// target.
CompletionWords ParserWords()
{
    Raw raw;
    CLI::App app("kj65");
    BuildParser(app, raw);
    auto named = [](const CLI::App& from, CompletionWords::Options& into) {
        for (const CLI::Option* option : from.get_options()) {
            // Flags expect no items, so a minimum above zero marks an option that takes a value,
            // such as --log or --answer.
            const bool takesValue = option->get_items_expected_min() > 0;
            // CLI11 keeps names without their dashes, so the dashes are added back. The positional
            // "arguments" has neither kind of name and adds nothing.
            for (const std::string& s : option->get_snames())
                (takesValue ? into.valued : into.flags) << Q("-" + s);
            for (const std::string& l : option->get_lnames())
                (takesValue ? into.valued : into.flags) << Q("--" + l);
        }
    };
    CompletionWords words;
    named(app, words.global);
    // The always-true filter returns every subcommand, help included. Without a filter,
    // get_subcommands returns only those matched by a parse, which is what chosen() relies on.
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        CompletionWords::Command command;
        command.name = Q(sub->get_name());
        named(*sub, command.options);
        words.commands.append(command);
    }
    return words;
}

}  // namespace kj65::cli
