/*
 * Shows the editor's questions as modal message boxes and file dialogs over the window, and each
 * call blocks until the user answers. The Yes/No and OK/Cancel boxes default to the negative
 * button, so ENTER alone never confirms.
 */
#include "ccsets/ui/cc_set_boxes.h"

#include <QFileDialog>
#include <QMessageBox>

namespace kj65 {

namespace {
const QString kDatFilter = QStringLiteral("DAT (*.dat)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
}  // namespace

bool CcSetBoxes::AskYesNo(const QString& text)
{
    return QMessageBox::warning(parent_, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void CcSetBoxes::ShowWarning(const QString& text) { QMessageBox::warning(parent_, QStringLiteral("Warning"), text); }

void CcSetBoxes::ShowError(const QString& text) { QMessageBox::critical(parent_, QStringLiteral("Error"), text); }

std::optional<QString> CcSetBoxes::ChooseFile(const t_cc_file_dialog& d)
{
    const bool csv = d.kind == t_cc_file_kind::csv;
    QFileDialog dialog(parent_, d.title, d.folder);
    dialog.setNameFilters({kDatFilter, kCsvFilter});
    // The kind picks both the preselected filter and the suffix added to a name typed without one.
    // For example, "set1" with the CSV kind becomes "set1.csv".
    dialog.selectNameFilter(csv ? kCsvFilter : kDatFilter);
    dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("dat"));
    dialog.setAcceptMode(d.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, while opening accepts only an existing file.
    dialog.setFileMode(d.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the flow asks "File exists. Replace?"
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

bool CcSetBoxes::ConfirmReplace(const QString&)
{
    return QMessageBox::question(parent_, QStringLiteral("Confirm"), QStringLiteral("File exists. Replace?"),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace kj65
