// A CC set CSV read, written as lines and read again holds the same cells and set name, each as
// the file's 8-bit code page holds it (CcCsvLostCells names the others). The title row is not
// compared: it is always written with the standard column titles.
#include "ccsets/cc_files.h"
#include "ccsets/cc_table.h"
#include "common/text_file.h"
#include "fuzz_support.h"

using namespace kj65;

namespace {

constexpr int kColumns = 7;

QString Cells(const CcTable& table)
{
    QStringList lines{QStringLiteral("set name: ") + CodePageText(table.setName)};
    for (int row = 1; row < table.RowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < kColumns; ++col)
            cells << CodePageText(table.Cell(col, row));
        lines << cells.join(QLatin1String(" | "));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<CcTable> first = ParseCcCsv(SplitTextLines(fuzz::Bytes(data, size)));
    if (!first)
        return 0;
    QString why;
    const std::optional<CcTable> second = ParseCcCsv(CcCsvLines(*first), &why);
    fuzz::Check(second.has_value(), "the lines of a table read as a table", why);
    const QString a = Cells(*first);
    const QString b = Cells(*second);
    fuzz::Check(a == b, "read, write, read gives the same cells as the code page holds them",
                QStringLiteral("first:\n%1\nsecond:\n%2").arg(a, b));
    fuzz::Check(CcCsvLostCells(*second).isEmpty(), "what was written holds nothing the code page lacks",
                CcCsvLostCells(*second).join(QLatin1Char('\n')));
    return 0;
}
