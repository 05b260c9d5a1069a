/*
 * Checks script and INI value files line by line before anything is sent. ScriptRefusal refuses an
 * oversized file from its file info without reading it. Otherwise it reads at most one byte past
 * the limit and hands the bytes to CheckScript, which splits them into lines and tests each with
 * LineProblem. LineProblem dispatches on the first character: "." lines go to
 * ScriptCommandProblem, the rest to CommandLineProblem. The first reason found ends the check and
 * becomes the refusal, with a 1-based line number and a shortened printable copy of the line.
 */
#include "update/script_check.h"

#include "common/text_file.h"
#include "link/command_text.h"
#include "update/script_interpreter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kj65 {

namespace {

// The most characters of the offending line that PrintableText keeps for the message.
constexpr int kShownChars = 80;
// The highest parameter number accepted in "<n>?" and "<n>=<v>".
constexpr qint64 kMaxParam = 9999;

using Problem = std::optional<QString>;

bool HasControlCharacter(const QString& line)
{
    // The tab is the only control character allowed; any other, as IsControlCharacter judges it,
    // refuses the line.
    return std::any_of(line.begin(), line.end(),
                       [](QChar c) { return c != QLatin1Char('\t') && IsControlCharacter(c); });
}

// The version of a condition: hexadecimal for the FPGA image, else a decimal fraction.
Problem ConditionValueProblem(const QString& valueText, bool hexadecimal)
{
    if (hexadecimal) {
        bool ok = false;
        // For example, "1A3F" passes and "1G" fails.
        valueText.toUInt(&ok, 16);
        return ok ? Problem() : QStringLiteral("the FPGA version is not a hexadecimal number");
    }
    static const QRegularExpression decimal(QStringLiteral("^\\d+(\\.\\d+)?$"));
    bool ok = false;
    const double v = valueText.toDouble(&ok);
    if (!decimal.match(valueText).hasMatch() || !ok || !std::isfinite(v))
        return QStringLiteral("the condition's version is not a number");
    return {};
}

// A script command (the line without its full stop) as the runner dispatches it.
Problem ScriptCommandProblem(const QString& text)
{
    const QString upper = text.toUpper();
    const t_found_condition found = FindCondition(upper);
    // Any "IF" in the upper-cased text with no operator is refused, for example ".UPDATE FIRMWARE
    // IF 5.64".
    if (upper.contains(QLatin1String("IF")) && found.kind == t_condition::none)
        return QStringLiteral("a condition without =, > or <");
    QString word = upper;
    word.remove(QLatin1Char(' '));
    word.remove(QLatin1Char('\t'));
    if (found.kind != t_condition::none)
        word.truncate(word.indexOf(QLatin1String("IF")));

    const auto has = [&word](const char* part) { return word.contains(QLatin1String(part)); };
    // Every word except CONNECT is matched as a substring, so "REBOOTNOW" counts as REBOOT.
    const bool plain = word == QLatin1String("CONNECT") || has("REINIT") || has("REBOOT") || has("BOARDINFO") ||
                       has("FINALIZE") || has("ACTIVATE");
    if (!plain && !has("UPDATE"))
        return QStringLiteral("an unknown script command");
    bool fpga = false;
    if (!plain) {
        // The kinds of update file in the order the runner tries them.
        static const char* const kTargets[] = {"FIRMW", "EEPR", "FPGA", "WAVE", "COE", "TAPER",
                                               "SCAN", "PRESET", "DSP", "CUSTOMCC", "STANDARDCC"};
        // The first table entry contained in the word decides the kind, so a word that holds two
        // entries is judged as the earlier one.
        const auto target = std::find_if(std::begin(kTargets), std::end(kTargets), has);
        if (target == std::end(kTargets))
            return QStringLiteral("an update of an unknown kind");
        fpga = QLatin1String(*target) == QLatin1String("FPGA");
        if (fpga && found.kind == t_condition::none)
            return QStringLiteral("the FPGA update names no version (\"IF <> <hexadecimal version>\")");
    }
    if (found.kind == t_condition::none)
        return {};
    // The value is the text from the condition's position, trimmed, and it is read as hexadecimal
    // only for an FPGA update.
    return ConditionValueProblem(upper.mid(found.position).trimmed(), fpga);
}

// A decimal number within [low, high]; a problem naming what when it is not.
Problem NumberProblem(const QString& digits, qint64 low, qint64 high, const char* what)
{
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    if (!integer.match(digits).hasMatch())
        return QStringLiteral("the %1 is not a number").arg(QLatin1String(what));
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // The pattern accepts any digit run. A run too long for qint64 fails toLongLong and gets the
    // out-of-range message, for example "99999999999999999999".
    if (!ok || n < low || n > high)
        return QStringLiteral("the %1 is out of range (%2..%3)").arg(QLatin1String(what)).arg(low).arg(high);
    return {};
}

// A command line of the module: "<n>?", "<n>=<v>" or a named command.
Problem CommandLineProblem(const QString& line)
{
    constexpr qint64 kIntMin = std::numeric_limits<qint32>::min();
    constexpr qint64 kIntMax = std::numeric_limits<qint32>::max();
    // Parameters whose value is a text, and named commands that take one.
    static const QRegularExpression textSet(QStringLiteral("^(9800|USR)=(.*)$"));
    static const QRegularExpression query(QStringLiteral("^(-?\\d+)\\?$"));
    static const QRegularExpression set(QStringLiteral("^(-?\\d+)=(.*)$"));
    static const QRegularExpression named(QStringLiteral("^(WEN|RST|RLD|DFI|FIN|RCB|WFB|RCS|UPD\\d{1,2})=(.*)$"));

    // Text-valued 9800 and USR are tried first, so "9800=abc" is never judged by the numeric set
    // rule.
    if (const auto m = textSet.match(line); m.hasMatch()) {
        const QString text = m.captured(2);
        // A double quote is refused even when IsCommandText accepts the text.
        if (!IsCommandText(text) || text.contains(QLatin1Char('"')))
            return QStringLiteral("a text the module cannot take");
        return {};
    }
    if (const auto m = query.match(line); m.hasMatch())
        return NumberProblem(m.captured(1), 0, kMaxParam, "parameter number");
    if (const auto m = set.match(line); m.hasMatch()) {
        if (Problem p = NumberProblem(m.captured(1), 0, kMaxParam, "parameter number"))
            return p;
        return NumberProblem(m.captured(2), kIntMin, kIntMax, "value");
    }
    // The named commands include UPD followed by one or two digits, and their value must fit a
    // signed 32-bit integer.
    if (const auto m = named.match(line); m.hasMatch())
        return NumberProblem(m.captured(2), kIntMin, kIntMax, "value");
    return QStringLiteral("not a command line of the module");
}

// One line as the runner classifies it by its first character.
Problem LineProblem(const QString& line)
{
    if (HasControlCharacter(line))
        return QStringLiteral("a control character");
    // Lines of zero or one character pass because they are not sent, so a lone "5" passes. Comment
    // lines pass as well.
    if (line.size() <= 1 || line.front() == QLatin1Char('/'))
        return {};  // not sent
    if (line.front() == QLatin1Char('.'))
        return ScriptCommandProblem(line.mid(1));
    // Surrounding blanks are trimmed before matching, so a line of blanks only passes.
    const QString command = line.trimmed();
    if (command.isEmpty())
        return {};
    return CommandLineProblem(command);
}

std::optional<t_script_problem> SizeProblem(qint64 size)
{
    if (size <= kMaxScriptBytes)
        return {};
    return t_script_problem{0, {}, QStringLiteral("%1 bytes, more than a script holds (%2 at most)").arg(size).arg(kMaxScriptBytes)};
}

}  // namespace

std::optional<t_script_problem> CheckScript(const QByteArray& bytes)
{
    if (auto tooLarge = SizeProblem(bytes.size()))
        return tooLarge;
    const QStringList lines = SplitTextLines(bytes);
    if (lines.isEmpty())
        return t_script_problem{0, {}, QStringLiteral("the file is empty")};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (Problem why = LineProblem(lines[i]))
            return t_script_problem{int(i) + 1, PrintableText(lines[i], kShownChars), *why};
    }
    return {};
}

QString ScriptRefusal(const QString& path)
{
    const QFileInfo info(path);
    // A missing file gives no refusal; the runner reports it.
    if (!info.exists())
        return {};
    const QString head = QStringLiteral("ERROR: Script \"%1\" refused, nothing sent: ").arg(info.fileName());
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return head + QStringLiteral("it cannot be read (%1).").arg(file.errorString());
    // A file too large is refused without reading it.
    std::optional<t_script_problem> problem = SizeProblem(info.size());
    if (!problem)
        problem = CheckScript(file.read(kMaxScriptBytes + 1));
    if (!problem)
        return {};
    if (problem->line == 0)
        return head + problem->why + QLatin1Char('.');
    return head + QStringLiteral("line %1: %2: \"%3\"").arg(problem->line).arg(problem->why, problem->text);
}

QString ScriptRefusal(const QStringList& paths)
{
    // Paths are checked in order, and the first refusal ends the search.
    for (const QString& path : paths) {
        if (QString refusal = ScriptRefusal(path); !refusal.isEmpty())
            return refusal;
    }
    return {};
}

}  // namespace kj65
