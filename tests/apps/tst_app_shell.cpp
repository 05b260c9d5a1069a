// Start-up of the three programs: which windows each creates and in which order, which one is
// shown, the log's first lines, the about box and the end of the program.
#include "apps/ui/about_box.h"
#include "apps/ui/app_shell.h"
#include "link/ui/log_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using namespace kj65;

Q_DECLARE_METATYPE(kj65::ProgramKind)

class TestAppShell : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(dir_->filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat);
    }
    void cleanup()
    {
        settings_.reset();
        dir_.reset();
    }

    void createsWindowsInProgramOrder_data()
    {
        QTest::addColumn<ProgramKind>("kind");
        QTest::addColumn<QStringList>("table");    // every window of the program, in order
        QTest::addColumn<QStringList>("created");  // those that exist so far
        const QStringList built = {QStringLiteral("TForm2"), QStringLiteral("TForm5"), QStringLiteral("TAboutBox"),
                                   QStringLiteral("Tdeviceselectbox")};
        const QStringList withMover = {QStringLiteral("TForm2"), QStringLiteral("TForm5"), QStringLiteral("TForm6"),
                                       QStringLiteral("TAboutBox"), QStringLiteral("Tdeviceselectbox")};
        QTest::newRow("editor") << ProgramKind::Editor
                                << QStringList{"TForm1", "TForm2", "TForm3", "TForm4", "TForm5", "TForm6",
                                               "TForm7", "TForm8", "TAboutBox", "Tdeviceselectbox"}
                                << withMover;
        QTest::newRow("panel") << ProgramKind::Panel
                               << QStringList{"TForm4", "TForm2", "TForm3", "TForm5", "TForm6", "TAboutBox",
                                              "Tdeviceselectbox"}
                               << withMover;
        QTest::newRow("updater") << ProgramKind::Updater
                                 << QStringList{"TForm3", "TForm2", "TForm5", "TAboutBox", "Tdeviceselectbox"}
                                 << built;
    }
    void createsWindowsInProgramOrder()
    {
        QFETCH(ProgramKind, kind);
        QFETCH(QStringList, table);
        QFETCH(QStringList, created);
        QCOMPARE(Identity(kind).windows, table);

        AppShell shell(kind, *settings_);
        QCOMPARE(shell.CreationOrder(), created);
        QVERIFY(!shell.Folders().editor_files.isEmpty());

        // Until the program's own main window exists, the log window stands in for it.
        shell.Show();
        QCOMPARE(shell.MainWindow()->objectName(), QStringLiteral("TForm2"));
        for (const QString& name : created)
            QCOMPARE(shell.Window(name)->isVisible(), name == QLatin1String("TForm2"));

        auto* log = static_cast<TForm2*>(shell.Window(QStringLiteral("TForm2")));
        QStringList first;
        for (QTextBlock b = log->Memo1->document()->firstBlock(); b.isValid(); b = b.next())
            first.append(b.text());
        QCOMPARE(first, QStringList({QString(), QStringLiteral("# Welcome to KJ6.5 Com Monitor!"), QString()}));
    }

    void windowsWriteTheirSettingsAtTheEnd()
    {
        { AppShell shell(ProgramKind::Updater, *settings_); }
        for (const char* key : {"LogFormTop", "LogFormLeft", "LogFormHeight", "LogFormWidth"})
            QVERIFY2(settings_->contains(QString::fromLatin1(key)), key);
    }

    void aboutBoxShowsTheProgramVersion_data()
    {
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
        AppShell shell(kind, *settings_);
        shell.Show();
        TAboutBox* about = shell.AboutBox();
        QCOMPARE(about->windowTitle(), QStringLiteral("About KJ6.5 Tools"));
        QCOMPARE(about->ProductName->text(), QStringLiteral("KJ6.5 Tools"));
        QCOMPARE(about->LabelVersion->text(), QStringLiteral("Version 5.61"));
        QVERIFY(!about->ProgramIcon->pixmap().isNull());
        const QStringList lines = about->Comments->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), QStringList({QStringLiteral("Utilities for KJ6.5 Organ Module"), QString(),
                                               QStringLiteral("Requires KJ6.5 firmware 5.08 and up. ")}));
        QVERIFY(lines.size() == 4 && lines[3].contains(QStringLiteral("user-guide")));

        shell.ShowAbout();
        QCOMPARE(about->LabelVersion->text(), version);
        QVERIFY(about->isVisible());
        QVERIFY(!about->isModal());
        QVERIFY(shell.MainWindow()->isVisible());

        QCOMPARE(about->OKButton->text(), QStringLiteral("OK"));
        QVERIFY(about->OKButton->isDefault());
        QTest::keyClick(about, Qt::Key_Return);  // the default button
        QVERIFY(!about->isVisible());
        shell.ShowAbout();
        QTest::mouseClick(about->OKButton, Qt::LeftButton);
        QVERIFY(!about->isVisible());
    }

    void closingTheMainWindowEndsTheProgram()
    {
        AppShell shell(ProgramKind::Panel, *settings_);
        shell.Show();
        QSignalSpy ended(&shell, &AppShell::mainWindowClosed);
        shell.ShowAbout();
        shell.AboutBox()->close();  // another window closing ends nothing
        QTest::qWait(20);
        QCOMPARE(ended.count(), 0);
        shell.MainWindow()->close();
        QTRY_COMPARE(ended.count(), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> settings_;
};

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
