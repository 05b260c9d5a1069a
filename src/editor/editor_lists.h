#pragma once
// The item lists of the editor's drop-down and code-list editors, and the four files the
// editor reads at start-up.

#include "editor/description_table.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace kj65 {

// File names in the editor files folder, in the order they are checked at start-up.
inline const QString kDescriptionFile = QStringLiteral("KJ65_EditArrDesc.kj6");
inline const QString kAnalogAssignFile = QStringLiteral("KJ65_AnalogAssign.kj6");
inline const QString kButtonAssignFile = QStringLiteral("KJ65_ButtonAssign.kj6");
inline const QString kDropDownsFile = QStringLiteral("KJ65_DropDowns.kj6");
inline const QString kEditorFilesMissing = QStringLiteral("KJ6.5 Editor (kj6) files not found - will terminate now.");

// Columns of the two code lists.
inline constexpr int kCodeListColumns = 5;

// The table and the lists the editor works on.
struct EditorModel {
    DescriptionTable table;
    ShownValues shown;
    QStringList DropDownList;
    ListTable ButtonAssignList{kCodeListColumns};
    ListTable AnalogAssignList{kCodeListColumns};
    // Numbers whose value was set here (in an editor or from an INI file) and is neither stored
    // on the module nor read back from it since.
    QSet<ParamNumber> changed;
};

// The item texts of a drop-down row: item i is value i.
QStringList DropDownItems(const QStringList& dropDownList, ParamNumber n);
// The first row whose code is the value's decimal text; -1 when none.
int EntryOfCode(const ListTable& list, int value);
// The code of a row, -1 when it is no number.
int CodeOfEntry(const ListTable& list, int index);
// The entries of the two code-list combo boxes, one per row: code, two blanks, text; a row
// with code "-1" shows its text (analog) or "-" (button).
QStringList AnalogAssignItems(const ListTable& list);
QStringList ButtonAssignItems(const ListTable& list);

// The first of the four files missing from the folder, or an empty text when all are there.
QString MissingEditorFile(const QString& folder);
// Reads the four files into the model (ShownValues untouched). False with the reason when one
// is missing or cannot be read; the model is then unchanged.
bool LoadEditorFiles(const QString& folder, EditorModel& model, QString* error = nullptr);

}  // namespace kj65
