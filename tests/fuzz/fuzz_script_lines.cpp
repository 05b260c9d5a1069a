// The line parsers of the script files, without a module: value lines of voice scripts and INI
// files, the condition of an updater script command, the leading number the script runner reads
// from a command line.
#include "common/text_file.h"
#include "editor/ini_values.h"
#include "fuzz_support.h"
#include "link/reply_parse.h"
#include "update/script_interpreter.h"

using namespace kj65;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const QString& line : SplitTextLines(fuzz::Bytes(data, size))) {
        ParseIniLine(line);
        ReplyInt(line);
        const QString command = line.mid(1).toUpper();
        const t_found_condition c = FindCondition(command);
        fuzz::Check(c.kind == t_condition::none ? c.position == 0 : c.position >= 1 && c.position <= command.size(),
                    "a condition's operator lies in the command", command);
    }
    return 0;
}
