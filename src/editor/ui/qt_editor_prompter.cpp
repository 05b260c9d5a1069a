/*
 * Implements the editor's prompter with modal Qt dialogs parented to one widget: a file dialog for
 * open or save choices, an OK/Cancel question and a warning box. QtNameFilters turns the
 * pipe-separated filter string into Qt's "Name (pattern)" form for the file dialog.
 */
#include "editor/ui/qt_editor_prompter.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace kj65 {

QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs of name and pattern, and an odd trailing part is dropped, so
    // "A|*.a|B" gives the single filter "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    return filters;
}

std::optional<QString> QtEditorPrompter::ChooseFile(const t_file_choice& choice)
{
    QFileDialog dialog(parent_, choice.title, choice.folder);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The flows ask "File exists. Replace?" themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = QtNameFilters(choice.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1, so 0 or an index past the list leaves Qt's own choice of filter.
    if (choice.filterIndex >= 1 && choice.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[choice.filterIndex - 1]);
    QString ext = choice.defaultExt;
    // Qt wants the suffix without "*.", so "*.kj6" becomes "kj6".
    dialog.setDefaultSuffix(ext.remove(QStringLiteral("*.")));
    if (!choice.proposedName.isEmpty())
        dialog.selectFile(QDir(choice.folder).filePath(choice.proposedName));
    // Cancel or an empty selection gives nullopt, and only the first selected file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool QtEditorPrompter::Confirm(const QString& question)
{
    // Cancel is the default button, so Escape or a stray Enter both answer no.
    return QMessageBox::question(parent_, QStringLiteral("Confirm"), question, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

void QtEditorPrompter::Inform(const QString& text)
{
    QMessageBox::warning(parent_, QStringLiteral("KJ6.5 Editor"), text, QMessageBox::Ok);
}

}  // namespace kj65
