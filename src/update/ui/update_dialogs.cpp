/*
 * Shows the update window's questions as modal Qt message boxes under one caption, and runs every
 * file choice through one shared QFileDialog helper. Each call blocks until the user answers. A
 * cancelled file dialog returns an empty string, which callers take as no choice. Filter lists are
 * built by DialogFilter, so a pattern matches in both letter cases.
 */
#include "update/ui/update_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kj65 {

namespace {

const QString kCaption = QStringLiteral("KJ6.5 Update/Finalize");

QString RunFileDialog(QWidget* parent, const t_file_dialog& d, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, d.title, d.folder);
    dialog.setAcceptMode(mode);
    // Replacing a file is asked by the flow itself ("File exists. Replace?").
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters;
    for (const t_file_filter& f : d.filters)
        filters << DialogFilter(f);
    dialog.setNameFilters(filters);
    // filterEntry counts from 1. A value of 0 or one past the list leaves Qt's own choice of
    // filter.
    if (d.filterEntry >= 1 && d.filterEntry <= filters.size())
        dialog.selectNameFilter(filters.at(d.filterEntry - 1));
    // "*.EXE" becomes "exe", which is added to a typed name that has no suffix. A plain "*" stays
    // "*" after the removal and is skipped because of its wild card.
    const QString ext = QString(d.defaultExt).remove(QStringLiteral("*.")).toLower();
    if (!ext.isEmpty() && !ext.contains(QLatin1Char('*')))
        dialog.setDefaultSuffix(ext);
    // A name with a wild card ("*.ini") is a proposal of the kind of file, not a name.
    if (!d.fileName.isEmpty() && !d.fileName.contains(QLatin1Char('*')))
        dialog.selectFile(d.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString DialogFilter(const t_file_filter& filter)
{
    const QString pattern = QString::fromLatin1(filter.pattern);
    // The pattern as given stays first, and its lower and upper forms are added only when they
    // differ. So "*.BIN" gives "*.BIN *.bin", while "*" gives just "*".
    QStringList patterns{pattern};
    for (const QString& other : {pattern.toLower(), pattern.toUpper()})
        if (!patterns.contains(other))
            patterns << other;
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(filter.name), patterns.join(QLatin1Char(' ')));
}

t_answer UpdateDialogs::AskYesNo(const QString& text)
{
    // No is the default button, so pressing Enter alone does not confirm.
    return QMessageBox::warning(parent_, kCaption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
                   QMessageBox::Yes
               ? t_answer::yes
               : t_answer::no;
}

void UpdateDialogs::ShowSyncFailureBox(const QString& text)
{
    QMessageBox::critical(parent_, kCaption, text, QMessageBox::Ok);
}

QString UpdateDialogs::LocateDreamDfu(const QString& current, const QString& title)
{
    t_file_dialog d;
    d.folder = QFileInfo(current).absolutePath();
    d.filters = OpenFilters();
    // Entry 4 of OpenFilters is preselected. Appending "All files" after it does not move it.
    d.filterEntry = 4;
    d.title = title;
    d.defaultExt = QStringLiteral("*.EXE");
    d.fileName = QStringLiteral("DreamDFU.exe");
    // The tool is a program of the DSP maker's; on other systems it need not end in ".exe".
    d.filters.append(t_file_filter{"All files", "*"});
    return RunFileDialog(parent_, d, QFileDialog::AcceptOpen);
}

bool UpdateDialogs::AskOkCancel(const QString& text)
{
    // Cancel is the default button, so pressing Enter alone does not go on.
    return QMessageBox::warning(parent_, kCaption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void UpdateDialogs::ShowWarning(const QString& text)
{
    QMessageBox::warning(parent_, kCaption, text, QMessageBox::Ok);
}

QString UpdateDialogs::ChooseOpenFile(const t_file_dialog& dialog)
{
    return RunFileDialog(parent_, dialog, QFileDialog::AcceptOpen);
}

QString UpdateDialogs::ChooseSaveFile(const t_file_dialog& dialog)
{
    return RunFileDialog(parent_, dialog, QFileDialog::AcceptSave);
}

}  // namespace kj65
