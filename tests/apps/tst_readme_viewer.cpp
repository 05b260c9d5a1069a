// The readme viewer: loading a help file, the missing-file rule, and one viewer shared by the
// windows that show help.
#include "apps/ui/readme_viewer.h"
#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace kj65;

namespace {

// The help files delivered beside the programs.
QString HelpFile(const char* name)
{
    return QDir(qEnvironmentVariable("KJ65_BIN_DIR")).filePath(QStringLiteral("editor_files/") + QLatin1String(name));
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestReadmeViewer : public QObject {
    Q_OBJECT

private slots:
    void startsWithItsDesignedTexts()
    {
        ReadmeViewer viewer;
        QCOMPARE(viewer.windowTitle(), QString());
        QCOMPARE(viewer.LabelCaption->text(), QStringLiteral("Readme Viewer"));
        QVERIFY(viewer.LabelCaption->font().bold());
        QCOMPARE(viewer.Memo1->toPlainText(), QStringLiteral("Memo1"));
        QVERIFY(viewer.Memo1->isReadOnly());
    }

    void loadsTheLinesOfTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("help_test.txt"));
        // CR LF lines in the 8-bit code page: "Leslie" with an e acute, then an empty line.
        Write(path, "Caf\xe9 Leslie\r\n\r\nlast line\r\n");
        ReadmeViewer viewer;
        QVERIFY(viewer.ShowReadme(path, QStringLiteral("Editor Help")));
        QCOMPARE(viewer.windowTitle(), path);
        QCOMPARE(viewer.LabelCaption->text(), QStringLiteral("Editor Help"));
        QCOMPARE(viewer.Memo1->toPlainText(), QStringLiteral("Caf\u00e9 Leslie\n\nlast line"));
    }

    void missingFileChangesNothing()
    {
        ReadmeViewer viewer;
        // At first use the designed texts stay.
        QVERIFY(!viewer.ShowReadme(QStringLiteral("/nonexistent/help_ui.txt"), QStringLiteral("User Interface Help")));
        QCOMPARE(viewer.windowTitle(), QString());
        QCOMPARE(viewer.LabelCaption->text(), QStringLiteral("Readme Viewer"));
        QCOMPARE(viewer.Memo1->toPlainText(), QStringLiteral("Memo1"));

        // Later the previous help stays.
        const QString shown = HelpFile("help_presetmover.txt");
        QVERIFY(viewer.ShowReadme(shown, QStringLiteral("Preset Mover Help")));
        const QString text = viewer.Memo1->toPlainText();
        QTemporaryDir dir;
        QVERIFY(!viewer.ShowReadme(dir.filePath(QStringLiteral("help_ui.txt")), QStringLiteral("User Interface Help")));
        QCOMPARE(viewer.windowTitle(), shown);
        QCOMPARE(viewer.LabelCaption->text(), QStringLiteral("Preset Mover Help"));
        QCOMPARE(viewer.Memo1->toPlainText(), text);
    }

    void unreadableFileKeepsTheTextButSetsTitleAndCaption()
    {
        QTemporaryDir dir;  // a folder exists but cannot be read as a text file
        ReadmeViewer viewer;
        QVERIFY(viewer.ShowReadme(HelpFile("help_editor.txt"), QStringLiteral("Editor Help")));
        const QString text = viewer.Memo1->toPlainText();
        QVERIFY(!viewer.ShowReadme(dir.path(), QStringLiteral("Update Instructions")));
        QCOMPARE(viewer.windowTitle(), dir.path());
        QCOMPARE(viewer.LabelCaption->text(), QStringLiteral("Update Instructions"));
        QCOMPARE(viewer.Memo1->toPlainText(), text);
    }

    // The panel's Help, then the preset mover's Help: one viewer shows the second.
    void panelThenPresetMover()
    {
        ReadmeViewer viewer;
        viewer.show();
        QVERIFY(viewer.ShowReadme(HelpFile("help_ui.txt"), QStringLiteral("User Interface Help")));
        viewer.show();
        const QString path = HelpFile("help_presetmover.txt");
        QVERIFY(viewer.ShowReadme(path, QStringLiteral("Preset Mover Help")));
        QCOMPARE(viewer.windowTitle(), path);
        QCOMPARE(viewer.LabelCaption->text(), QStringLiteral("Preset Mover Help"));
        const std::optional<QStringList> lines = ReadTextLines(path);
        QVERIFY(lines && lines->size() > 5);
        QCOMPARE(viewer.Memo1->toPlainText(), lines->join(QLatin1Char('\n')));
    }

    // Every help file a window names is delivered, as CR LF text the 8-bit code page holds.
    void helpFilesAreDelivered_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"help_editor.txt", "help_customcc.txt", "help_ui.txt", "help_presetmover.txt",
                                 "help_finalize.txt", "help_updater.txt"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void helpFilesAreDelivered()
    {
        QFETCH(QString, name);
        QFile f(HelpFile(name.toLatin1().constData()));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.size() > 200);
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith("\r\n"));
        bool eightBit = false;
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            QVERIFY2(b >= 0x20 || c == '\r' || c == '\n' || c == '\t', "control character");
            eightBit = eightBit || b >= 0x80;
        }
        // Text saved as UTF-8 would show garbled: it decodes as UTF-8 and uses 8-bit bytes.
        QStringDecoder utf8(QStringDecoder::Utf8);
        utf8.decode(bytes);
        QVERIFY2(!eightBit || utf8.hasError(), "saved as UTF-8");
    }
};

QTEST_MAIN(TestReadmeViewer)
#include "tst_readme_viewer.moc"
