// Start-up of the three programs: which windows each creates and in which order, which one is
// shown, the log's first lines, the about box and the end of the program.
#include "apps/programs/editor_shell.h"
#include "apps/programs/panel_shell.h"
#include "apps/programs/updater_shell.h"
#include "apps/ui/about_box.h"
#include "apps/ui/readme_viewer.h"
#include "editor/ui/editor_window.h"
#include "editor/ui/find_dialog.h"
#include "link/ui/log_window.h"
#include "panel/ui/panel_window.h"
#include "update/ui/update_window.h"
#include "test_waits.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace kj65;

// Registering ProgramKind as a metatype lets it serve as a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(kj65::ProgramKind)

namespace {

// The Editor case breaks out to the shared return after the switch, so an editor shell is also
// what any value not listed in the switch gets.
std::unique_ptr<AppShell> MakeShell(ProgramKind kind, QSettings& settings)
{
    switch (kind) {
    case ProgramKind::Panel:
        return std::make_unique<PanelShell>(settings);
    case ProgramKind::Updater:
        return std::make_unique<UpdaterShell>(settings);
    case ProgramKind::Editor:
        break;
    }
    return std::make_unique<EditorShell>(settings);
}

// The shell's window with that object name, null when the program has none.
QWidget* WindowNamed(const AppShell& shell, const QString& objectName)
{
    // Returns the first window whose object name matches. The null result lets tests compare
    // whether a window exists with whether its action or menu entry is enabled.
    for (QWidget* w : shell.Windows())
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

}  // namespace

class TestAppShell : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh temporary folder and INI file, so the settings one test's windows
    // write are never read by the next.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(dir_->filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat);
    }
    void cleanup()
    {
        // The settings are released before the folder, so a QSettings sync on destruction still
        // finds its directory.
        settings_.reset();
        dir_.reset();
    }

    void createsWindowsInProgramOrder_data()
    {
        QTest::addColumn<ProgramKind>("kind");
        QTest::addColumn<QStringList>("table");    // every window of the program, in order
        QTest::addColumn<QStringList>("created");  // those that exist so far
        QTest::addColumn<QString>("main");         // the window shown at start
        // In every row the created list equals the program's table, so each program creates all
        // its windows at start-up, in table order.
        QTest::newRow("editor") << ProgramKind::Editor
                                << QStringList{"TForm1", "TForm2", "TForm3", "TForm4", "TForm5", "TForm6",
                                               "TForm7", "TForm8", "TAboutBox", "Tdeviceselectbox"}
                                << QStringList{"TForm1", "TForm2", "TForm3", "TForm4", "TForm5", "TForm6", "TForm7",
                                               "TForm8", "TAboutBox", "Tdeviceselectbox"}
                                << "TForm1";
        QTest::newRow("panel") << ProgramKind::Panel
                               << QStringList{"TForm4", "TForm2", "TForm3", "TForm5", "TForm6", "TAboutBox",
                                              "Tdeviceselectbox"}
                               << QStringList{"TForm4", "TForm2", "TForm3", "TForm5", "TForm6", "TAboutBox",
                                              "Tdeviceselectbox"}
                               << "TForm4";
        QTest::newRow("updater") << ProgramKind::Updater
                                 << QStringList{"TForm3", "TForm2", "TForm5", "TAboutBox", "Tdeviceselectbox"}
                                 << QStringList{"TForm3", "TForm2", "TForm5", "TAboutBox", "Tdeviceselectbox"}
                                 << "TForm3";
    }
    void createsWindowsInProgramOrder()
    {
        QFETCH(ProgramKind, kind);
        QFETCH(QStringList, table);
        QFETCH(QStringList, created);
        QFETCH(QString, main);
        // Checking the declared table before building the shell separates a wrong table from a
        // wrong creation order.
        QCOMPARE(Identity(kind).windows, table);

        const std::unique_ptr<AppShell> made = MakeShell(kind, *settings_);
        AppShell& shell = *made;
        QCOMPARE(shell.CreationOrder(), created);
        QVERIFY(!shell.Folders().editor_files.isEmpty());

        // After Show, the loop below expects exactly the main window visible and every other
        // created window hidden.
        shell.Show();
        QCOMPARE(shell.MainWindow()->objectName(), main);
        for (const QString& name : created)
            QCOMPARE(WindowNamed(shell, name)->isVisible(), name == main);

        LogWindow* log = shell.Log();
        // The log window is named TForm2 in all three programs.
        QCOMPARE(log->objectName(), QStringLiteral("TForm2"));
        QStringList first;
        // Every block of the log's memo is collected so the first three lines can be compared: an
        // empty line, the welcome and another empty line.
        for (QTextBlock b = log->Memo1->document()->firstBlock(); b.isValid(); b = b.next())
            first.append(b.text());
        // The welcome comes first; windows created after the log may add their own lines.
        QCOMPARE(first.mid(0, 3), QStringList({QString(), QStringLiteral("# Welcome to KJ6.5 Com Monitor!"), QString()}));
    }

    void updaterOpensTheLogWindowFromItsMenu()
    {
        UpdaterShell shell(*settings_);
        shell.Show();
        auto* update = qobject_cast<UpdateWindow*>(shell.MainWindow());
        QVERIFY(update);
        // The action is polled with a generous timeout rather than checked at once, because it may
        // not yet be enabled right after Show.
        QTRY_VERIFY_WITH_TIMEOUT(update->LogWindow1->isEnabled(), kj65::test::kGenerousWaitMs);
        update->LogWindow1->trigger();
        QVERIFY(WindowNamed(shell, QStringLiteral("TForm2"))->isVisible());
        QVERIFY(!update->ParameterEditor1->isEnabled());  // the updater has no editor
    }

    // The editor reaches the other windows through the shell: the log window and the find dialog
    // exist, the windows other programs' developers add later are disabled until they do.
    void editorOpensTheOtherWindowsThroughTheShell()
    {
        EditorShell shell(*settings_);
        shell.Show();
        auto* editor = qobject_cast<EditorWindow*>(shell.MainWindow());
        QVERIFY(editor);
        QVERIFY(editor->FilesLoaded());
        kj65::test::Tick(editor->Timer1);
        const std::pair<const char*, const char*> items[] = {{"abDBPanel1", "TForm4"},
                                                             {"UpdateFinalize1", "TForm3"},
                                                             {"PresetMover1", "TForm6"},
                                                             {"OpenMIDICCEditor1", "TForm7"},
                                                             {"LogWindow1", "TForm2"}};
        // Each menu action must be enabled exactly when the shell has the window it opens.
        for (const auto& [action, window] : items)
            QCOMPARE(editor->Action(QLatin1String(action))->isEnabled(), WindowNamed(shell, QLatin1String(window)) != nullptr);
        editor->Action(QStringLiteral("LogWindow1"))->trigger();
        QVERIFY(WindowNamed(shell, QStringLiteral("TForm2"))->isVisible());

        editor->Action(QStringLiteral("FindParam"))->trigger();
        auto* find = qobject_cast<FindDialog*>(WindowNamed(shell, QStringLiteral("TForm8")));
        QVERIFY(find->isVisible());
        // Typing a parameter number and pressing Return in the find field must move the editor's
        // current row to one whose first cell reads 1498.
        find->Edit1->setText(QStringLiteral("1498"));
        QTest::keyClick(find->Edit1, Qt::Key_Return);
        QCOMPARE(editor->Model().table.Cell(0, editor->CurrentRow()), QStringLiteral("1498"));

        editor->Action(QStringLiteral("HelpWindow2"))->trigger();
        QCOMPARE(shell.Readme()->LabelCaption->text(), QStringLiteral("Editor Help"));
        QVERIFY(shell.Readme()->isVisible());
    }

    void windowsWriteTheirSettingsAtTheEnd()
    {
        { UpdaterShell shell(*settings_); }
        for (const char* key : {"LogFormTop", "LogFormLeft", "LogFormHeight", "LogFormWidth", "FinalizeFormTop",
                                "FinalizeFormLeft", "FinalizeFormHeight", "FinalizeDreamDfuPath"})
            QVERIFY2(settings_->contains(QString::fromLatin1(key)), key);
        {
            // The panel is shown and its main window closed before the shell is destroyed, and
            // only then are its position keys checked.
            PanelShell shell(*settings_);
            shell.Show();
            shell.MainWindow()->close();
        }
        for (const char* key : {"PanelFormTop", "PanelFormLeft"})
            QVERIFY2(settings_->contains(QString::fromLatin1(key)), key);
    }

    void aboutBoxShowsTheProgramVersion_data()
    {
        // The editor reports 5.625 while the panel and updater report 5.622, so the version text
        // depends on the program.
        QTest::addColumn<ProgramKind>("kind");
        QTest::addColumn<QString>("version");
        QTest::newRow("editor") << ProgramKind::Editor << "Version 5.625";
        QTest::newRow("panel") << ProgramKind::Panel << "Version 5.622";
        QTest::newRow("updater") << ProgramKind::Updater << "Version 5.622";
    }
    void aboutBoxShowsTheProgramVersion()
    {
        QFETCH(ProgramKind, kind);
        QFETCH(QString, version);
        const std::unique_ptr<AppShell> made = MakeShell(kind, *settings_);
        AppShell& shell = *made;
        shell.Show();
        AboutBox* about = shell.About();
        QCOMPARE(about->windowTitle(), QStringLiteral("About KJ6.5 Tools"));
        QCOMPARE(about->ProductName->text(), QStringLiteral("KJ6.5 Tools"));
        // Before ShowAbout the label holds the shared Version 5.61; only ShowAbout replaces it
        // with the program's own version.
        QCOMPARE(about->LabelVersion->text(), QStringLiteral("Version 5.61"));
        QVERIFY(!about->ProgramIcon->pixmap().isNull());
        const QStringList lines = about->Comments->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), QStringList({QStringLiteral("Utilities for KJ6.5 Organ Module"), QString(),
                                               QStringLiteral("Requires KJ6.5 firmware 5.08 and up. ")}));
        // The comments text must have exactly four lines, the last one mentioning the user guide.
        QVERIFY(lines.size() == 4 && lines[3].contains(QStringLiteral("user-guide")));

        shell.ShowAbout();
        QCOMPARE(about->LabelVersion->text(), version);
        QVERIFY(about->isVisible());
        // The about box is modeless and the main window stays visible behind it.
        QVERIFY(!about->isModal());
        QVERIFY(shell.MainWindow()->isVisible());

        QCOMPARE(about->OKButton->text(), QStringLiteral("OK"));
        QVERIFY(about->OKButton->isDefault());
        // Return closes the box through its default OK button. The box is then reopened to check
        // that a mouse click on OK closes it too.
        QTest::keyClick(about, Qt::Key_Return);  // the default button
        QVERIFY(!about->isVisible());
        shell.ShowAbout();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
        QVERIFY(!about->isVisible());
    }

    void panelReachesTheOtherWindowsThroughTheShell()
    {
        PanelShell shell(*settings_);
        shell.Show();
        // The cast is unchecked; it relies on the panel shell's main window being a PanelWindow.
        auto* panel = static_cast<PanelWindow*>(shell.MainWindow());
        QTest::mouseClick(panel->BtnHelpPage, Qt::LeftButton);
        QVERIFY(shell.Readme()->isVisible());
        QCOMPARE(shell.Readme()->LabelCaption->text(), QStringLiteral("User Interface Help"));
        // A missing help text is said in the log instead of showing an empty viewer.
        shell.Readme()->hide();
        // A help file that does not exist must leave the viewer hidden. The log line is awaited
        // with QTRY because it need not appear at once.
        shell.ShowReadme(shell.Folders().editor_files + QStringLiteral("no_such_help.txt"), QStringLiteral("Help"));
        QVERIFY(!shell.Readme()->isVisible());
        LogWindow* log = shell.Log();
        QTRY_VERIFY_WITH_TIMEOUT(log->Memo1->toPlainText().contains(QStringLiteral("### ERROR: Help text not found: ")), kj65::test::kGenerousWaitMs);
        QTest::mouseClick(panel->Button8, Qt::LeftButton);
        QVERIFY(WindowNamed(shell, QStringLiteral("TForm2"))->isVisible());
        // The preset mover button follows the presence of TForm6, as the editor's actions do.
        QCOMPARE(panel->BtnPresetMover->isEnabled(), WindowNamed(shell, QStringLiteral("TForm6")) != nullptr);

        // The Window menu offers the windows this build has; the others stay disabled.
        QMenu* windows = panel->menuBar()->actions().first()->menu();
        // Emitting aboutToShow by hand stands in for opening the menu, so whatever the menu does
        // before it is shown runs before the checks.
        emit windows->aboutToShow();
        const std::pair<const char*, const char*> items[] = {
            {"Log Window", "TForm2"}, {"Update/Finalize...", "TForm3"}, {"Preset Mover", "TForm6"}};
        // The menu must hold exactly these three entries, in this order.
        QCOMPARE(windows->actions().size(), qsizetype(std::size(items)));
        for (int i = 0; i < windows->actions().size(); ++i) {
            QCOMPARE(windows->actions()[i]->text(), QString::fromLatin1(items[i].first));
            QCOMPARE(windows->actions()[i]->isEnabled(), WindowNamed(shell, QString::fromLatin1(items[i].second)) != nullptr);
        }
        // The log window exists in every program, so its entry is always enabled.
        QVERIFY(windows->actions()[0]->isEnabled());
    }

    void closingTheMainWindowEndsTheProgram()
    {
        PanelShell shell(*settings_);
        shell.Show();
        QSignalSpy ended(&shell, &AppShell::mainWindowClosed);
        shell.ShowAbout();
        shell.About()->close();  // another window closing ends nothing
        // Waiting briefly gives a queued emission time to arrive, so a count of 0 means closing
        // the about box really ended nothing.
        QTest::qWait(20);
        QCOMPARE(ended.count(), 0);
        shell.MainWindow()->close();
        // The signal is awaited with a timeout, because closing the main window may report it
        // after the close call returns.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kj65::test::kGenerousWaitMs);
    }

private:
    // The folder and settings are held by pointer so that init and cleanup can recreate them for
    // every test.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> settings_;
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT test class is declared
// in this .cpp file.
QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
