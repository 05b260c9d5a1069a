#include "update/upload_record.h"

namespace kj65 {

void ClearUploadRecord(t_UploadRecord& record)
{
    t_UploadRecord cleared;
    cleared.ScriptRunning = record.ScriptRunning;
    cleared.FirmwareChecksum = record.FirmwareChecksum;
    cleared.EepromChecksum = record.EepromChecksum;
    cleared.LastChecksum = record.LastChecksum;
    record = cleared;
}

}  // namespace kj65
