#pragma once
// What the module holds when an update stops part-way: the file that is half written, what was
// sent but not activated, and that the board is no longer finalized. The window's cancel
// question, its closing message and kj65 on Ctrl-C all say it in these words.

#include "update/upload_engine.h"
#include "update/upload_record.h"

#include <QStringList>

namespace kj65 {

class UpdateServices;

// One sentence per fact. unfinished: the transfer that stops (or stopped) before its last block,
// null when the work stops between two files.
QStringList ModuleHoldings(const t_UploadRecord& record, const t_transfer_report* unfinished);

// At a block or line boundary of the running work: asks the window's pending cancel question and
// tells whether to stop here (UpdateServices::StopHere). running: the transfer between two of
// whose blocks this is, null between two files or script lines.
bool CancelAtBoundary(UpdateServices& services, const t_transfer_report* running = nullptr);

}  // namespace kj65
