/*
 * Writes kj65's bash completion script as text. The script has the list of command names, then
 * three shell functions that map a command name to words, then the fixed function kBody that calls
 * them. All option names come from ParserWords, which reads them off the same CLI11 parser that
 * ParseCommandLine builds, so the script follows the parser. Each function's catch-all arm gives
 * the words for a missing or unknown command.
 */
#include "cli/cli_completion.h"

#include "cli/cli_command_runs.h"
#include "cli/cli_options.h"

namespace kj65::cli {

namespace {

// Bash itself: finds the command among the words typed so far (an option that takes a value
// skips the word after it), then offers options, the command's first-argument words or files.
const char* const kBody = R"BASH(
_kj65() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    local command= arguments=0 i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ " $(_kj65_valued "$command") " == *" $word "* ]]; then
            ((i++))
        elif [[ $word == -* ]]; then
            :
        elif [[ -z $command ]]; then
            command=$word
        else
            ((arguments++))
        fi
    done
    if [[ " $(_kj65_valued "$command") " == *" $prev "* && $prev == -* ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_kj65_options "$command")" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$_kj65_commands" -- "$cur"))
    elif ((arguments == 0)) && [[ -n $(_kj65_first "$command") ]]; then
        COMPREPLY=($(compgen -W "$(_kj65_first "$command")" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -o filenames -F _kj65 kj65
)BASH";

QString Words(const QStringList& words) { return words.join(QLatin1Char(' ')); }

// "name) echo 'words' ;;" for each row, inside a case over the function's argument.
QString CaseFunction(const QString& name, const QList<QPair<QString, QString>>& rows, const QString& otherwise)
{
    QString text = QStringLiteral("%1() {\n    case $1 in\n").arg(name);
    for (const auto& [key, words] : rows)
        text += QStringLiteral("        %1) echo '%2' ;;\n").arg(key, words);
    // For an empty otherwise, the catch-all arm echoes an empty string. kBody's -n test reads that
    // as no first-argument words, so it falls back to file names.
    return text + QStringLiteral("        *) echo '%1' ;;\n    esac\n}\n").arg(otherwise);
}

}  // namespace

QString BashCompletion()
{
    const CompletionWords words = ParserWords();
    const QStringList global = words.global.flags + words.global.valued;
    QStringList names;
    QList<QPair<QString, QString>> options, valued;
    for (const CompletionWords::Command& c : words.commands) {
        names << c.name;
        // A command's list holds the global options too, since the parser lets global options
        // follow the command.
        options.append({c.name, Words(global + c.options.flags + c.options.valued)});
        // Only options that take a value go here. kBody skips the word after any of them when it
        // counts arguments, and offers file names right after one.
        valued.append({c.name, Words(words.global.valued + c.options.valued)});
    }
    // Only upload and help get first-argument words. help's list is the command names, and that
    // list includes help itself, because ParserWords lists every subcommand.
    const QList<QPair<QString, QString>> first = {{QStringLiteral("upload"), Words(UploadKindNames())},
                                                  {QStringLiteral("help"), Words(names)}};
    return QStringLiteral("# bash completion for kj65, written from its command table at build time\n\n") +
           QStringLiteral("_kj65_commands='%1'\n").arg(Words(names)) +
           CaseFunction(QStringLiteral("_kj65_options"), options, Words(global)) +
           CaseFunction(QStringLiteral("_kj65_valued"), valued, Words(words.global.valued)) +
           CaseFunction(QStringLiteral("_kj65_first"), first, QString()) + QLatin1String(kBody);
}

}  // namespace kj65::cli
