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

// The inside of a field that is always quoted.
QString Quoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

}  // namespace

QStringList CcCsvLines(const CcTable& table)
{
    QStringList lines;
    lines.append(QString::fromLatin1(kTitlePrefix) + Quoted(table.setName));
    for (int row = 1; row < table.RowCount(); ++row) {
        auto cell = [&](int col) { return QuoteCsvCell(table.Cell(col, row)); };
        lines.append(QStringList{cell(cc_col::Number), Quoted(table.Cell(cc_col::Description, row)),
                                 cell(cc_col::Channel), cell(cc_col::Controller), cell(cc_col::Lowest),
                                 cell(cc_col::Highest), Quoted(table.Cell(cc_col::Mode, row))}
                         .join(QLatin1Char(',')));
    }
    return lines;
}

std::optional<CcTable> ParseCcCsv(const QStringList& lines, QString* why)
{
    CcTable table;
    bool functions = false;
    for (qsizetype r = 0; r < lines.size(); ++r) {
        const QStringList fields = SplitCsvLine(lines[r]);
        if (r == 0) {
            table.SetTitleRow(fields);
            table.setName = fields.isEmpty() ? QString() : fields.last();
            continue;
        }
        table.AppendRow(fields);
        const int number = fields.isEmpty() ? 0 : CcCellInt(fields[0], 0);
        functions = functions || (number >= kCcFirstFunction && number <= kCcLastFunction);
    }
    if (!functions) {
        if (why)
            *why = QStringLiteral("no row for a function 1000..1699: not a CC set table");
        return std::nullopt;
    }
    return table;
}

bool LoadCcCsv(const QString& path, CcTable& table, QString* why)
{
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines) {
        if (why)
            *why = QStringLiteral("cannot be read");
        return false;
    }
    std::optional<CcTable> parsed = ParseCcCsv(*lines, why);
    if (!parsed)
        return false;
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
        if (why)
            *why = file.errorString();
        return false;
    }
    const QByteArray data = file.read(CcSetImage::kSize);
    if (file.error() != QFileDevice::NoError) {
        if (why)
            *why = file.errorString();
        return false;
    }
    ResetCcImage(image);
    image.Place(data);
    return true;
}

bool SaveCcDat(const QString& path, const CcSetImage& image, QString* why)
{
    QSaveFile file(path);
    const QByteArray bytes = image.ToBytes();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

t_cc_file_kind CcFileKind(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return t_cc_file_kind::csv;
    if (suffix == QLatin1String("dat"))
        return t_cc_file_kind::dat;
    return t_cc_file_kind::other;
}

}  // namespace kj65
