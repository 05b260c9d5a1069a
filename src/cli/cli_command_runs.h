#pragma once
// The run functions of the command table's rows that live outside cli_commands.cpp, and the
// argument helpers they share.

#include "cli/cli_session.h"

#include <QStringList>

#include <functional>

namespace kj65::cli {

bool ParseNumber(const QString& text, int& value);
// The message on standard error; the caller's usage line follows.
int UsageError(Session& s, const QString& message);
// Connects, reads, and writes the data buffer's first length bytes to the output file.
int ReadToFile(Session& s, const std::function<LinkResult(Link&)>& read, int length);

// Update commands (cli_update_commands.cpp).
int RunChecksum(Session& s, const QStringList& args);
int RunUpload(Session& s, const QStringList& args);
QStringList UploadKindNames();
int RunRunScript(Session& s, const QStringList& args);
int RunFinalize(Session& s, const QStringList& args);
int RunReboot(Session& s, const QStringList& args);
int RunDspUpdate(Session& s, const QStringList& args);

// Parameter-table commands (cli_table_commands.cpp).
int RunSaveIni(Session& s, const QStringList& args);
int RunTableCheck(Session& s, const QStringList& args);

// CC set commands (cli_cc_commands.cpp).
int RunReadCcSet(Session& s, const QStringList& args);
int RunCcConvert(Session& s, const QStringList& args);
int RunCcSend(Session& s, const QStringList& args);
extern const char* const kReadCcSetDetails;
extern const char* const kCcConvertDetails;
extern const char* const kCcSendDetails;

// Backups and preset files (cli_preset_commands.cpp).
int RunBackupVoices(Session& s, const QStringList& args);
int RunBackupPresets(Session& s, const QStringList& args);
int RunRestoreVoices(Session& s, const QStringList& args);
int RunRestorePresets(Session& s, const QStringList& args);
int RunPresetsList(Session& s, const QStringList& args);
int RunPresetsApply(Session& s, const QStringList& args);

}  // namespace kj65::cli
