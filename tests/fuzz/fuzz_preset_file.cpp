// Preset block files (whole 4096-byte blocks, a record and filler each): any file into a preset
// list; what was read must fit the list.
#include "fuzz_support.h"
#include "presets/preset_file.h"
#include "presets/preset_list.h"

using namespace kj65;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PresetList list(QStringLiteral("File"));
    LoadListFile(list, fuzz::ScratchFile(fuzz::Bytes(data, size)));
    fuzz::Check(list.RowCount() >= 1 && list.RowCount() <= PresetList::kMaxRows, "the list keeps 1..128 rows");
    for (int row = 0; row < list.RowCount(); ++row) {
        list.Name(row);
        fuzz::Check(list.Record(row).size() == preset::kRecordSize, "every record keeps its size");
    }
    return 0;
}
