#pragma once
// Pure parsers for the module's text replies.

#include <QString>

namespace kj65 {

// Leading number of a reply: text up to the first blank, else "=", else "?"; -1 when not a number.
int ReplyInt(const QString& reply);

// Leading decimal of a reply, "." as separator whatever the locale; -1 when not a number.
double ReplyFloat(const QString& reply);

// Text between "[" (plus skip characters) and "]"; without "]" the last character is dropped.
QString BracketText(const QString& reply, int skip);

// Delphi-style IntToHex(v, 2): two upper-case digits, all eight for a negative value.
QString HexByteText(int value);

}  // namespace kj65
