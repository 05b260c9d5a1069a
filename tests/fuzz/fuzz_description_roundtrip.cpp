// A description table loaded, saved and loaded again holds the same cells. Cells the 8-bit code
// page cannot hold (the file was UTF-8 or UTF-16) are left out: they are written as "?".
#include "common/text_file.h"
#include "editor/description_table.h"
#include "fuzz_support.h"

using namespace kj65;

namespace {

bool CodePageHolds(const DescriptionTable& table)
{
    for (const QStringList& row : table.cells.rows)
        for (const QString& cell : row)
            if (DecodeText(EncodeText(cell)) != cell)
                return false;
    return true;
}

QString Rows(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& row : rows)
        lines << row.join(QLatin1String(" | "));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DescriptionTable first;
    if (!LoadDescriptionTable(fuzz::ScratchFile(fuzz::Bytes(data, size)), first) || !CodePageHolds(first))
        return 0;
    const QString saved = fuzz::ScratchPath(QStringLiteral("saved.kj6"));
    QString error;
    fuzz::Check(SaveDescriptionTable(saved, first, &error), "a loaded table can be saved", error);
    DescriptionTable second;
    fuzz::Check(LoadDescriptionTable(saved, second, &error), "a saved table can be loaded", error);
    fuzz::Check(second.cells.rows == first.cells.rows, "load, save, load gives the same cells",
                QStringLiteral("first:\n%1\nsecond:\n%2").arg(Rows(first.cells.rows), Rows(second.cells.rows)));
    return 0;
}
