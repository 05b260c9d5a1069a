// The parameter-table commands: saving the module's values as an INI value file, and checking a
// description table before the editor gets it.

#include "apps/folder_record.h"
#include "cli/cli_command_runs.h"
#include "editor/editor_flows.h"
#include "editor/editor_transfers.h"
#include "editor/table_check.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kj65::cli {

namespace {

// The folder whose list files go with the description table at path: its own folder when all
// three lists are there, else the shipped ones.
QString ListsFolderFor(const QString& path)
{
    const QString beside = QFileInfo(path).absolutePath();
    bool listsBeside = true;
    for (const QString& name : {kAnalogAssignFile, kButtonAssignFile, kDropDownsFile})
        listsBeside = listsBeside && QFileInfo(QDir(beside).filePath(name)).isFile();
    return listsBeside ? beside : ProgramFolders().editor_files;
}

// The four files of the lists' folder. False with the reason.
bool LoadLists(const QString& listsFolder, EditorModel& model, QString& why)
{
    const QString missing = MissingEditorFile(listsFolder);
    if (!missing.isEmpty()) {
        why = QStringLiteral("%1 is missing from %2").arg(missing, listsFolder);
        return false;
    }
    return LoadEditorFiles(listsFolder, model, &why);
}

// The description table at path with the list files that go with it. False with the reason.
bool LoadTable(const QString& path, EditorModel& model, QString& why)
{
    const QString listsFolder = ListsFolderFor(path);
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("no file ") + path;
        return false;
    }
    if (!LoadLists(listsFolder, model, why))
        return false;
    // The description file the folder holds under its fixed name is replaced by the one named.
    if (QFileInfo(path).canonicalFilePath() != QFileInfo(QDir(listsFolder).filePath(kDescriptionFile)).canonicalFilePath())
        return LoadDescriptionTable(path, model.table, &why);
    return true;
}

}  // namespace

int RunSaveIni(Session& s, const QStringList&)
{
    const GlobalOptions& o = s.Options();
    const QString tablePath =
        o.tablePath.isEmpty() ? QDir(ProgramFolders().editor_files).filePath(kDescriptionFile) : o.tablePath;
    int number = 0;
    if (!o.group.isEmpty() && !ParseNumber(o.group, number))
        return UsageError(s, QStringLiteral("not a parameter number: %1").arg(o.group));
    EditorModel model;
    QString why;
    if (!LoadTable(tablePath, model, why)) {
        s.Err() << "kj65: " << why << '\n';
        return kLinkFailed;
    }
    std::optional<int> row;
    if (!o.group.isEmpty()) {
        row = RowOfParam(model.table, number);
        if (!row || model.table.IsHeaderRow(*row))
            return UsageError(s, QStringLiteral("no row of %1 holds parameter %2").arg(tablePath).arg(number));
    }
    if (!s.Connect())
        return kLinkFailed;
    // The firmware version decides how the edit page is read, as when the editor connects.
    Link& link = s.GetLink();
    if (!link.ReadBoardInfo()) {
        s.Err() << "kj65: the board information could not be read; no file was written\n";
        return kLinkFailed;
    }
    if (link.BoardInfo.FirmwareVersion < kFirstTableFirmware - 1e-9) {
        s.Err() << "kj65: firmware " << link.BoardInfo.FirmwareVersionStr
                << " is deprecated, its parameters are not valid; no file was written. Please update the module.\n";
        return kLinkFailed;
    }
    EditorTransfers transfers(link, model);
    transfers.InstallHooks();
    t_transfer_result result;
    if (row) {
        transfers.SetCurrentRow(*row);
        result = transfers.GetGroupValues();
    } else {
        result = transfers.GetAllValues();
    }
    if (!result.ok) {
        s.Err() << "kj65: reading the values failed (" << result.error << "); no file was written\n";
        return kLinkFailed;
    }
    if (!transfers.WriteIniValues(o.outputFile, row ? t_ini_scope::group : t_ini_scope::table, &why)) {
        s.Err() << "kj65: cannot write " << o.outputFile << ": " << why << '\n';
        return kLinkFailed;
    }
    s.Err() << result.values << " values read, written to " << o.outputFile << '\n';
    return kOk;
}

int RunTableCheck(Session& s, const QStringList& args)
{
    const QString& path = args[0];
    EditorModel lists;
    QString why;
    if (!QFileInfo(path).isFile()) {
        s.Err() << "kj65: no file " << path << '\n';
        return kLinkFailed;
    }
    if (!LoadLists(ListsFolderFor(path), lists, why)) {
        s.Err() << "kj65: " << why << '\n';
        return kLinkFailed;
    }
    const t_checked_table checked = CheckDescriptionFile(path, lists);
    if (!checked.read) {
        s.Err() << "kj65: " << checked.error << '\n';
        return kLinkFailed;
    }
    const DescriptionTable& table = checked.table;
    const QList<t_section> sections = TableSections(table);
    s.Out() << std::max(table.RowCount() - 1, 0) << " rows, " << sections.size() << " sections:\n";
    for (const t_section& section : sections) {
        const QString title = table.IsHeaderRow(section.firstRow - 1) ? table.Cell(desc_col::Description, section.firstRow - 1)
                                                                      : QString();
        s.Out() << QStringLiteral("  line %1: %2..%3 (%4 rows) %5\n")
                       .arg(section.firstRow + 1, 4)
                       .arg(section.firstNumber, 4)
                       .arg(section.firstNumber + section.count - 1, -4)
                       .arg(section.count, 3)
                       .arg(PrintableCell(title));
    }
    if (checked.problems.isEmpty()) {
        s.Out() << "no problems\n";
        return kOk;
    }
    const qsizetype n = checked.problems.size();
    s.Out() << n << (n == 1 ? " problem:\n" : " problems:\n");
    for (const QString& p : checked.problems)
        s.Out() << "  " << p << '\n';
    return kLinkFailed;
}

}  // namespace kj65::cli
