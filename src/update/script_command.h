#pragma once
// The parts of the script interpreter that its pre-flight shares: a script command taken apart
// and the table row of an update target.

#include "update/script_interpreter.h"
#include "update/upload_record.h"

namespace kj65 {

// One script command taken apart.
struct ScriptInterpreter::t_command {
    QString word;       // upper case, without blanks and condition
    t_condition kind = t_condition::none;
    int position = 0;
    QString rawValue;   // after the operator, as written (upper-cased)
    QString valueText;  // rawValue without surrounding blanks
    bool valueIsNumber = false;  // valueText reads as a finite decimal number
    double v = 0;
    int vMinor = 0;
};

// When a target uploads.
enum class t_rule {
    always,          // whatever the condition says
    newer_firmware,  // v > FirmwareVersion
    newer_eeprom,    // v > FirmwareVersion + 0.005
    other_fpga,      // the hexadecimal value differs from FPGAversion
    newer_scan,      // minor of v > ScanVersion
    newer_saved,     // v > SavedBoardInfo.FirmwareVersion + 0.0005
    // Without a condition always; with ">" or "<" as newer_saved: data files that come with a
    // firmware release, so that a second run of the same script finds them up to date.
    release_data,
};

enum class t_wait { none, uploading, always };

struct ScriptInterpreter::t_target {
    const char* part;
    const char* summary;   // the step's name in the update summary
    int minutes;
    t_wait wait;
    t_rule rule;
    const char* upToDate;  // nullptr: nothing is written when skipped
    const char* success;
    const char* failure;
    bool failureIsError;   // AddErrorMessage, else AddMessage
    bool failureStops;     // a failed upload fails the command
    bool t_UploadRecord::*flag;
    bool (ScriptInterpreter::*upload)();
    QList<t_planned_file> (ScriptInterpreter::*files)() const;
};

}  // namespace kj65
