// The pre-flight of update scripts: which files they will send, each checked before the first
// byte goes out, and how long sending them takes.
#include "update/script_interpreter.h"
#include "update/script_command.h"

#include "common/text_file.h"
#include "link/link.h"
#include "update/activation.h"
#include "update/transfer_estimate.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QDir>
#include <QFileInfo>

namespace kj65 {

// Sums the planned file sizes. QFileInfo::size gives 0 for a missing file, so missing files add
// nothing.
qint64 t_update_plan::Bytes() const
{
    qint64 bytes = 0;
    for (const t_planned_file& f : files)
        bytes += f.size;
    return bytes;
}

// ---- The files of each target -------------------------------------------------------------------

QList<t_planned_file> ScriptInterpreter::Files(const QString& pattern, int first, int last, t_update_file kind) const
{
    // A pattern with "%1" yields one file for each k from first to last, so "taper%1.dat" with 1
    // to 4 gives taper1.dat through taper4.dat. A pattern without "%1" should use first equal to
    // last.
    QList<t_planned_file> files;
    for (int k = first; k <= last; ++k) {
        const QString path = UpdateFile(pattern.contains(QLatin1String("%1")) ? pattern.arg(k) : pattern);
        files.append({path, kind, QFileInfo(path).size()});
    }
    return files;
}

QList<t_planned_file> ScriptInterpreter::FirmwareFiles() const
{
    return Files(QStringLiteral("firmware.bin"), 0, 0, t_update_file::firmware);
}

QList<t_planned_file> ScriptInterpreter::EepromFiles() const
{
    return Files(QStringLiteral("eeprom.bin"), 0, 0, t_update_file::eeprom);
}

QList<t_planned_file> ScriptInterpreter::FpgaFiles() const
{
    return Files(QStringLiteral("kj6_main.bin"), 0, 0, t_update_file::fpga);
}

QList<t_planned_file> ScriptInterpreter::WavesetFiles() const
{
    return Files(QStringLiteral("waveset%1.bin"), 0, 7, t_update_file::waveset);
}

QList<t_planned_file> ScriptInterpreter::FirFiles() const
{
    return Files(QStringLiteral("fir_coe.dat"), 0, 0, t_update_file::fir);
}

QList<t_planned_file> ScriptInterpreter::TaperFiles() const
{
    return Files(QStringLiteral("taper%1.dat"), 1, 4, t_update_file::taper);
}

QList<t_planned_file> ScriptInterpreter::ScanFiles() const
{
    // A module that named no scan driver file has none to send: the step fails when it runs.
    const QString& name = link_.BoardInfo.ScanFile;
    // The scan driver's file name comes from the board information, not from a fixed name.
    return name.isEmpty() ? QList<t_planned_file>{} : Files(name, 0, 0, t_update_file::scan_driver);
}

QList<t_planned_file> ScriptInterpreter::PresetFiles() const
{
    // Without a preset file the step is skipped, not failed.
    const QList<t_planned_file> files = Files(QStringLiteral("preset.dat"), 0, 0, t_update_file::presets);
    // Files always returns one entry here, so first() has an element.
    return QFileInfo(files.first().path).isFile() ? files : QList<t_planned_file>{};
}

QList<t_planned_file> ScriptInterpreter::CustomCcFiles() const
{
    // These are sets 9 and 10, the same two files UploadCustomCcSets sends.
    return Files(QStringLiteral("ccset%1.dat"), 9, 10, t_update_file::cc_set);
}

QList<t_planned_file> ScriptInterpreter::StandardCcFiles() const
{
    // Sets 0 to 8 are listed, although only ccset0.dat is passed to the engine.
    return Files(QStringLiteral("ccset%1.dat"), 0, 8, t_update_file::cc_set);
}

// ---- Plan and pre-flight ----------------------------------------------------------------------

t_update_plan ScriptInterpreter::Plan(const QStringList& scripts)
{
    t_update_plan plan;
    for (const QString& script : scripts) {
        // A missing script is reported when it is run.
        const std::optional<QStringList> lines = QFileInfo(script).isFile() ? ReadTextLines(script) : std::nullopt;
        if (!lines)
            continue;
        for (qsizetype i = 0; i < lines->size(); ++i) {
            const QString& line = lines->at(i);
            if (line.size() <= 1 || line.at(0) != QLatin1Char('.'))
                continue;
            const t_command cmd = ParseCommand(line.mid(1));
            // As in RunScriptCommand, only words containing "UPDATE" reach FindTarget.
            const t_target* target = cmd.word.contains(QLatin1String("UPDATE")) ? FindTarget(cmd.word) : nullptr;
            if (!target)
                continue;
            QString error;
            // Decisions use the board information as it is now, not as earlier steps of the update
            // would leave it.
            const t_decision decision = Decide(*target, cmd, error);
            if (decision == t_decision::bad)
                plan.problems << QStringLiteral("%1 (script \"%2\", line %3)").arg(error, QFileInfo(script).fileName()).arg(i + 1);
            // Skipped steps and rows with no files member, such as DSP, add no files.
            if (decision != t_decision::upload || !target->files)
                continue;
            for (const t_planned_file& file : (this->*target->files)()) {
                plan.files << file;
                const QString problem = engine_.CheckFile(file.kind, file.path);
                // A file named by two steps is listed, and its bytes counted, once per step, but
                // its problem is reported only once.
                if (!problem.isEmpty() && !plan.problems.contains(problem))
                    plan.problems << problem;
            }
        }
    }
    return plan;
}

bool ScriptInterpreter::Preflight(const QStringList& scripts, qint64* plannedBytes)
{
    const t_update_plan plan = Plan(scripts);
    // plannedBytes is filled even when the pre-flight fails.
    if (plannedBytes)
        *plannedBytes = plan.Bytes();
    if (!plan.problems.isEmpty()) {
        for (const QString& problem : plan.problems)
            services_.AddErrorMessage(problem);
        services_.AddErrorMessage(QStringLiteral("ERROR: Pre-flight check failed, nothing sent."));
        return false;
    }
    // When nothing would be sent, the pre-flight passes without printing a message.
    if (plan.files.isEmpty())
        return true;
    double seconds = 0;
    bool firmware = false;
    bool reload = false;
    for (const t_planned_file& f : plan.files) {
        seconds += TransferSeconds(f.kind, f.size, link_.Kind());
        firmware = firmware || f.kind == t_update_file::firmware;
        // Firmware and FPGA files are the ones whose uploads set ReloadPending, so each adds one
        // restart.
        reload = reload || f.kind == t_update_file::firmware || f.kind == t_update_file::fpga;
        link_.LogLine(QStringLiteral("# Pre-flight: %1, %2 bytes").arg(QFileInfo(f.path).fileName()).arg(f.size));
    }
    // The restarts the update asks for.
    if (firmware)
        seconds += activation_.times.afterFirmware / 1000.0;
    if (reload)
        seconds += activation_.times.afterReset / 1000.0;
    // Names the link type in the summary message.
    const char* over = link_.Kind() == LinkKind::MidiSysEx ? "MIDI" : "the serial cable";
    services_.AddMessage(QStringLiteral("Pre-flight check OK: %1 files, %2 bytes to send over %3, %4.")
                             .arg(plan.files.size())
                             .arg(plan.Bytes())
                             .arg(QLatin1String(over), AboutText(seconds)));
    return true;
}

}  // namespace kj65
