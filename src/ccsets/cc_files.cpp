/*
 * Reads and writes CC tables as CSV text and CC set images as raw DAT files, giving the reason for
 * any refusal through an optional why string. Loading a CSV checks the size, then reads the lines,
 * then lets ParseCcCsv reject control characters and tables without a function row; only a table
 * that passes replaces the caller's. CcCsvLines builds the CSV output. CcCsvLostCells separately
 * lists the cells the code page would change, so a caller can write first and report the losses
 * afterwards. DAT files are taken only at exactly the image size and are written through
 * QSaveFile.
 */
#include "ccsets/cc_files.h"

#include "common/csv_line.h"
#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kj65 {

namespace {

// Line 1 before the set name.
constexpr char kTitlePrefix[] = "Param,\"KJ6.5 Function\",Channel,CC,min.,max.,\"Value Mode\",";

// A table of 700 functions is some 40 KB; anything far larger is not one.
constexpr qint64 kMaxCsvBytes = qint64{1024} * 1024;

// The first control character of a line (a tab is a blank), as "\x1b"; empty when there is none.
QString ControlCharacter(const QString& line)
{
    // Tabs pass because they count as blanks; the loop stops at the first other control character.
    for (const QChar c : line) {
        if (c != QLatin1Char('\t') && IsControlCharacter(c))
            return EscapedCharacter(c);
    }
    return {};
}

// The why pointer is optional in every public function here, so each report goes through this null
// check.
void SetWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

// A field that is always quoted, as the file holds it (QuoteCsvCell does the same for the others).
QString Quoted(const QString& text)
{
    // The text goes through the code page first, so a character it lacks is stored already
    // replaced; then each quote is doubled, so a"b becomes "a""b".
    QString inner = CodePageText(text);
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace

QStringList CcCsvLines(const CcTable& table)
{
    QStringList lines;
    lines.append(QString::fromLatin1(kTitlePrefix) + Quoted(table.setName));
    // Row 0 is the title row, written above, so table rows start at 1. Description and mode are
    // always quoted; the other columns are quoted only as QuoteCsvCell decides.
    for (int row = 1; row < table.RowCount(); ++row) {
        auto cell = [&](int col) { return QuoteCsvCell(table.Cell(col, row)); };
        lines.append(QStringList{cell(cc_col::Number), Quoted(table.Cell(cc_col::Description, row)),
                                 cell(cc_col::Channel), cell(cc_col::Controller), cell(cc_col::Lowest),
                                 cell(cc_col::Highest), Quoted(table.Cell(cc_col::Mode, row))}
                         .join(QLatin1Char(',')));
    }
    return lines;
}

QStringList CcCsvLostCells(const CcTable& table)
{
    QStringList lost;
    auto check = [&lost](const QString& where, const QString& cell) {
        // A cell counts as lost when its round trip through the code page changes it; both forms
        // are logged through PrintableText.
        const QString saved = CodePageText(cell);
        if (saved != cell)
            lost << QStringLiteral("%1: \"%2\" saved as \"%3\"").arg(where, PrintableText(cell), PrintableText(saved));
    };
    check(QStringLiteral("Set name"), table.setName);
    for (int row = 1; row < table.RowCount(); ++row)
        for (int col = 0; col < cc_col::Count; ++col)
            check(QStringLiteral("Line %1, column %2").arg(row + 1).arg(col + 1), table.Cell(col, row));
    return lost;
}

std::optional<CcTable> ParseCcCsv(const QStringList& lines, QString* why)
{
    CcTable table;
    bool functions = false;
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QString control = ControlCharacter(lines[r]);
        if (!control.isEmpty()) {
            SetWhy(why,
                   QStringLiteral("line %1 holds the control character %2: not a CC set table").arg(r + 1).arg(control));
            return std::nullopt;
        }
        const QStringList fields = SplitCsvLine(lines[r]);
        if (r == 0) {
            table.SetTitleRow(fields);
            table.setName = fields.isEmpty() ? QString() : fields.last();
            continue;
        }
        table.AppendRow(fields);
        // Every row is appended, headers included, but only a first field that reads as a number
        // in the function range satisfies the check below.
        const int number = fields.isEmpty() ? 0 : CcCellInt(fields[0], 0);
        functions = functions || (number >= kCcFirstFunction && number <= kCcLastFunction);
    }
    if (!functions) {
        SetWhy(why, QStringLiteral("no row for a function 1000..1699: not a CC set table"));
        return std::nullopt;
    }
    return table;
}

bool LoadCcCsv(const QString& path, CcTable& table, QString* why)
{
    // The size is checked before anything is read, so an oversized file is never loaded; a missing
    // file reports size 0 and is left to ReadTextLines.
    const qint64 size = QFileInfo(path).size();
    if (size > kMaxCsvBytes) {
        SetWhy(why, QStringLiteral("is %1 bytes: too large for a CC set table").arg(size));
        return false;
    }
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines) {
        SetWhy(why, QStringLiteral("cannot be read"));
        return false;
    }
    std::optional<CcTable> parsed = ParseCcCsv(*lines, why);
    if (!parsed)
        return false;
    // The caller's table is touched only here, after parsing succeeded, so every earlier failure
    // leaves it as it was.
    table = std::move(*parsed);
    return true;
}

bool SaveCcCsv(const QString& path, const CcTable& table, QString* why)
{
    return WriteTextLines(path, CcCsvLines(table), why);
}

bool LoadCcDat(const QString& path, CcSetImage& image, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetWhy(why, file.errorString());
        return false;
    }
    // A set is whole or not at all: a cut or padded file would store a set nobody made.
    if (file.size() != CcSetImage::kSize) {
        SetWhy(why,
               QStringLiteral("is %1 bytes: a CC set file is exactly %2 bytes").arg(file.size()).arg(CcSetImage::kSize));
        return false;
    }
    // Even with the right size, the read can come back short; a short read with no device error
    // gets its own message.
    const QByteArray data = file.read(CcSetImage::kSize);
    if (data.size() != CcSetImage::kSize) {
        SetWhy(why, file.error() != QFileDevice::NoError ? file.errorString()
                                                         : QStringLiteral("was cut short while it was read"));
        return false;
    }
    // With exactly kSize bytes, Place replaces the whole image.
    image.Place(data);
    return true;
}

bool SaveCcDat(const QString& path, const CcSetImage& image, QString* why)
{
    QSaveFile file(path);
    const QByteArray bytes = image.ToBytes();
    // The chain stops at the first failing step; an uncommitted QSaveFile discards its temporary
    // file, so a failed save leaves an existing file untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    SetWhy(why, file.errorString());
    return false;
}

t_cc_file_kind CcFileKind(const QString& path)
{
    // The comparison ignores case, so "SET.CSV" counts as CSV; no extension, or any other one,
    // gives other.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return t_cc_file_kind::csv;
    if (suffix == QLatin1String("dat"))
        return t_cc_file_kind::dat;
    return t_cc_file_kind::other;
}

}  // namespace kj65
