// The editor's file commands: "Open Table" and "Save Table" with the description file, and the
// three INI commands with INI value files.
#include "editor/editor_transfers.h"

#include "common/text_file.h"
#include "editor/ini_values.h"
#include "editor/row_rules.h"
#include "editor/table_check.h"

#include <QFileInfo>
#include <QHash>

namespace kj65 {

namespace {

const QString kIniSaveFilter = QStringLiteral("KJ6|*.kj6|TEXT|*.txt|INI|*.ini|DAT|*.dat|BIN|*.bin|CSV|*.csv");
const QString kIniOpenFilter = QStringLiteral("KJ6|*.kj6|TEXT|*.txt|INI|*.ini|CSV|*.csv");
constexpr int kIniFilterIndex = 3;
const QString kFileExists = QStringLiteral("File exists. Replace?");
constexpr qsizetype kChangesLogged = 20;
constexpr qsizetype kProblemsLogged = 20;
constexpr qsizetype kProblemsShown = 5;

}  // namespace

// ---- Table files ------------------------------------------------------------------------------

void EditorTransfers::OpenTable()
{
    // Only description files are offered, starting in the editor's files folder with the standard
    // file name proposed.
    t_file_choice choice;
    choice.save = false;
    choice.title = QStringLiteral("Open Parameter File:");
    choice.folder = editorFilesFolder_;
    choice.filter = QStringLiteral("KJ6|*.kj6");  // description files only
    choice.defaultExt = QStringLiteral("*.kj6");
    choice.proposedName = kDescriptionFile;
    const std::optional<QString> path = prompter_->ChooseFile(choice);
    if (path) {
        t_checked_table checked = CheckDescriptionFile(*path, model_);
        if (!checked.Passed()) {
            // A refused table returns before the log is cleared and before any values are read.
            RefuseTable(*path, checked);
            return;
        }
        model_.table = std::move(checked.table);
        view_->TableLoaded();
    }
    // Runs after a cancelled choice as well, so the values are read again even when the table did
    // not change.
    link_.ClearLog();
    GetAllValues();
}

void EditorTransfers::RefuseTable(const QString& path, const t_checked_table& checked)
{
    const QString name = QFileInfo(path).fileName();
    QString what;
    // An unreadable file reports its read error; a file that was read reports how many problems it
    // has instead.
    if (!checked.read) {
        what = checked.error;
    } else {
        const qsizetype n = checked.problems.size();
        what = QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QLatin1String("problem") : QLatin1String("problems"));
    }
    Log(QStringLiteral("### ERROR: Table not opened: %1: %2; the table stays as it was").arg(name, what));
    // At most 20 problems go to the log and at most 5 into the dialog. With 23 problems, 20 are
    // logged followed by "... and 3 more".
    for (qsizetype i = 0; i < checked.problems.size() && i < kProblemsLogged; ++i)
        Log(QStringLiteral("### ") + checked.problems[i]);
    if (checked.problems.size() > kProblemsLogged)
        Log(QStringLiteral("### ... and %1 more (kj65 table-check lists them all)")
                .arg(checked.problems.size() - kProblemsLogged));
    QString message = QStringLiteral("%1 is not a description table the editor can use (%2). The table stays as it "
                                     "was.")
                          .arg(name, what);
    if (!checked.problems.isEmpty())
        message += QLatin1Char('\n');
    for (qsizetype i = 0; i < checked.problems.size() && i < kProblemsShown; ++i)
        message += QLatin1Char('\n') + checked.problems[i];
    prompter_->Inform(message);
}

bool EditorTransfers::SaveTable()
{
    t_file_choice choice;
    choice.save = true;
    choice.title = QStringLiteral("Save Parameter File:");
    choice.folder = editorFilesFolder_;
    choice.filter = QStringLiteral("KJ6|*.kj6|TEXT|*.txt|INI|*.ini|DAT|*.dat|BIN|*.bin|CSV|*.csv");
    choice.defaultExt = QStringLiteral("*.kj6");
    choice.proposedName = QStringLiteral("KJ65_EditArrDesc_new.kj6");
    const std::optional<QString> path = prompter_->ChooseFile(choice);
    // A cancelled choice, or a refusal to replace an existing file, ends the save before anything
    // is written.
    if (!path || (QFileInfo::exists(*path) && !prompter_->Confirm(kFileExists)))
        return false;
    QString why;
    if (!SaveDescriptionTable(*path, model_.table, &why)) {
        Log(QStringLiteral("### ERROR: Cannot write %1: %2").arg(*path, why));
        return false;
    }
    // The changes are collected after the write succeeds, so warnings appear only for a file that
    // was actually saved.
    const QList<t_cell_change> changes = SaveChanges(model_.table);
    for (qsizetype i = 0; i < changes.size() && i < kChangesLogged; ++i) {
        const t_cell_change& c = changes[i];
        Log(QStringLiteral("### WARNING: Line %1, column %2: \"%3\" saved as \"%4\" (the file's code page lacks "
                           "a character, or the cell held a line break)")
                .arg(c.row + 1)
                .arg(c.column + 1)
                .arg(PrintableCell(c.before), PrintableCell(c.after)));
    }
    if (changes.size() > kChangesLogged)
        Log(QStringLiteral("### WARNING: ... and %1 more cells changed").arg(changes.size() - kChangesLogged));
    Log(QStringLiteral("# Saved file as \"%1\"").arg(QFileInfo(*path).fileName()));
    return true;
}

// ---- INI files --------------------------------------------------------------------------------

bool EditorTransfers::SaveIniValues(t_ini_scope scope)
{
    t_file_choice choice;
    choice.save = true;
    choice.folder = userFolder_;
    choice.filter = kIniSaveFilter;
    choice.filterIndex = kIniFilterIndex;
    choice.defaultExt = QStringLiteral("*.ini");
    if (scope == t_ini_scope::table) {
        choice.title = QStringLiteral("Save Parameter Table to INI File:");
        choice.proposedName = QStringLiteral("my_ini_table.ini");
    } else {
        // The group is computed here so that the proposed file name can carry its first and last
        // numbers.
        ComputeGroup();
        choice.title = QStringLiteral("Save Table Group to INI File:");
        choice.proposedName = QStringLiteral("my_ini_group_%1_%2.ini").arg(group_.firstNumber).arg(group_.lastNumber);
    }
    const std::optional<QString> path = prompter_->ChooseFile(choice);
    if (!path)
        return false;
    if (QFileInfo::exists(*path) && !prompter_->Confirm(kFileExists))
        return false;
    return WriteIniValues(*path, scope);
}

bool EditorTransfers::WriteIniValues(const QString& path, t_ini_scope scope, QString* error)
{
    const DescriptionTable& table = model_.table;
    if (scope == t_ini_scope::group)
        ComputeGroup();
    Log(QStringLiteral("# Write INI file: ") + path);
    t_ini_text text;
    if (scope == t_ini_scope::table) {
        // The whole table goes from row 1 on, leaving out the title row 0.
        text = IniValueText(table, 1, table.RowCount() - 1, kIniTableComment, Stamp());
    } else {
        const bool rows = HasGroup() && group_.HasRows();
        // With no group rows the end is start - 1, an empty range, so the file gets no values.
        text = IniValueText(table, group_.start, rows ? group_.end : group_.start - 1, kIniGroupComment, Stamp());
    }
    QString why;
    if (!WriteTextLines(path, text.lines, &why)) {
        Log(QStringLiteral("### ERROR: Cannot write %1: %2").arg(path, why));
        if (error)
            *error = why;
        return false;
    }
    Log(QStringLiteral("# %1 values written.").arg(text.values));
    if (scope == t_ini_scope::table)
        Log(QStringLiteral("# Saved file as \"%1\"").arg(QFileInfo(path).fileName()));
    return true;
}

int EditorTransfers::LoadIniValues(const QString& path, QString* error)
{
    Log(QStringLiteral("# Read INI file: ") + QFileInfo(path).fileName());
    // A non-empty error means nothing from the file is applied.
    const t_ini_file file = ReadIniValueFile(path);
    if (!file.error.isEmpty()) {
        Log(QStringLiteral("### ERROR: Not loaded: %1; the table stays as it was").arg(file.error));
        if (error)
            *error = file.error;
        return -1;
    }
    // Keeps the view marked busy until this method returns.
    const EditorBusyScope busy(*view_);
    for (const QString& line : file.skipped)
        Log(QStringLiteral("### WARNING: ") + line);
    DescriptionTable& table = model_.table;
    ParamMirror& mirror = link_.Context().mirror;
    int count = 0;
    QHash<int, QString> before;  // the cells the file sets, as they were
    for (const t_ini_file::Entry& entry : file.entries) {
        // An entry for a number with no row still reaches the mirror below, as long as its value
        // is in 0..255.
        const std::optional<int> row = RowOfParam(table, entry.value.number);
        // The rule of a typed value: a value the row does not take is refused (0..255 without a row).
        if (const QString why = ValueProblem(model_, row.value_or(-1), entry.value.value); !why.isEmpty()) {
            Log(QStringLiteral("### WARNING: Line %1 not taken: \"%2\": %3").arg(entry.line).arg(entry.text, why));
            continue;
        }
        mirror.Set(entry.value.number, quint8(entry.value.value));
        if (!row)
            continue;
        // Only the first original cell of each row is kept, so later entries for the same row are
        // compared against the value from before the load.
        if (!before.contains(*row))
            before.insert(*row, table.Cell(desc_col::Value, *row));
        table.SetRowValue(*row, entry.value.value);
        ++count;
    }
    // A row whose value the file changed holds a value the module does not have yet.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const qint32 n = table.items[it.key()].param_nr;
        // A row is marked changed only if its final text differs. A file that sets a row from 7 to
        // 10 and back to 7 leaves it unmarked.
        if (it.key() > 0 && n >= 1 && n < param::Count && table.Cell(desc_col::Value, it.key()) != it.value())
            model_.changed.insert(n);
    }
    Log(QStringLiteral("# %1 values read.").arg(count));
    // A file that set no row does not mark the values as known.
    if (count > 0)
        valuesKnown_ = true;
    panel_->ReadPanelSnapshot();
    return count;
}

void EditorTransfers::MenuLoadINIClick()
{
    t_file_choice choice;
    choice.save = false;
    choice.title = QStringLiteral("Load INI Script to Parameter Table:");
    choice.folder = userFolder_;
    choice.filter = kIniOpenFilter;
    choice.filterIndex = kIniFilterIndex;
    choice.defaultExt = QStringLiteral("*.ini");
    choice.proposedName = QStringLiteral("my_ini_table.ini");
    if (const std::optional<QString> path = prompter_->ChooseFile(choice)) {
        QString why;
        if (LoadIniValues(*path, &why) < 0)
            prompter_->Inform(QStringLiteral("%1 is not loaded: %2. The table stays as it was.")
                                  .arg(QFileInfo(*path).fileName(), why));
    }
    // Repaints and re-reads the panel even when the choice was cancelled or the load failed.
    view_->RepaintTable();
    panel_->ReadPanelSnapshot();
}

}  // namespace kj65
