/*
 * Helpers shared by the editor tests. They build paths into the test-data folder named by
 * KJ65_EDITOR_TEST_DATA, build tables from lines or load the test file, and read and write raw
 * file bytes. They also construct ModuleRig and EditorCoreTest, which copy every batch of LinkLog
 * lines into their own list.
 */
#include "editor_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kj65::test {

QString EditorTestData(const QString& name) { return QStringLiteral(KJ65_EDITOR_TEST_DATA "/") + name; }

DescriptionTable TableOf(const QStringList& lines)
{
    DescriptionTable table;
    table.cells.SetLines(lines);
    table.Rebuild();
    return table;
}

DescriptionTable TestTable()
{
    DescriptionTable table;
    QString error;
    // EXPECT rather than ASSERT because the function returns a value. A failed load records a test
    // failure and returns whatever the table holds.
    EXPECT_TRUE(LoadDescriptionTable(EditorTestData(kTestDescription), table, &error)) << error.toStdString();
    return table;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE returns from this void helper when the file cannot be opened, so nothing is
    // written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QStringList ModuleRig::LogLines()
{
    // Pending events are processed first, so log lines delivered through the event loop are in the
    // list before it is returned.
    QCoreApplication::processEvents();
    return log_;
}

ModuleRig::ModuleRig(t_rig_link kind) : ModuleStack(kind)
{
    QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log_ += l; });
    // The log connection is made before Connect and ReadBoardInfo, so the lines they log are
    // collected.
    Connect();
    link.ReadBoardInfo();
}

EditorCoreTest::EditorCoreTest()
{
    QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
    // Clearing the link log also empties the test's copy, so the two stay in step.
    QObject::connect(&ctx.log, &LinkLog::cleared, [this] { log.clear(); });
    model.table = TestTable();
    transfers.SetView(&view);
    transfers.SetPanel(&panel);
    transfers.SetPrompter(&prompter);
    transfers.SetUserFolder(dir.path());
    transfers.SetEditorFilesFolder(dir.path());
    // A fixed stamp makes the INI files written in these tests the same on every run.
    transfers.SetStamp([] { return kTestStamp; });
}

QStringList EditorCoreTest::Log()
{
    QCoreApplication::processEvents();
    return log;
}

QString EditorCoreTest::Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

std::unique_ptr<ModuleRig> MakeRig(RigKind kind)
{
    return std::make_unique<ModuleRig>(kind);
}

}  // namespace kj65::test
