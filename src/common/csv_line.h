#pragma once
// The comma-separated line syntax of the module tools' text files (description file, code lists,
// drop-down list, CC set CSV files): fields are separated by commas and by characters 1..32
// outside double quotes; a quoted field keeps them and writes a double quote twice.

#include <QString>
#include <QStringList>

namespace kj65 {

// The fields of one line. A line of nothing but characters 1..32 has no fields; a comma that
// ends the line adds one empty field; a quoted field without its closing quote runs to the end.
// unclosedQuote, when given, says whether a quoted field ran to the end without its closing quote.
QStringList SplitCsvLine(const QString& line, bool* unclosedQuote = nullptr);

// True for a character that separates fields outside quotes (codes 1..32).
bool IsCsvBlank(QChar c);

// One cell as written back: quoted, with inner double quotes doubled, when it holds a blank, a
// comma, a double quote or a character 0..32, or begins like a byte-order mark, else as is. The
// decision is taken on the text as the 8-bit code page keeps it (CodePageText), which is also
// what the result holds. An empty cell stays empty: between two commas it is still one field.
// Whatever SplitCsvLine reads from the result is CodePageText(cell).
QString QuoteCsvCell(const QString& cell);

// The cells of a row, each written by QuoteCsvCell and followed by a comma, as the tools have
// always written their tables (so a row of n cells reads back as n + 1 fields, the last empty).
QString JoinCsvRow(const QStringList& cells);

}  // namespace kj65
