#pragma once
// The CC set files: CSV text (the row list of the functions and every saved set) and DAT, the
// 3072 bytes of the set image.
//
// CSV: line 1 is the title row followed by the set name; every further line is one table row,
// number,"description",channel,controller,lowest,highest,"mode". Text in the 8-bit code page
// with CR LF; a double quote inside a quoted field is written twice.

#include "ccsets/cc_image.h"
#include "ccsets/cc_table.h"

#include <QStringList>

#include <optional>

namespace kj65 {

// The lines of a CSV file for the table, line 1 first, each cell as the 8-bit code page holds it.
QStringList CcCsvLines(const CcTable& table);
// Each cell (and the set name) that a CSV file cannot hold as it stands, because the code page
// lacks one of its characters, as 'Line 3, column 2: "Ωmega" saved as "?mega"'.
QStringList CcCsvLostCells(const CcTable& table);
// The table the lines describe, or nothing (with why) when they hold no function row or a
// control character (a tab is a blank).
std::optional<CcTable> ParseCcCsv(const QStringList& lines, QString* why = nullptr);

// The table is replaced only when the whole file was read and holds a CC table; a file of more
// than 1 MiB is none.
bool LoadCcCsv(const QString& path, CcTable& table, QString* why = nullptr);
bool SaveCcCsv(const QString& path, const CcTable& table, QString* why = nullptr);

// The image becomes the file's 3072 bytes. A file of any other length, or one that cannot be
// read, is refused and leaves the image alone.
bool LoadCcDat(const QString& path, CcSetImage& image, QString* why = nullptr);
bool SaveCcDat(const QString& path, const CcSetImage& image, QString* why = nullptr);

// Whether a path names a CSV or a DAT file, by its extension.
enum class t_cc_file_kind { csv, dat, other };
t_cc_file_kind CcFileKind(const QString& path);

}  // namespace kj65
