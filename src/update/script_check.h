#pragma once
// The check a script or INI value file passes before any line of it goes to the module. The
// script runner sends every line that is not a comment or a script command unchanged, so a
// file of random bytes, a letter or escape sequences would otherwise reach the module's parser
// line by line. A file passes when it is small enough, holds no control character but the tab,
// and every line is a statement the runner knows: an empty line, a comment ("/..."), a script
// command (".BOARDINFO", ".UPDATE FIRMWARE IF > 5.64") or a command line of the module
// ("<n>?", "<n>=<v>", "WEN=1" and the other named commands) with its numbers in range.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kj65 {

// The largest script taken: a voice backup is some 10 KB, an INI file of the whole table 30 KB.
inline constexpr qint64 kMaxScriptBytes = qint64(1024) * 1024;

// Why a script is refused.
struct t_script_problem {
    int line = 0;  // 1-based; 0 when the file as a whole is refused
    QString text;  // that line, control characters shown as "\x1b", cut when long
    QString why;
};

// Checks the contents of a script file: UTF-8 or UTF-16 with a byte-order mark, else the 8-bit
// code page, lines ended by CR LF, LF or CR, as the runner reads them. Nothing when it passes.
std::optional<t_script_problem> CheckScript(const QByteArray& bytes);

// The message that refuses the script file at path, naming its first offending line; empty
// when the file may run or is not there (the runner reports a missing script itself).
QString ScriptRefusal(const QString& path);
// The first refusal among the scripts of one update; empty when all may run.
QString ScriptRefusal(const QStringList& paths);

}  // namespace kj65
