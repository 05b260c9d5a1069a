// The description table loader ("KJ65_EditArrDesc.kj6" and the lists read the same way) on any
// file, then everything that reads the loaded table: records, the row map, the saved lines.
#include "editor/description_table.h"
#include "fuzz_support.h"

using namespace kj65;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DescriptionTable table;
    if (!LoadDescriptionTable(fuzz::ScratchFile(fuzz::Bytes(data, size)), table))
        return 0;
    for (const int n : {0, 1, 999, 1000, 1268, 9999, 10000, -1})
        RowOfParam(table, n);
    DescriptionTableLines(table);
    for (int row = 0; row < table.RowCount(); ++row) {
        table.IsHeaderRow(row);
        table.SetRowValue(row, 255);
    }
    return 0;
}
