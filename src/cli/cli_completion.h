#pragma once
// The bash completion script of kj65, written from the parser's own options and commands, so
// it offers exactly what kj65 takes.

#include <QString>

namespace kj65::cli {

QString BashCompletion();

}  // namespace kj65::cli
