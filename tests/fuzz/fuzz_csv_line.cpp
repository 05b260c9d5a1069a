// The CSV line splitter on any text, and its promise: a row written by JoinCsvRow reads back as
// its cells (as the 8-bit code page keeps them) plus the empty field after the last comma.
#include "common/csv_line.h"
#include "common/text_file.h"
#include "fuzz_support.h"

using namespace kj65;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = DecodeText(fuzz::Bytes(data, size));
    const QStringList cells = SplitCsvLine(text);
    for (const QString& cell : cells)
        IsCsvBlank(cell.isEmpty() ? QChar() : cell.front());
    if (cells.isEmpty())
        return 0;
    QStringList kept;
    for (const QString& cell : cells)
        kept << CodePageText(cell);
    const QString row = JoinCsvRow(cells);
    const QStringList again = SplitCsvLine(row);
    fuzz::Check(again == kept + QStringList{QString()}, "JoinCsvRow then SplitCsvLine gives the cells and one empty field",
                QStringLiteral("cells: [%1]\nrow: %2\nread back: [%3]").arg(cells.join(QLatin1String("|")), row, again.join(QLatin1String("|"))));
    return 0;
}
