// INI value files: every line of any file through the value-line parser, whose result must lie
// in the ranges it promises.
#include "common/text_file.h"
#include "editor/ini_values.h"
#include "fuzz_support.h"

using namespace kj65;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& line : SplitTextLines(fuzz::Bytes(data, size))) {
        const std::optional<t_ini_line> parsed = ParseIniLine(line);
        if (parsed)
            fuzz::Check(parsed->number >= 1 && parsed->number <= 9999 && parsed->value >= 0,
                        "a value line has a number of 1..9999 and a value of 0 or more", line);
    }
    return 0;
}
