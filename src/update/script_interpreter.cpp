/*
 * Runs an update script line by line: lines starting with "/" are comments, lines starting with
 * "." are script commands, and every other line goes to the module as a raw command. ParseCommand
 * splits a script command into a spaceless word and an optional IF condition, FindTarget picks the
 * matching row of a static target table, and Decide compares the condition's value with the board
 * information held by link_. RunUpdateTarget then calls the row's upload member through a member
 * pointer and records the outcome in services_.UploadRecord. Firmware and EEPROM uploads set
 * ActivationPending, which a later ".ACTIVATE" or ".FINALIZE" consumes. Firmware and FPGA uploads
 * set ReloadPending, which RunScript consumes with a restart at its end.
 */
#include "update/script_interpreter.h"
#include "update/script_command.h"

#include "common/text_file.h"
#include "link/event_wait.h"
#include "link/link.h"
#include "link/reply_parse.h"
#include "update/activation.h"
#include "update/module_holdings.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace kj65 {

namespace {

constexpr int kLongCommandFrom = 8000;  // command lines from this number on may take long
// Timeout in milliseconds for raw command lines whose number is at least kLongCommandFrom.
constexpr int kLongCommandMs = 5000;
// Timeout in milliseconds for every other raw command line.
constexpr int kCommandMs = 500;
// Pause in milliseconds after each script line that is not skipped.
constexpr int kLinePauseMs = 25;
// An EEPROM step uploads only when the condition's value exceeds the module's firmware version by
// more than this margin.
constexpr double kEepromMargin = 0.005;
// Margin that CC set and release data steps add to the saved firmware version before comparing.
constexpr double kCcSetMargin = 0.0005;

// Hundredths of the fraction, halves to the even neighbour.
int MinorOf(double value)
{
    // Only finite values are converted, so garbled NaN or infinite versions give 0 instead of
    // undefined behaviour.
    if (!std::isfinite(value))
        return 0;  // a number the module sent garbled; converting it would be undefined
    // The integer part is dropped before scaling, so 2.07 gives 7 and 3.0 gives 0.
    return int(std::nearbyint((value - std::trunc(value)) * 100.0));
}

}  // namespace

t_found_condition FindCondition(const QString& text)
{
    // A line without "IF" never has a condition, even when it contains "=".
    if (!text.contains(QLatin1String("IF")))
        return {};
    // The operators are tried in a fixed order rather than by where they appear, so "IF >= 2" is
    // read as an equal condition.
    for (auto [op, kind] : {std::pair{'=', t_condition::equal}, std::pair{'>', t_condition::greater},
                            std::pair{'<', t_condition::less}}) {
        const qsizetype at = text.indexOf(QLatin1Char(op));
        if (at >= 0)
            return {kind, int(at) + 1};
    }
    return {};
}

namespace {

using R = t_UploadRecord;
using S = ScriptInterpreter;

}  // namespace

ScriptInterpreter::t_command ScriptInterpreter::ParseCommand(const QString& text)
{
    t_command cmd;
    // Upper-casing lets "if", "update" and target names match in any case.
    QString upper = text.toUpper();
    const t_found_condition found = FindCondition(upper);
    cmd.kind = found.kind;
    cmd.position = found.position;
    if (cmd.position > 0) {
        // rawValue keeps the text after the operator unchanged, for the DSP message; valueText is
        // the trimmed form used for parsing.
        cmd.rawValue = upper.mid(cmd.position);
        cmd.valueText = cmd.rawValue.trimmed();
        cmd.v = ReplyFloat(cmd.valueText);
        // ReplyFloat reads "NAN" and "INF" too, and gives -1 for a text that is no number: only a
        // finite number can be compared with a version.
        const QString token = cmd.valueText.section(QLatin1Char(' '), 0, 0);
        bool ok = false;
        const double read = QLocale::c().toDouble(token, &ok);
        cmd.valueIsNumber = ok && std::isfinite(read);
        // vMinor is the value's hundredths, and is computed only from a finite number.
        cmd.vMinor = cmd.valueIsNumber ? MinorOf(cmd.v) : 0;
    }
    // With spaces and tabs removed, "UPDATE FIRMW" becomes "UPDATEFIRMW", and callers can match
    // keywords as substrings regardless of spacing.
    upper.remove(QLatin1Char(' '));
    upper.remove(QLatin1Char('\t'));
    // Cutting the spaceless text at "IF" keeps the value's digits out of the word. An "IF" with no
    // operator is not cut: it stays in the word, and the line runs unconditionally.
    if (cmd.kind != t_condition::none)
        upper.truncate(upper.indexOf(QLatin1String("IF")));
    cmd.word = upper;
    return cmd;
}

// The table is searched in order, and the first row whose part occurs anywhere in the word wins.
// Each row holds the summary, wait minutes, version rule, messages, failure handling, record flag,
// upload member and files member for one target.
const ScriptInterpreter::t_target* ScriptInterpreter::FindTarget(const QString& word)
{
    // clang-format off
    static const t_target kTargets[] = {
        {"FIRMW", "Firmware", 2, t_wait::uploading, t_rule::newer_firmware, "Firmware was up to date.", "Firmware upload OK.",
         "WARNING: Firmware file not found or I/O error.", false, true, &R::FirmwareUploaded, &S::UploadFirmwareFile, &S::FirmwareFiles},
        {"EEPR", "EEPROM (Defaults)", 0, t_wait::none, t_rule::newer_eeprom, "EEPROM was up to date.", "EEPROM upload OK.",
         "WARNING: EEPROM file not found or I/O error.", false, true, &R::EepromUploaded, &S::UploadEepromFile, &S::EepromFiles},
        {"FPGA", "FPGA (Sound Engine)", 12, t_wait::uploading, t_rule::other_fpga, "FPGA was up to date.", "FPGA upload OK.",
         "WARNING: FPGA file not found or I/O error.", true, true, &R::FpgaUploaded, &S::UploadFpgaFile, &S::FpgaFiles},
        {"WAVE", "Wavesets", 2, t_wait::uploading, t_rule::release_data, "Wavesets were up to date.", "Waveset upload OK.",
         "WARNING: Waveset file(s) not found or I/O error.", true, false, &R::WavesetsUploaded, &S::UploadWavesets, &S::WavesetFiles},
        {"COE", "FIR coefficients", 0, t_wait::none, t_rule::release_data, "FIR coefficients were up to date.", "FIR coefficients upload done.",
         "WARNING: FIR coefficients file not found or I/O error.", true, false, &R::FirUploaded, &S::UploadFir, &S::FirFiles},
        {"TAPER", "Taperings", 1, t_wait::uploading, t_rule::release_data, "Taperings were up to date.", "Taperings upload OK.",
         "WARNING: Tapering file(s) not found or I/O error.", true, false, &R::TaperingsUploaded, &S::UploadTaperings, &S::TaperFiles},
        {"SCAN", "Scan Driver", 0, t_wait::none, t_rule::newer_scan, "Scan driver was up to date.", nullptr,
         nullptr, true, true, &R::ScanDriverUploaded, &S::UploadScanDriverFile, &S::ScanFiles},
        {"PRESET", "Presets", 0, t_wait::none, t_rule::release_data, "Presets were up to date.", nullptr, nullptr, true, false,
         &R::PresetsUploaded, nullptr, &S::PresetFiles},
        {"DSP", "DSP (GM Synth, Efx)", 0, t_wait::none, t_rule::always, nullptr, nullptr, nullptr, true, false, &R::DspUpdated,
         nullptr, nullptr},
        {"CUSTOMCC", "Custom CC Sets", 1, t_wait::always, t_rule::newer_saved, nullptr, "Custom CC Sets upload done.",
         "WARNING: Custom CC Set file not found or I/O error.", true, false, &R::CustomCcUploaded, &S::UploadCustomCcSets, &S::CustomCcFiles},
        {"STANDARDCC", "Basic CC Sets", 2, t_wait::always, t_rule::newer_saved, nullptr, "Standard CC Sets upload done.",
         "WARNING: Standard CC Set file not found or I/O error.", true, false, &R::StandardCcUploaded, &S::UploadStandardCcSets, &S::StandardCcFiles},
    };
    // clang-format on
    for (const t_target& t : kTargets)
        if (word.contains(QLatin1String(t.part)))
            return &t;
    // A word that names no target makes RunUpdateTarget return false, which stops the script.
    return nullptr;
}

ScriptInterpreter::t_decision ScriptInterpreter::Decide(const t_target& target, const t_command& cmd,
                                                        QString& error) const
{
    const t_BoardInfo& board = link_.BoardInfo;
    // FPGA versions are compared for difference, not order. With the module at 0x19, "IF >1A" or
    // "IF <1A" uploads, "IF >19" skips, and "=" always skips.
    if (target.rule == t_rule::other_fpga) {
        // The version is read before the condition: without one, or not hexadecimal, the line
        // cannot say which image the module should have.
        bool hex = false;
        // The whole trimmed value must be hexadecimal, so "1A B" is rejected.
        const quint32 h = cmd.valueText.toUInt(&hex, 16);
        if (cmd.position == 0 || !hex) {
            error = QStringLiteral("ERROR: FPGA version missing or not hexadecimal: ") + cmd.valueText;
            return t_decision::bad;
        }
        return cmd.kind != t_condition::equal && h != quint32(board.FPGAversion) ? t_decision::upload
                                                                                 : t_decision::skip;
    }
    // For every non-FPGA rule, a condition whose value is not a number is an error that stops the
    // script.
    if (cmd.position > 0 && !cmd.valueIsNumber) {
        error = QStringLiteral("ERROR: The condition's value \"%1\" is not a number.").arg(cmd.valueText);
        return t_decision::bad;
    }
    // A line without a condition always uploads, as does the DSP rule.
    if (target.rule == t_rule::always || cmd.position == 0)
        return t_decision::upload;
    // An "=" condition never uploads for non-FPGA rules; ">" and "<" behave alike below.
    if (cmd.kind == t_condition::equal)
        return t_decision::skip;
    bool upload = true;
    switch (target.rule) {
    case t_rule::newer_firmware:
        // For example, "IF >2.05" uploads when the module reports firmware 2.04.
        upload = cmd.v > board.FirmwareVersion;
        break;
    case t_rule::newer_eeprom:
        // With firmware 2.04, the value must exceed 2.045: 2.05 uploads, 2.04 skips.
        upload = cmd.v > board.FirmwareVersion + kEepromMargin;
        break;
    case t_rule::newer_scan:
        // Only hundredths are compared: "IF >1.07" gives 7 and uploads when ScanVersion is 6 or
        // less.
        upload = cmd.vMinor > board.ScanVersion;
        break;
    case t_rule::newer_saved:
    case t_rule::release_data:
        // These rules compare against the firmware version in SavedBoardInfo, not the one in the
        // current BoardInfo.
        upload = cmd.v > link_.SavedBoardInfo.FirmwareVersion + kCcSetMargin;
        break;
    // These rules are already decided above and are listed only so the switch covers every value.
    case t_rule::always:
    case t_rule::other_fpga:
        break;
    }
    return upload ? t_decision::upload : t_decision::skip;
}

void ScriptInterpreter::NoteNotUpdated(const t_target& target, qsizetype writtenBefore, const QString& why)
{
    QString line = QStringLiteral("NOT updated: ") + QLatin1String(target.summary);
    // A given reason replaces the listing of written and unwritten files.
    if (!why.isEmpty()) {
        services_.UploadRecord.NotUpdated << line + QStringLiteral(" - ") + why;
        return;
    }
    // Files written since writtenBefore are the ones this step wrote.
    const QStringList written = services_.UploadRecord.FilesWritten.mid(writtenBefore);
    QStringList missing;
    // Planned files are matched against written ones by file name only.
    if (target.files)
        for (const t_planned_file& f : (this->*target.files)())
            if (!written.contains(QFileInfo(f.path).fileName()))
                missing << QFileInfo(f.path).fileName();
    if (!written.isEmpty())
        line += QStringLiteral(" - written: ") + written.join(QStringLiteral(", ")) + QLatin1Char(';');
    else
        line += QStringLiteral(" -");
    // When FilesWritten gained waveset0.bin and waveset1.bin, the line reads "NOT updated:
    // Wavesets - written: waveset0.bin, waveset1.bin; not written: waveset2.bin, …". The text is
    // "the rest" when no planned file is missing from the written list.
    line += QStringLiteral(" not written: ") + (missing.isEmpty() ? QStringLiteral("the rest") : missing.join(QStringLiteral(", ")));
    services_.UploadRecord.NotUpdated << line;
}

bool ScriptInterpreter::RunUpdateTarget(const t_command& cmd)
{
    const t_target* target = FindTarget(cmd.word);
    if (!target)
        return false;
    // The count grows before the decision, so steps that are skipped or rejected count too.
    ++updateSteps_;
    QString error;
    const t_decision decision = Decide(*target, cmd, error);
    if (decision == t_decision::bad) {
        services_.AddErrorMessage(error);
        return false;
    }
    const QLatin1String part(target->part);
    // The DSP step applies its own hundredths comparison and messages, so it leaves before the
    // wait and upload handling below.
    if (part == QLatin1String("DSP"))
        return DspTarget(cmd);
    const bool upload = decision == t_decision::upload;
    // Targets with t_wait::always add their minutes even when skipped; t_wait::uploading targets
    // add them only when uploading.
    if (target->wait == t_wait::always || (target->wait == t_wait::uploading && upload))
        services_.AddWaitMinutes(target->minutes);
    if (!upload) {
        if (target->upToDate)
            services_.AddMessage(QLatin1String(target->upToDate));
        return true;
    }
    // The size is taken before the upload so that NoteNotUpdated can tell which files this step
    // wrote.
    const qsizetype writtenBefore = services_.UploadRecord.FilesWritten.size();
    // The presets row has no upload member, so presets go through PresetTarget, which asks before
    // sending.
    if (part == QLatin1String("PRESET"))
        return PresetTarget(*target);
    const t_BoardInfo& board = link_.BoardInfo;
    const bool scan = part == QLatin1String("SCAN");
    // Calls the row's upload member through its member pointer.
    if ((this->*target->upload)()) {
        if (target->flag)
            services_.UploadRecord.*target->flag = true;
        // The scan driver messages name the module's scan file, because its file name is not
        // fixed.
        services_.AddMessage(scan ? QStringLiteral("Scan driver \"%1\" upload OK.").arg(board.ScanFile)
                                  : QString::fromLatin1(target->success));
        return true;
    }
    NoteNotUpdated(*target, writtenBefore);
    const QString failure = scan ? QStringLiteral("WARNING: Scan driver \"%1\" not found or I/O error.").arg(board.ScanFile)
                                 : QString::fromLatin1(target->failure);
    if (target->failureIsError)
        services_.AddErrorMessage(failure);
    else
        services_.AddMessage(failure);
    // A row whose failureStops is set returns false and stops the script. Other failures let the
    // script continue, but their NotUpdated line makes RunScript report failure.
    return !target->failureStops;
}

// Update files are resolved inside the updates folder; QDir::filePath leaves an absolute name
// unchanged.
QString ScriptInterpreter::UpdateFile(const QString& name) const { return QDir(updates_).filePath(name); }

bool ScriptInterpreter::UploadFirmwareFile()
{
    if (!engine_.UploadFirmware(UpdateFile(QStringLiteral("firmware.bin"))))
        return false;
    // Firmware needs both an activation and a restart, so both pending flags are set.
    services_.UploadRecord.ActivationPending = true;
    services_.UploadRecord.ReloadPending = true;
    return true;
}

bool ScriptInterpreter::UploadEepromFile()
{
    if (!engine_.UploadEeprom(UpdateFile(QStringLiteral("eeprom.bin"))))
        return false;
    // EEPROM needs only the activation.
    services_.UploadRecord.ActivationPending = true;
    return true;
}

bool ScriptInterpreter::UploadFpgaFile()
{
    if (!engine_.UploadFpga(UpdateFile(QStringLiteral("kj6_main.bin")), useShadow_))
        return false;
    // FPGA needs only the restart; useShadow_ passes on the "Use Shadow DF" choice.
    services_.UploadRecord.ReloadPending = true;
    return true;
}

// The engine receives only the first file of each series; the plan lists waveset0–7.bin and
// taper1–4.dat.
bool ScriptInterpreter::UploadWavesets() { return engine_.UploadAllWavesets(UpdateFile(QStringLiteral("waveset0.bin"))); }
bool ScriptInterpreter::UploadFir() { return engine_.UploadFirCoefficients(UpdateFile(QStringLiteral("fir_coe.dat"))); }
bool ScriptInterpreter::UploadTaperings() { return engine_.UploadAllTaperings(UpdateFile(QStringLiteral("taper1.dat"))); }

bool ScriptInterpreter::UploadScanDriverFile()
{
    const QString& file = link_.BoardInfo.ScanFile;
    // An empty scan file name fails the step without calling the engine.
    return !file.isEmpty() && engine_.UploadScanDriver(UpdateFile(file), useShadow_);
}

bool ScriptInterpreter::UploadCustomCcSets()
{
    // Set 10 is sent only when set 9 succeeded.
    return engine_.UploadCcSet(UpdateFile(QStringLiteral("ccset9.dat")), 9) &&
           engine_.UploadCcSet(UpdateFile(QStringLiteral("ccset10.dat")), 10);
}

// Only ccset0.dat is named here; the plan lists ccset0.dat through ccset8.dat.
bool ScriptInterpreter::UploadStandardCcSets() { return engine_.UploadStandardCcSets(UpdateFile(QStringLiteral("ccset0.dat"))); }

bool ScriptInterpreter::PresetTarget(const t_target& target)
{
    const QString file = UpdateFile(QStringLiteral("preset.dat"));
    // A missing preset file counts as a skip, not a failure, and adds no NotUpdated line.
    if (!QFileInfo(file).isFile()) {
        services_.AddMessage(QStringLiteral("Preset upload skipped."));
        return true;
    }
    const t_answer answer = services_.Prompter().Ask(script_question::kLoadPresets);
    // With no answer the script stops, because overwriting presets cannot be assumed.
    if (answer == t_answer::unanswered) {
        services_.AddErrorMessage(QStringLiteral("ERROR: No answer whether to load the new Preset file."));
        return false;
    }
    // Answering no leaves the presets as they are and lets the script continue.
    if (answer == t_answer::no)
        return true;
    // The five minutes are added only when the user agreed to load presets.
    services_.AddWaitMinutes(5);
    const qsizetype writtenBefore = services_.UploadRecord.FilesWritten.size();
    if (engine_.UploadPresets(file)) {
        services_.UploadRecord.PresetsUploaded = true;
        services_.AddMessage(QStringLiteral("Preset file upload OK."));
    } else {
        NoteNotUpdated(target, writtenBefore);
        services_.AddErrorMessage(QStringLiteral("WARNING: Preset file not found or I/O error."));
    }
    // A failed preset upload still returns true; its NotUpdated line is what makes RunScript
    // report failure.
    return true;
}

bool ScriptInterpreter::DspTarget(const t_command& cmd)
{
    // No earlier table part occurs in "DSP", so this lookup always yields the DSP row.
    const t_target& target = *FindTarget(QStringLiteral("DSP"));
    const auto start = [this, &target] {
        // The DSP counts as updated only when its tool ran and ended with exit code 0.
        if (activation_.StartDreamDfu())
            return true;
        // writtenBefore is irrelevant here, because the given reason replaces the file listing.
        NoteNotUpdated(target, 0,
                       QStringLiteral("the DSP update tool %1 did not run to its end with exit code 0")
                           .arg(activation_.DreamApp().isEmpty() ? QStringLiteral("DreamDFU.exe") : activation_.DreamApp()));
        return false;
    };
    // Without a condition the tool runs, but DspUpdated is not set, and the script continues
    // whatever the tool's result.
    if (cmd.position == 0) {
        start();
        return true;
    }
    // An "=" condition neither runs the tool nor prints a message.
    if (cmd.kind == t_condition::equal)
        return true;
    // Only hundredths are compared: a DSP version of 1.05 gives 5, which is below 7 from "IF
    // >1.07", so the tool runs.
    const int dspMinor = MinorOf(link_.BoardInfo.DSPversion);
    if (!(dspMinor < cmd.vMinor)) {
        services_.AddMessage(QStringLiteral("DSP was up to date."));
        return true;
    }
    services_.AddMessageOnly(QStringLiteral("DSP Update - please open appropriate DreamDFU file."));
    services_.AddMessage(QStringLiteral("DSP update to ") + cmd.rawValue);
    // A failed tool run has already added its NotUpdated line inside start, and the script
    // continues.
    if (start())
        services_.UploadRecord.DspUpdated = true;
    return true;
}

bool ScriptInterpreter::ActivationSequence()
{
    // A refused activation, or a module that did not come back, stops the script: finalizing it
    // would claim an update the module does not run.
    if (!activation_.ActivateUpdates())
        return false;
    activation_.Confirmed(QStringLiteral("FIN=1"), 5000);  // the second FIN=1 below decides
    bool answered = true;
    const int structure = link_.BoardInfo.PresetStructure;
    // Zero means the module reported no structure, which is treated like a changed one.
    if (structure > link_.SavedBoardInfo.PresetStructure || structure == 0) {
        const t_answer answer = services_.Prompter().Ask(script_question::kInitPresets);
        if (answer == t_answer::yes) {
            services_.AddMessage(QStringLiteral("Preset structure has changed, will be initialized."));
            // Presets of the old structure read as garbage by the new firmware: unconfirmed, the
            // sequence fails.
            answered = activation_.Confirmed(QStringLiteral("DFI=1"), 15000);
            // Writes an empty line to the link log after the initialization.
            link_.LogLine(QString());
        } else if (answer == t_answer::unanswered) {
            services_.AddErrorMessage(QStringLiteral("ERROR: No answer whether to initialize Preset memory."));
            answered = false;
        }
    }
    // The module is given activation_.times.afterActivation milliseconds before the final FIN=1.
    PumpDelay(activation_.times.afterActivation);
    const bool finalized = activation_.Confirmed(QStringLiteral("FIN=1"), 2000);
    // The pending flag is cleared even when the sequence failed, so a later ".ACTIVATE" in the
    // same run is skipped.
    services_.UploadRecord.ActivationPending = false;
    return answered && finalized;
}

bool ScriptInterpreter::Reload()
{
    services_.AddMessage(QStringLiteral("Reload Init Values"));
    // If RST=1 cannot be sent, the restart is not waited for, and ReloadPending stays set.
    if (const LinkResult sent = link_.Send(QStringLiteral("RST=1")); !sent) {
        services_.AddErrorMessage(QStringLiteral("ERROR: RST=1 not sent: ") + sent.Describe());
        return false;  // no restart to wait for; the reload is still pending
    }
    // After the restart wait, the board information is read again, so later steps compare against
    // the reloaded module.
    activation_.WaitForReboot(activation_.times.afterReset);
    activation_.RefreshBoardInfo();
    services_.UploadRecord.ReloadPending = false;
    return true;
}

bool ScriptInterpreter::RunScriptCommand(const QString& text)
{
    const t_command cmd = ParseCommand(text);
    // Keywords match as substrings of the spaceless word, and the checks below run in order, so
    // the first matching keyword decides.
    const auto has = [&cmd](const char* part) { return cmd.word.contains(QLatin1String(part)); };
    // CONNECT must be the whole word. The command succeeds only if the link is connected
    // afterwards.
    if (cmd.word == QLatin1String("CONNECT")) {
        if (!link_.IsConnected())
            link_.Connect(false);
        return link_.IsConnected();
    }
    if (has("REINIT") || has("REBOOT"))
        return Reload();
    if (has("BOARDINFO")) {
        activation_.RefreshBoardInfo();
        return true;
    }
    if (has("FINALIZE") || has("ACTIVATE")) {
        if (services_.UploadRecord.ActivationPending)
            return ActivationSequence();
        // Activation without a pending firmware or EEPROM upload is reported and skipped, and does
        // not fail.
        services_.AddMessage(QStringLiteral("Activate skipped, firmware/EEPROM not updated."));
        return true;
    }
    if (has("UPDATE"))
        return RunUpdateTarget(cmd);
    // An unrecognised command word returns false and stops the script.
    return false;
}

ScriptInterpreter::ScriptInterpreter(Link& link, UpdateServices& services, UploadEngine& engine, Activation& activation,
                                     const QString& updatesFolder)
    : link_(link), services_(services), engine_(engine), activation_(activation), updates_(updatesFolder)
{
}

bool ScriptInterpreter::RunScript(const QString& path)
{
    // If the link does not verify, RunScript fails before any progress, busy state or plan is set
    // up.
    if (!link_.VerifyLink(5)) {
        services_.AddErrorMessage(QStringLiteral("ERROR: Sync failed!"));
        return false;
    }
    // busy lives until RunScript returns.
    BusyScope busy(services_);
    const QString name = QFileInfo(path).fileName();
    // A path that is not a file gives no lines, the same as a file ReadTextLines could not read.
    const std::optional<QStringList> lines = QFileInfo(path).isFile() ? ReadTextLines(path) : std::nullopt;
    bool ok = true;
    bool found = lines.has_value();
    qint64 plannedBytes = 0;
    // The pre-flight runs only when the script exists and preflight_ is on. Its failure returns
    // before anything is sent.
    if (found && preflight_ && !Preflight({path}, &plannedBytes))
        return false;
    // The whole script's time left shows beside each file's.
    UpdatePlanScope plan(services_, plannedBytes);
    // Only NotUpdated lines added during this run decide stepsFailed.
    const qsizetype failedBefore = services_.UploadRecord.NotUpdated.size();
    QString failedAt;
    bool cancelled = false;
    if (found) {
        services_.AddMessageOnly(QString());
        services_.AddMessage(QStringLiteral("Running script \"%1\" (%2 lines)").arg(name).arg(lines->size()));
        services_.Progress().SetMaximum(lines->size());
        for (qsizetype i = 0; i < lines->size(); ++i) {
            const QString& line = lines->at(i);
            services_.Progress().SetPosition(i + 1);
            // Cancelling is checked before each line, so a cancelled line is never sent.
            if (CancelAtBoundary(services_)) {
                cancelled = true;
                ok = false;
                break;
            }
            // Empty lines and lines of a single character, including a bare ".", are skipped
            // without the pause.
            if (line.size() <= 1)
                continue;
            const QChar first = line.at(0);
            // Every line except a comment is echoed to the messages.
            if (first != QLatin1Char('/'))
                services_.AddMessage(QStringLiteral("INI Script Cmd: ") + line);
            if (first == QLatin1Char('.')) {
                ok = RunScriptCommand(line.mid(1));
                // The first failing script command ends the loop, and its text is kept for the
                // error message.
                if (!ok) {
                    failedAt = line.mid(1);
                    break;
                }
            } else if (first != QLatin1Char('/')) {
                // An "ERR" answer is logged and the script goes on: a setting this firmware does
                // not know must not stop an update.
                const int n = ReplyInt(line);
                // For example, a line from which ReplyInt reads 8123 gets 5000 ms, and one that
                // reads 120 gets 500 ms.
                const LinkResult r = link_.Command(line, n >= kLongCommandFrom ? kLongCommandMs : kCommandMs);
                if (r.outcome == Outcome::module_error)
                    link_.LogLine(QStringLiteral("# ERROR on Cmd: ") + line + QStringLiteral(" -> ") + r.reply);
            }
            // The pause also follows comment lines longer than one character.
            PumpDelay(kLinePauseMs);
        }
        services_.AddMessage(QStringLiteral("Done."));
        // Resets the progress bar to zero once the script has finished.
        services_.Progress().SetPosition(0);
    } else {
        services_.AddErrorMessage(QStringLiteral("ERROR: Script \"%1\" not found.").arg(name));
    }
    // The restart runs even after a failure or cancel, so that an uploaded firmware or FPGA image
    // is loaded.
    if (services_.UploadRecord.ReloadPending)
        Reload();
    if (!ok) {
        services_.AddMessageOnly(QString());
        if (cancelled)
            services_.AddErrorMessage(QStringLiteral("ERROR: Script cancelled."));
        else
            services_.AddErrorMessage(QStringLiteral("ERROR: Failed at command ") + failedAt);
        services_.AddMessage(QStringLiteral("FPGA/Firmware not activated."));
        t_UploadRecord& rec = services_.UploadRecord;
        // The record stops claiming these uploads, because they were not activated.
        rec.EepromUploaded = rec.FirmwareUploaded = rec.FpgaUploaded = false;
        if (link_.Kind() == LinkKind::MidiSysEx)
            services_.AddErrorMessage(QStringLiteral("Try closing MIDI and reconnect."));
    }
    // Steps after which the script went on still leave the module without their files.
    const bool stepsFailed = services_.UploadRecord.NotUpdated.size() > failedBefore;
    if (ok && stepsFailed)
        services_.AddErrorMessage(QStringLiteral("ERROR: Not every update step of script \"%1\" succeeded.").arg(name));
    // A missing script leaves ok true, so found is what makes the result false.
    return ok && found && !stepsFailed;
}

}  // namespace kj65
