/*
 * Builds the item texts for the editor's drop-down and code-list editors and loads the four editor
 * files into EditorModel. Drop-down items come from the CSV lines of DropDownList whose first
 * field matches the parameter number; a star in that field stands for any ending. LoadEditorFiles
 * first checks that all four files exist, then reads them into local tables. It moves them into
 * the model only after every read succeeded, so a failure leaves the model as it was.
 */
#include "editor/editor_lists.h"

#include "common/csv_line.h"
#include "common/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace kj65 {

namespace {
const QString kNoCode = QStringLiteral("-1");
const QString kStar = QStringLiteral("*");

// A key without a star must equal the number's text. With a star, only the text before it counts,
// and it must begin the number. Example: "14*" matches "1402" and "14" but not "1502"; "*" matches
// every number; text after the star is ignored.
bool KeyMatches(const QString& key, const QString& number)
{
    const qsizetype star = key.indexOf(kStar);
    if (star < 0)
        return key == number;
    const QString head = key.left(star);
    return number.left(head.size()) == head && number.size() >= head.size();
}

// Rows with code "-1" show noCodeText when it is given, else their own text; every other row shows
// code, two blanks, text. There is one item per row, in row order, so an item's index is its row.
QStringList CodeListItems(const ListTable& list, const QString* noCodeText)
{
    QStringList items;
    for (int r = 0; r < list.RowCount(); ++r) {
        const QString code = list.Cell(0, r);
        const QString text = list.Cell(1, r);
        if (code == kNoCode)
            items.append(noCodeText ? *noCodeText : text);
        else
            items.append(code + QStringLiteral("  ") + text);
    }
    return items;
}
}  // namespace

QStringList DropDownItems(const QStringList& dropDownList, ParamNumber n)
{
    const QString number = QString::number(n);
    QStringList items;
    // Lines with fewer than two fields are skipped, and matching items keep the file's order.
    for (const QString& line : dropDownList) {
        const QStringList fields = SplitCsvLine(line);
        if (fields.size() >= 2 && KeyMatches(fields[0], number))
            items.append(fields[1]);
    }
    return items;
}

int EntryOfCode(const ListTable& list, int value)
{
    // The cell is compared as text, so a cell such as "05" or " 5" does not match 5.
    const QString code = QString::number(value);
    for (int r = 0; r < list.RowCount(); ++r) {
        if (list.Cell(0, r) == code)
            return r;
    }
    return -1;
}

int CodeOfEntry(const ListTable& list, int index) { return CellNumber(list.Cell(0, index)).value_or(-1); }

QStringList AnalogAssignItems(const ListTable& list) { return CodeListItems(list, nullptr); }

QStringList ButtonAssignItems(const ListTable& list)
{
    static const QString dash = QStringLiteral("-");
    return CodeListItems(list, &dash);
}

QString MissingEditorFile(const QString& folder)
{
    const QDir dir(folder);
    // The files are checked in this fixed order, and only the first missing name is reported.
    for (const QString& name : {kDescriptionFile, kAnalogAssignFile, kButtonAssignFile, kDropDownsFile}) {
        if (!QFileInfo(dir.filePath(name)).isFile())
            return name;
    }
    return {};
}

bool LoadEditorFiles(const QString& folder, EditorModel& model, QString* error)
{
    const QString missing = MissingEditorFile(folder);
    if (!missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 is missing").arg(missing);
        return false;
    }
    const QDir dir(folder);
    DescriptionTable table;
    ListTable analog(kCodeListColumns);
    ListTable button(kCodeListColumns);
    // The chain stops at the first load that fails, and that load's reason is left in error.
    if (!LoadDescriptionTable(dir.filePath(kDescriptionFile), table, error) ||
        !LoadListTable(dir.filePath(kAnalogAssignFile), analog, error) ||
        !LoadListTable(dir.filePath(kButtonAssignFile), button, error))
        return false;
    const std::optional<QStringList> dropDowns = ReadTextLines(dir.filePath(kDropDownsFile));
    if (!dropDowns) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(kDropDownsFile);
        return false;
    }
    // This is reached only when every file was read; ShownValues and the change marks stay as they
    // were.
    model.table = std::move(table);
    model.AnalogAssignList = std::move(analog);
    model.ButtonAssignList = std::move(button);
    model.DropDownList = *dropDowns;
    return true;
}

}  // namespace kj65
