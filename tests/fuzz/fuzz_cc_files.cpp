// CC set files: any file as CSV (the row list and saved sets) and as DAT (the set image).
#include "ccsets/cc_files.h"
#include "ccsets/cc_image.h"
#include "ccsets/cc_table.h"
#include "fuzz_support.h"

using namespace kj65;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    CcTable table;
    LoadCcCsv(fuzz::ScratchFile(bytes, QStringLiteral("input.csv")), table);
    for (int row = 0; row < table.RowCount(); ++row)
        table.IsHeaderRow(row);
    CcSetImage image;
    if (LoadCcDat(fuzz::ScratchFile(bytes, QStringLiteral("input.dat")), image))
        fuzz::Check(image.ToBytes().size() == CcSetImage::kSize, "the image keeps its size");
    return 0;
}
