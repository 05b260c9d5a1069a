#pragma once
// The editor's mover of values between the table and the module or a file: the group around the
// selected row, reading and storing groups and the whole table, the value hook through which
// every value from the module reaches the table, description files and INI value files. What it
// moves clears or sets the model's change marks (EditorModel::changed).

#include "editor/editor_lists.h"
#include "editor/editor_view.h"
#include "link/link.h"

#include <QString>

#include <functional>

namespace kj65 {

struct t_checked_table;

// A run of rows between two header rows, as the block transfers carry it.
struct t_section {
    int firstRow = 0;
    int count = 0;           // rows first .. first + count - 1
    ParamNumber firstNumber = 0;
};

// What a transfer came to: how many values arrived or were acknowledged, and whether the link
// failed on the way (the log then ends with "### ERROR: ..." and not "# Done!").
struct t_transfer_result {
    bool ok = true;
    int values = 0;
    QString error;  // the error line's text after "### ERROR: "
};

enum class t_ini_scope { table, group };

// The selected row and the group around it: the rows between the header rows above and below.
struct t_editor_group {
    int currentRow = 1;
    int start = 1;
    int end = 1;
    ParamNumber firstNumber = 0;  // of the start row; kept from before while a header row is selected
    ParamNumber lastNumber = 0;
    // More than one row: what the group stores and the INI group file and pop-up menu act on.
    bool HasRows() const { return start < end; }
};

// The block limits: the module takes 1..256 values per block, numbers up to 9999.
inline constexpr int kMaxBlockCount = 256;

// The sections in table order as the section walk finds them; sections without rows and
// sections whose first number is not a parameter number are left out, counts are cut so that
// no block passes 9999.
QList<t_section> TableSections(const DescriptionTable& table);
// A block request or send within the limits: count cut to 256 and to the numbers up to 9999;
// nothing when first is not a parameter number or count is below 1.
std::optional<int> BoundedBlockCount(ParamNumber first, int count);

class EditorTransfers {
public:
    EditorTransfers(Link& link, EditorModel& model);

    void SetView(EditorView* view) { view_ = view ? view : &noView_; }
    void SetPanel(EditorPanel* panel) { panel_ = panel ? panel : &noPanel_; }
    void SetPrompter(EditorPrompter* prompter) { prompter_ = prompter ? prompter : &noPrompter_; }
    // The folder the INI dialogs start in (the program's "user" folder).
    void SetUserFolder(const QString& folder) { userFolder_ = folder; }
    // The folder the table dialogs start in ("editor_files").
    void SetEditorFilesFolder(const QString& folder) { editorFilesFolder_ = folder; }
    // The date and time of an INI file's comment line; the user's formats by default.
    void SetStamp(std::function<QString()> stamp) { stamp_ = std::move(stamp); }

    // The value hook (ApplyReceivedValue) and the source hook (the mirror's byte) on the link.
    void InstallHooks();

    // ---- Group ------------------------------------------------------------------------------
    const t_editor_group& Group() const { return group_; }
    int CurrentRow() const { return group_.currentRow; }
    void SetCurrentRow(int row) { group_.currentRow = row; }
    void ComputeGroup();
    // False while the selected row is a header row.
    bool HasGroup() const { return !model_.table.IsHeaderRow(group_.currentRow); }
    // "1268=3 recalls the preset of the value's number" for each row of the group whose number
    // makes the module act (ModuleAction).
    QStringList GroupActions() const;
    // The row the program selects on its own: the first row from `from` on that is a header row
    // (no group) or whose group holds no such row; `from` when there is none.
    int PlainRow(int from) const;

    // ---- Transfers ----------------------------------------------------------------------------
    t_transfer_result GetAllValues() { return ReadAllValues(false); }
    // Right after connecting: the link was verified and "9903=0" sent a moment ago; neither is
    // repeated.
    t_transfer_result GetAllValuesAfterConnect() { return ReadAllValues(true); }
    t_transfer_result GetGroupValues();
    // Asks first, naming them, when the group holds rows the module acts on (GroupActions); a
    // "no" sends nothing. A cell that is no value the row takes is not sent.
    t_transfer_result StoreGroupValues();
    // Asks first when the table's values were neither read from the module nor loaded from a
    // file since the program started; a "no" sends nothing. A section that holds a number the
    // module acts on (ModuleAction) is not sent, with a warning.
    t_transfer_result StoreAllValues();

    // One value from the module into the table.
    void ApplyReceivedValue(ParamNumber n, int value);
    // What the window's timer does: every number 1000..1511 whose mirror byte differs from
    // ShownValues goes through ApplyReceivedValue.
    void ApplyMirrorChanges();
    // True once the values were read from the module or loaded from an INI file.
    bool ValuesKnown() const { return valuesKnown_; }

    // ---- Table files --------------------------------------------------------------------------
    // "Open Table (.KJ6 File)": the dialog, then the file's table in place of the working one
    // (the lists stay) when it passes the table check; then, chosen or not, the log is cleared
    // and "Get All Values" runs. A file that fails the check is refused with its problems in the
    // log and a message, and nothing else happens.
    void OpenTable();
    // "Save Table  (.KJ6 File)": the dialog, the question before replacing a file, then
    // SaveDescriptionTable. False when cancelled or not written.
    bool SaveTable();

    // ---- INI files ----------------------------------------------------------------------------
    // The dialog, the question before replacing a file, then WriteIniValues. False when the
    // user cancelled or the file could not be written.
    bool SaveIniValues(t_ini_scope scope);
    // Writes the table (rows 1..last) or the current group and logs what it wrote.
    bool WriteIniValues(const QString& path, t_ini_scope scope, QString* error = nullptr);
    // Reads a file's value lines into the mirror and the table; the number of lines taken, or
    // -1 with the reason when the file is refused as a whole (ReadIniValueFile), nothing taken.
    // A value the row does not take (ValueProblem) is refused with a warning, as a typed one.
    int LoadIniValues(const QString& path, QString* error = nullptr);
    // "Load Table Values (.INI File)": the dialog, LoadIniValues, then a repaint and the panel.
    void MenuLoadINIClick();

private:
    class Run;
    t_transfer_result ReadAllValues(bool afterConnect);
    void Log(const QString& line) { link_.LogLine(line); }
    QString Stamp() const { return stamp_ ? stamp_() : QString(); }
    void LetQueuedValuesLand();
    // Every row of first..last shows the value ShownValues holds for it.
    void ShowValuesRead(ParamNumber first, ParamNumber last);
    t_transfer_result Finish(const Run& run, const QString& summary);
    // "writing 8500 activates ..." for the first number of the section the module acts on.
    QString SectionAction(const t_section& section) const;
    void RefuseTable(const QString& path, const t_checked_table& checked);
    // The values first..last now agree with the module.
    void ForgetChanges(ParamNumber first, ParamNumber last);

    Link& link_;
    EditorModel& model_;
    EditorView noView_;
    EditorPanel noPanel_;
    EditorPrompter noPrompter_;
    EditorView* view_ = &noView_;
    EditorPanel* panel_ = &noPanel_;
    EditorPrompter* prompter_ = &noPrompter_;
    QString userFolder_;
    QString editorFilesFolder_;
    std::function<QString()> stamp_;
    t_editor_group group_;
    bool valuesKnown_ = false;
};

}  // namespace kj65
