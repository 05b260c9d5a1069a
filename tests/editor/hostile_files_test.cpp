// The editor's loaders against the hostile-file corpus and their own bad files: "Open Table"
// and "Load Table Values (.INI File)" refuse each with a clear message and leave the table and
// the module as they were; and a table saved and read back keeps each cell or says which not.
#include "editor/table_check.h"
#include "editor_fixture.h"
#include "hostile_corpus.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

// The corpus plus the files of one folder of the tests' data.
std::vector<HostileFile> CorpusAnd(const QString& folder)
{
    // Starts from the shared hostile corpus and appends every regular file of the named test-data
    // folder, sorted by name. A bad file added to that folder therefore joins each loop below
    // without editing a test, and its file name becomes the SCOPED_TRACE label that identifies a
    // failing iteration.
    std::vector<HostileFile> files = HostileCorpus();
    const QDir dir(EditorTestData(folder));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        files.push_back({name, dir.filePath(name)});
    return files;
}

// Collects count parameter values, starting at first, one char each, so that a whole range can be
// compared in a single EXPECT_EQ. For example, first 1000 and count 512 cover parameters 1000
// through 1511.
QByteArray MirrorBytes(const ParamMirror& mirror, ParamNumber first, int count)
{
    QByteArray bytes;
    for (ParamNumber n = first; n < first + count; ++n)
        bytes.append(char(mirror.Get(n)));
    return bytes;
}

// The editor over the test table and a connected virtual module, every value read.
class EditorLoaders : public ::testing::Test {
protected:
    // The order of the steps matters. The log slots are connected before GetAllValues so that its
    // lines reach `log`. View, prompter and hooks are installed before any transfer runs. The
    // module trace is cleared last, so each test sees only the traffic it caused itself.
    void SetUp() override
    {
        ASSERT_TRUE(rig.link.IsConnected());
        // Keeps `log` in step with the link log: appended lines are added to it, and a cleared
        // link log empties it. This is how a test can see that OpenTable dropped an earlier line.
        QObject::connect(&rig.ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
        QObject::connect(&rig.ctx.log, &LinkLog::cleared, [this] { log.clear(); });
        model.table = TestTable();
        model.DropDownList = {"1003,Off", "1003,On"};
        transfers.SetView(&view);
        transfers.SetPrompter(&prompter);
        transfers.InstallHooks();
        ASSERT_TRUE(transfers.GetAllValues().ok);
        rig.module.Trace().Clear();
    }
    // Processes pending events first, so that lines delivered through the linesAppended signal are
    // in `log` before it is returned. After a transfer, tests read the log through this method
    // rather than through the field.
    QStringList Log()
    {
        QCoreApplication::processEvents();
        return log;
    }
    // Returns a copy, so a snapshot taken before a load can be compared with the table's rows
    // afterwards.
    QList<QStringList> Cells() const { return model.table.cells.rows; }

    // Counts TableLoaded calls. A refused file must leave the count at zero, and an accepted file
    // raises it to one.
    struct CountingView : EditorRecordingView {
        void TableLoaded() override { ++loads; }
        int loads = 0;
    } view;
    QTemporaryDir dir;
    SerialRig rig;
    EditorModel model;
    EditorAnswers prompter;
    // Declared after rig and model because its initializer uses both, and members are initialized
    // in the order they are declared.
    EditorTransfers transfers{rig.link, model};
    QStringList log;
};

// For every file the test checks that the cells, the mirror values 1000..1511 and the module
// traffic are all unchanged. It also checks that the view is never told of a load, that exactly
// one dialog informs the user, and that the first log line names the file and says the table
// stays.
TEST_F(EditorLoaders, OpenTableRefusesEveryHostileFileAndKeepsTheTable)
{
    const QList<QStringList> before = Cells();
    const QByteArray mirror = MirrorBytes(rig.ctx.mirror, 1000, 512);
    for (const HostileFile& f : CorpusAnd(QStringLiteral("bad_tables"))) {
        SCOPED_TRACE(f.name.toStdString());
        prompter.file = f.path;
        // Reset for each file, so that the informed count and the log lines belong to this file
        // alone.
        prompter.informed.clear();
        log.clear();
        transfers.OpenTable();
        EXPECT_EQ(Cells(), before);
        EXPECT_EQ(view.loads, 0);
        // No line may reach the module, so a refused table must not cause any transfer.
        EXPECT_TRUE(rig.module.Trace().Lines().isEmpty()) << rig.module.Trace().Lines().join('\n').toStdString();
        EXPECT_EQ(MirrorBytes(rig.ctx.mirror, 1000, 512), mirror);
        const QStringList lines = Log();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith("### ERROR: Table not opened: " + f.name)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith("the table stays as it was")) << lines[0].toStdString();
        EXPECT_LE(lines.size(), 22);  // at most 20 problems, then a pointer to kj65 table-check
        ASSERT_EQ(prompter.informed.size(), 1);
        EXPECT_TRUE(prompter.informed[0].contains("The table stays as it was.")) << prompter.informed[0].toStdString();
    }
    // choices is never cleared in the loop, so last() is the dialog opened for the final file.
    EXPECT_EQ(prompter.choices.last().filter, "KJ6|*.kj6");  // description files only
}

TEST_F(EditorLoaders, OpenTableTakesAFileThatPassesTheCheck)
{
    // A minimal table that passes: a title row, one header carrying the jump key "Upper DB", and
    // parameter 1700. That makes three rows in all, with 1700 at row index 2.
    WriteBytes(dir.filePath("good.kj6"), "Param,Description,Value,Dest,Max,Editor,Help,Remark,\r\n"
                                         "#,Only,,\"Upper DB\",,,,,\r\n1700,\"Other row\",3,eep_x,,Track,,,\r\n");
    prompter.file = dir.filePath("good.kj6");
    log.append("before");
    transfers.OpenTable();
    // RowCount includes the title row.
    EXPECT_EQ(model.table.RowCount(), 3);
    EXPECT_EQ(RowOfParam(model.table, 1700), 2);
    EXPECT_EQ(view.loads, 1);
    EXPECT_FALSE(Log().contains("before"));  // cleared, then every value read again
    EXPECT_TRUE(Log().contains("# Done!")) << Log().join('\n').toStdString();
    EXPECT_TRUE(prompter.informed.isEmpty());
}

// Files missing from `taken` are expected to be refused as a whole. The two files listed are
// expected to load with that many values taken.
TEST_F(EditorLoaders, IniImportRefusesHostileFilesAndValuesNoRowTakes)
{
    // What each file comes to: -1 refused as a whole, else the number of values taken.
    const QMap<QString, int> taken = {
        {"cr-only.txt", 2},         // WEN=1, 1000=5, 1001=6, WEN=0 with CR line ends: a value file
        {"out-of-range.ini", 1},    // 1600=300 and 1601=-1 refused, 1000=7 taken
    };
    // Taken once. The branch for accepted files puts these rows back after each such file, so
    // every file starts from the same table.
    const QList<QStringList> before = Cells();
    for (const HostileFile& f : CorpusAnd(QStringLiteral("bad_ini"))) {
        SCOPED_TRACE(f.name.toStdString());
        const int expected = taken.value(f.name, -1);
        // Taken again for each file, because an accepted file earlier in the loop may already have
        // changed the mirror.
        const QByteArray mirror = MirrorBytes(rig.ctx.mirror, 0, 10000);
        log.clear();
        prompter.file = f.path;
        prompter.informed.clear();
        transfers.MenuLoadINIClick();
        // Loading an INI file must send nothing to the module, whether the file is refused or
        // accepted.
        EXPECT_TRUE(rig.module.Trace().Lines().isEmpty()) << rig.module.Trace().Lines().join('\n').toStdString();
        const QStringList lines = Log();
        if (expected < 0) {
            EXPECT_EQ(Cells(), before);
            EXPECT_EQ(MirrorBytes(rig.ctx.mirror, 0, 10000), mirror);
            // A refused file produces exactly one error line, together with exactly one dialog
            // that starts with the file name.
            EXPECT_EQ(lines.filter("### ERROR: Not loaded: ").size(), 1) << lines.join('\n').toStdString();
            ASSERT_EQ(prompter.informed.size(), 1);
            EXPECT_TRUE(prompter.informed[0].startsWith(f.name + " is not loaded: ")) << prompter.informed[0].toStdString();
        } else {
            EXPECT_TRUE(lines.contains(QStringLiteral("# %1 values read.").arg(expected))) << lines.join('\n').toStdString();
            EXPECT_TRUE(prompter.informed.isEmpty());
            model.table.cells.rows = before;  // the next file starts from the same table
            // The rows were assigned directly, so Rebuild is called, as it is after LoadListTable
            // in the save test below.
            model.table.Rebuild();
        }
    }
}

// In out-of-range.ini, 1600=300 exceeds its row's maximum of 127, and 1601=-1 is not even a value
// line. Only 1000=7 is taken, into the Value cell of row 2, and the mirror for 1600..1601 stays
// unchanged.
TEST_F(EditorLoaders, IniValuesFollowTheRuleOfATypedValue)
{
    prompter.file = EditorTestData("bad_ini/out-of-range.ini");
    const QByteArray before1600 = MirrorBytes(rig.ctx.mirror, 1600, 2);
    transfers.MenuLoadINIClick();
    const QStringList lines = Log();
    EXPECT_TRUE(lines.contains("### WARNING: Line 3 not taken: \"1600=300\": 300 is outside 0..127"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("### WARNING: Line 4: \"1601=-1\" is no value line (number=value)"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(MirrorBytes(rig.ctx.mirror, 1600, 2), before1600);
    EXPECT_EQ(model.table.Cell(desc_col::Value, 2), "7");
}

// ---- Save and read back ------------------------------------------------------------------------

struct Reloaded {
    // The rows read back from the saved file.
    QList<QStringList> cells;
    // The cell changes that SaveChanges reports for the table as it was before saving.
    QList<t_cell_change> changes;
};

// Saves the table, asks SaveChanges which cells the save alters, and loads the file into a fresh
// table. EXPECT is used instead of ASSERT because ASSERT cannot return from a function that
// returns a value, so a failed save still goes on to the load.
Reloaded SaveAndLoad(const DescriptionTable& table, const QString& path)
{
    Reloaded out;
    QString why;
    EXPECT_TRUE(SaveDescriptionTable(path, table, &why)) << why.toStdString();
    out.changes = SaveChanges(table);
    DescriptionTable back;
    EXPECT_TRUE(LoadDescriptionTable(path, back, &why)) << why.toStdString();
    out.cells = back.cells.rows;
    return out;
}

// Each file is loaded raw through LoadListTable, without any check, then saved and read back.
// Every cell must either come back unchanged or match the next reported change exactly, and every
// reported change must be used up.
TEST(DescriptionSave, EveryCellReadsBackOrIsReported)
{
    QTemporaryDir dir;
    std::vector<HostileFile> files = CorpusAnd(QStringLiteral("bad_tables"));
    files.push_back({kTestDescription, EditorTestData(kTestDescription)});
    for (const HostileFile& f : files) {
        SCOPED_TRACE(f.name.toStdString());
        // The file's cells as they stand, whatever a check would say of them.
        DescriptionTable table;
        ASSERT_TRUE(LoadListTable(f.path, table.cells));
        table.Rebuild();
        const Reloaded back = SaveAndLoad(table, dir.filePath("saved.kj6"));
        ASSERT_EQ(back.cells.size(), table.RowCount());
        qsizetype next = 0;  // the changes come in row and column order
        for (int r = 0; r < table.RowCount(); ++r) {
            for (int c = 0; c < desc_col::Count; ++c) {
                const QString& cell = table.cells.rows[r][c];
                // A single index is enough because changes arrive in row and column order. A
                // change that is out of that order is never matched here and leaves `next` short
                // of the total at the end.
                if (next < back.changes.size() && back.changes[next].row == r && back.changes[next].column == c) {
                    EXPECT_EQ(back.changes[next].before, cell);
                    EXPECT_EQ(back.cells[r][c], back.changes[next].after) << r << "," << c;
                    ++next;
                } else {
                    EXPECT_EQ(back.cells[r][c], cell) << r << "," << c;
                }
            }
        }
        // Any change that was never matched to a cell makes this check fail.
        EXPECT_EQ(next, back.changes.size());
    }
}

// The Description cell holds a character the save cannot write and comes back as '?'. The Help
// cell comes back exactly as written, and the column count stays eight.
TEST(DescriptionSave, CharactersTheCodePageLacksKeepTheColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("utf8.kj6");
    WriteBytes(path, "\xEF\xBB\xBFParam,Description,Value,Dest,Max,Editor,Help,Remark,\r\n"
                     "1000,Zug\xC5\x91riegel,5,eep_x,8,Track,\"Help \xE2\x82\xAC\",,\r\n");
    DescriptionTable table;
    ASSERT_TRUE(LoadDescriptionTable(path, table));
    ASSERT_EQ(table.Cell(desc_col::Description, 1), QStringLiteral("Zug\u0151riegel"));
    const Reloaded back = SaveAndLoad(table, dir.filePath("saved.kj6"));
    // The substitute character is '?', never byte 0x1a.
    EXPECT_FALSE(FileBytes(dir.filePath("saved.kj6")).contains('\x1a'));
    EXPECT_EQ(back.cells[1], QStringList({"1000", "Zug?riegel", "5", "eep_x", "8", "Track", "Help \u20AC", ""}));
    // Only the Description cell is reported, even though both cells hold non-ASCII text.
    ASSERT_EQ(back.changes.size(), 1);
    EXPECT_EQ(back.changes[0].row, 1);
    EXPECT_EQ(back.changes[0].column, desc_col::Description);
}

TEST_F(EditorCoreTest, SaveTableNamesTheCellsItChanged)
{
    model.table.cells.rows[2][desc_col::Description] = QStringLiteral("Zug\u0151riegel");
    prompter.file = Path("out.kj6");
    ASSERT_TRUE(transfers.SaveTable());
    const QStringList lines = Log();
    EXPECT_TRUE(lines.contains("### WARNING: Line 3, column 2: \"Zug\u0151riegel\" saved as \"Zug?riegel\" (the "
                               "file's code page lacks a character, or the cell held a line break)"))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("# Saved file as \"out.kj6\""));
}

}  // namespace
