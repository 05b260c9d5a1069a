// The preset mover's lists without a module: names in records, rows, the drop rules, the trash,
// search, and preset block files.
#include "preset_entries_fixture.h"
#include "../support/hostile_cases.h"
#include "link/link.h"
#include "sim/sample_files.h"
#include "presets/preset_file.h"
#include "presets/preset_mover.h"
#include "update/update_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {


// Skips row 0, the unnamed record that `Fill` puts first.
QStringList Names(const PresetList& list)
{
    QStringList names;
    for (int row = 1; row < list.RowCount(); ++row)
        names << list.Name(row);
    return names;
}

// Answers every question with `ok` and every file choice with `path`, and keeps the questions and
// errors for the checks.
class MoverAnswers : public MoverPrompter {
public:
    bool ok = true;
    std::optional<QString> path;
    QStringList questions;
    QStringList errors;
    void ShowError(const QString& text) override { errors << text; }
    bool Confirm(const QString& q) override
    {
        questions << q;
        return ok;
    }
    std::optional<QString> ChooseFile(const t_mover_file_choice&) override { return path; }
};

class PresetListsTest : public ::testing::Test {
protected:
    // The module list holds A..E and the file list F1, F2, each after its unnamed row 0.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mover.SetPrompter(&answers);
        Fill(mover.List(0), {"A", "B", "C", "D", "E"});
        Fill(mover.List(1), {"F1", "F2"});
    }
    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Block k is named "File k", so after a load row 1 shows "File 1" and block 0 fills row 0.
    QString WriteBlocks(const char* name, int blocks)
    {
        QByteArray bytes;
        for (int k = 0; k < blocks; ++k)
            bytes += preset::FileBlock(Named(QStringLiteral("File %1").arg(k)));
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return f.fileName();
    }

    QTemporaryDir dir;
    LinkContext ctx;
    Link link{ctx};
    UpdateServices services{ctx.log};
    MoverAnswers answers;
    // Declared last, so the directory, link and services it takes are built before it.
    PresetMover mover{link, services, dir.path()};
};

TEST_F(PresetListsTest, NamesAreStoredCutAtFifteenAndAtTheBracket)
{
    struct Case {
        const char* cell;
        const char* stored;
    };
    // The bracket cuts "Jazz [edited]" to "Jazz ", keeping the blank, 17 characters are cut to 15,
    // and "[x]" stores an empty name.
    for (const Case& c : {Case{"Jazz [edited]", "Jazz "}, Case{"Sixteen chars!!!x", "Sixteen chars!!"}, Case{"Gospel", "Gospel"},
                          Case{"[x]", ""}}) {
        PresetList& list = mover.List(0);
        list.SetName(1, QLatin1String(c.cell));
        list.StoreEntryName(1);
        const QByteArray r = list.Record(1);
        // Byte 192 holds the name's length and the characters follow from byte 193.
        EXPECT_EQ(quint8(r[192]), qstrlen(c.stored)) << c.cell;
        EXPECT_EQ(r.mid(193, qstrlen(c.stored)), QByteArray(c.stored)) << c.cell;
    }
    // Length bytes 0 and above 15 mean no name.
    QByteArray r = Named(QStringLiteral("X"));
    // A name byte of 0, 16 or 255 means no name: only 1..15 count.
    for (int length : {0, 16, 255}) {
        r[192] = char(length);
        EXPECT_FALSE(preset::RecordHasName(r)) << length;
    }
}

TEST_F(PresetListsTest, AutoNamesAndRemovingEmptyRowsNeverLeavesAListWithoutRows)
{
    PresetList& list = mover.List(0);
    // Entries with no name show as "(empty)" until auto-naming gives them "Preset <row>*" and
    // writes that into the record too.
    QList<t_preset_entry> entries{t_preset_entry{}, {Named("A"), false}, t_preset_entry{}, {Named("C"), false}};
    list.SetRecords(entries);
    EXPECT_EQ(Names(list), (QStringList{"A", "(empty)", "C"}));
    list.AutoNameEntries();
    EXPECT_EQ(Names(list), (QStringList{"A", "Preset 2*", "C"}));
    EXPECT_EQ(preset::RecordName(list.Record(2)), QStringLiteral("Preset 2*"));

    // Row 0 and three empty rows: removing the empty ones still keeps one "(empty)" row, so
    // RowCount stays 2.
    list.SetRecords({t_preset_entry{}, t_preset_entry{}, t_preset_entry{}, t_preset_entry{}});
    list.RemoveEmptyEntries();
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(Names(list), QStringList{"(empty)"});
}

TEST_F(PresetListsTest, NoRowBeyond127)
{
    PresetList& list = mover.List(1);
    list.Reset();
    // `Reset` leaves 2 rows; 125 more make 127, and one appended makes 128, the most a list takes,
    // so the next insert is refused.
    EXPECT_TRUE(list.InsertEntries(1, 125));  // 2 + 125 = 127 rows
    EXPECT_TRUE(list.InsertEntries(list.RowCount(), 1));
    EXPECT_EQ(list.RowCount(), 128);
    EXPECT_FALSE(list.InsertEntries(1, 1));
    EXPECT_EQ(list.RowCount(), 128);
    // A copy into the full list drops nothing and leaves it as it was.
    ASSERT_TRUE(mover.CopyToClipboard(0, 1, 2));
    // The full list refuses the whole drop instead of taking part of it.
    EXPECT_FALSE(mover.DropOnList(0, 1, 5));
    EXPECT_EQ(list.RowCount(), 128);
}

// The drop rules: a drag from one list to the other copies, within one moves; a drop on or right
// under the dragged rows changes nothing.
TEST_F(PresetListsTest, DropsCopyBetweenListsAndMoveWithinOne)
{
    struct Case {
        const char* what;
        int source, first, count, target, row;  // row -1: below the last row
        bool valid;
        QStringList module, file;
        int current;  // the dropped entries' first row afterwards
    };
    const QStringList m{"A", "B", "C", "D", "E"};
    const QStringList f{"F1", "F2"};
    // Tracing "move 2 onto row 5": B leaves row 2 and lands before E, giving A C D B E with B
    // current at 4. "Last rows below the last row" would put D E where they already are, so it is
    // invalid.
    const QList<Case> cases{
        {"copy 3..4 before file row 1", 0, 3, 2, 1, 1, true, m, {"C", "D", "F1", "F2"}, 1},
        {"copy appended below the last row", 0, 1, 1, 1, -1, true, m, {"F1", "F2", "A"}, 3},
        {"move 2 onto row 5", 0, 2, 1, 0, 5, true, {"A", "C", "D", "B", "E"}, f, 4},
        {"move 4..5 onto row 1", 0, 4, 2, 0, 1, true, {"D", "E", "A", "B", "C"}, f, 1},
        {"move 1 below the last row", 0, 1, 1, 0, -1, true, {"B", "C", "D", "E", "A"}, f, 5},
        {"onto the row under it", 0, 2, 1, 0, 3, false, m, f, 2},
        {"onto itself", 0, 2, 2, 0, 3, false, m, f, 2},
        {"last rows below the last row", 0, 4, 2, 0, -1, false, m, f, 4},
    };
    for (const Case& c : cases) {
        Fill(mover.List(0), m);
        Fill(mover.List(1), f);
        // Clicking first makes the dragged row current, so a refused drop leaves `CurrentEntry` at
        // `first`.
        mover.ClickEntry(c.source, c.first);
        ASSERT_TRUE(mover.CopyToClipboard(c.source, c.first, c.count)) << c.what;
        // The check used while dragging must agree with the drop itself on every case.
        EXPECT_EQ(mover.DropValid(c.source, c.target, c.row), c.valid) << c.what;
        EXPECT_EQ(mover.DropOnList(c.source, c.target, c.row), c.valid) << c.what;
        EXPECT_EQ(Names(mover.List(0)), c.module) << c.what;
        EXPECT_EQ(Names(mover.List(1)), c.file) << c.what;
        EXPECT_EQ(mover.CurrentEntry, c.current) << c.what;
        // The records went with the names.
        for (int l : {0, 1})
            for (int row = 1; row < mover.List(l).RowCount(); ++row)
                EXPECT_EQ(preset::RecordName(mover.List(l).Record(row)), mover.List(l).Name(row)) << c.what;
    }
}

TEST_F(PresetListsTest, DroppedEntriesReplaceATrailingEmptyRow)
{
    // The dropped B and C take the place of the trailing "(empty)" row instead of landing after
    // it, and the first of them becomes current.
    mover.List(1).SetRecords({t_preset_entry{}, {Named("F1"), false}, t_preset_entry{}});
    ASSERT_EQ(Names(mover.List(1)), (QStringList{"F1", "(empty)"}));
    ASSERT_TRUE(mover.CopyToClipboard(0, 2, 2));
    EXPECT_TRUE(mover.DropOnList(0, 1, -1));
    EXPECT_EQ(Names(mover.List(1)), (QStringList{"F1", "B", "C"}));
    EXPECT_EQ(mover.CurrentEntry, 2);
}

TEST_F(PresetListsTest, DragListShowsFiveNamesThenDots)
{
    // At most five names, then "..." for the rest: seven rows show five names and the dots.
    EXPECT_EQ(mover.DragNames(0, 2, 2), (QStringList{"B", "C"}));
    Fill(mover.List(0), {"1", "2", "3", "4", "5", "6", "7"});
    EXPECT_EQ(mover.DragNames(0, 1, 7), (QStringList{"1", "2", "3", "4", "5", "..."}));
}

TEST_F(PresetListsTest, DeleteRemovesExactlyTheEntriesTheQuestionNamed)
{
    // Delete works on the clipboard's rows (2 and 3), not on the grid's current row, and the
    // question names that range.
    mover.List(0).SetCurrentRow(5);  // the grid's selection elsewhere changes nothing
    ASSERT_TRUE(mover.CopyToClipboard(0, 2, 2));
    answers.ok = false;
    EXPECT_FALSE(mover.DeleteEntriesAsked());
    EXPECT_EQ(answers.questions, QStringList{"Delete entries 2 to 3 from KJ6.5 Preset list (left)?"});
    EXPECT_EQ(Names(mover.List(0)).size(), 5);
    answers.ok = true;
    EXPECT_TRUE(mover.DeleteEntriesAsked());
    EXPECT_EQ(Names(mover.List(0)), (QStringList{"A", "D", "E"}));

    // A single entry is named in the question. Deleting both file entries still leaves one
    // "(empty)" row.
    mover.ClickEntry(1, 2);
    EXPECT_EQ(mover.DeleteQuestion(), QStringLiteral("Delete entry \"F2\" from File Preset list (right)?"));
    ASSERT_TRUE(mover.DeleteEntriesAsked());
    mover.ClickEntry(1, 1);
    ASSERT_TRUE(mover.DeleteEntriesAsked());
    EXPECT_EQ(mover.List(1).RowCount(), 2);
    EXPECT_EQ(Names(mover.List(1)), QStringList{"(empty)"});
}

TEST_F(PresetListsTest, EnterStepsAndWrapsFindWrapsToo)
{
    mover.ClickEntry(1, 1);
    // Stepping past the last row wraps to row 1 and stays in list 1.
    mover.StepEntry(1);
    EXPECT_EQ(mover.CurrentEntry, 2);
    mover.StepEntry(1);
    EXPECT_EQ(mover.CurrentEntry, 1);
    EXPECT_EQ(mover.ActiveList, 1);

    Fill(mover.List(0), {"Jazz", "Rock", "Jazz 2", "Gospel"});
    // The search starts after the current row 4 and wraps to row 1, then finds "Jazz 2" at row 3.
    // A lowercase miss or empty text leaves the current row as it was.
    mover.List(0).SetCurrentRow(4);
    EXPECT_TRUE(mover.FindEntry(0, QStringLiteral("Jazz")));
    EXPECT_EQ(mover.CurrentEntry, 1);
    EXPECT_TRUE(mover.FindEntry(0, QStringLiteral("Jazz")));
    EXPECT_EQ(mover.CurrentEntry, 3);
    EXPECT_FALSE(mover.FindEntry(0, QStringLiteral("jazz")));  // case-sensitive
    EXPECT_EQ(mover.CurrentEntry, 3);
    EXPECT_FALSE(mover.FindEntry(0, QString()));
}

TEST_F(PresetListsTest, EditedNameIsStoredAtOnce)
{
    // The name goes into the record at once, with no separate store step.
    mover.SetEditedName(1, 2, QStringLiteral("Blues"));
    EXPECT_EQ(preset::RecordName(mover.List(1).Record(2)), QStringLiteral("Blues"));
}

TEST_F(PresetListsTest, FilesLoadFromBlockOneAndSaveEveryEntryAsABlock)
{
    struct Case {
        int blocks;
        bool loads;
        int entries;
    };
    // One block holds only preset 0 and is refused; 2..128 blocks give 1..127 entries, and 129 is
    // too many. A refused load keeps both the list and `FilePath`.
    for (const Case& c : {Case{1, false, 2}, Case{2, true, 1}, Case{6, true, 5}, Case{128, true, 127}, Case{129, false, 2}}) {
        Fill(mover.List(1), {"X", "Y"});
        mover.FilePath = Path("before.dat");
        const QString path = WriteBlocks("in.dat", c.blocks);
        EXPECT_EQ(mover.LoadFile(path), c.loads) << c.blocks;
        EXPECT_EQ(Names(mover.List(1)).size(), c.entries) << c.blocks;
        EXPECT_EQ(mover.FilePath, c.loads ? path : Path("before.dat")) << c.blocks;
        EXPECT_EQ(mover.List(1).Name(1), c.loads ? QStringLiteral("File 1") : QStringLiteral("X")) << c.blocks;
    }

    // Seven rows save as six blocks, and block 2 carries "2" from row 3, so the row named
    // `kEmptyEntryName` gets no block. Row 0's unnamed record is written with a name of two
    // blanks.
    Fill(mover.List(1), {"1", "(empty)", "2", "3", "4", "5"});
    mover.List(1).SetName(2, kEmptyEntryName);
    ASSERT_TRUE(mover.SaveFile(Path("out.dat")));
    QFile f(Path("out.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 6 * 4096);
    EXPECT_EQ(bytes.mid(192, 3), QByteArray("\x02  ", 3));  // block 0: the name of two blanks
    EXPECT_EQ(bytes.mid(2 * 4096 + 192, 2), QByteArray("\x01" "2"));
    // Bytes 512..4095 of each block are filled with 0xFF after the 512-byte record.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(bytes.mid(k * 4096 + 512, 3584), QByteArray(3584, char(0xFF))) << k;
}

TEST_F(PresetListsTest, SaveAsksBeforeReplacingAndLoadFailureKeepsTheList)
{
    const QString existing = WriteBlocks("old.dat", 3);
    answers.path = existing;
    answers.ok = false;
    // A refused replace leaves the existing three-block file at its size.
    EXPECT_FALSE(mover.BtnSaveFileDataClick());
    EXPECT_EQ(answers.questions, QStringList{"File exists. Replace?"});
    EXPECT_EQ(QFile(existing).size(), 3 * 4096);

    answers.path = Path("missing.dat");
    const QString before = mover.FilePath;
    // A file that cannot be opened keeps the path and both file entries.
    EXPECT_FALSE(mover.BtnLoadFileDataClick());
    EXPECT_EQ(mover.FilePath, before);
    EXPECT_EQ(Names(mover.List(1)), (QStringList{"F1", "F2"}));
}

TEST_F(PresetListsTest, AnEntryThatWasNotReadIsNeverSaved)
{
    // An entry marked as not read refuses the whole save, and no file is created.
    mover.List(1).SetRecords({t_preset_entry{}, {Named("A"), false}, {QByteArray(512, char(0xFF)), true}});
    EXPECT_EQ(mover.List(1).Name(2), kFailedEntryName);
    EXPECT_FALSE(mover.SaveFile(Path("x.dat")));
    EXPECT_FALSE(QFile::exists(Path("x.dat")));
}

// The file list loads preset backups only: every other file ends in its log line and leaves the
// list, its records and the file path as they were.
TEST_F(PresetListsTest, LoadFileRefusesEveryFileThatIsNotAPresetBackup)
{
    std::vector<HostileCase> cases = HostileCases();
    // Writes the bytes and adds a case whose expected log text names the problem.
    const auto own = [&](const char* name, const QByteArray& bytes, const char* problem) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        cases.push_back({QLatin1String(name), f.fileName(), QLatin1String(problem)});
    };
    QByteArray blocks;
    for (int k = 0; k < 3; ++k)
        blocks += preset::FileBlock(Named(QStringLiteral("File %1").arg(k)));
    // 8292 bytes is two whole blocks plus 100 bytes of block 2.
    own("cut.dat", blocks.left(8292), "ends 100 bytes into block 2");
    QByteArray stray = blocks;
    // A single byte other than the filler in block 2's last position is enough to refuse the file.
    stray[2 * 4096 + 4095] = 0x20;
    own("stray-filler.dat", stray, "block 2 holds 0x20 at byte 4095");
    own("one-block.dat", blocks.left(4096), "holds preset 0 only");
    own("erased.dat", QByteArray(3 * 4096, char(0xFF)), "every block is erased");

    QStringList log;
    QObject::connect(&ctx.log, &LinkLog::linesAppended, [&log](const QStringList& l) { log << l; });
    // Captured before the loop, so every refused file can be shown to leave the path, the names
    // and the record as they were.
    mover.FilePath = Path("before.dat");
    const QByteArray record = mover.List(1).Record(1);
    for (const HostileCase& c : cases) {
        log.clear();
        EXPECT_FALSE(mover.LoadFile(c.path)) << c.name.toStdString();
        // Events are processed before the log is read, so any lines delivered through the event
        // loop are counted.
        QCoreApplication::processEvents();
        const QString said = log.join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("### ERROR: Preset file")) && said.contains(QStringLiteral("not loaded")))
            << c.name.toStdString() << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(c.problem)) << c.name.toStdString() << ": " << said.toStdString();
        EXPECT_EQ(Names(mover.List(1)), (QStringList{"F1", "F2"})) << c.name.toStdString();
        EXPECT_EQ(mover.List(1).Record(1), record) << c.name.toStdString();
        EXPECT_EQ(mover.FilePath, Path("before.dat")) << c.name.toStdString();
    }
    // Through the button the reason is shown in a box too.
    answers.path = cases.back().path;
    // `cases.back()` is the erased file, so the box shows its reason with the path filled in.
    EXPECT_FALSE(mover.BtnLoadFileDataClick());
    EXPECT_EQ(answers.errors, QStringList{QStringLiteral("Preset file %1 holds no preset: every block is erased (0xFF); not loaded")
                                              .arg(cases.back().path)});

    // The sample presets made for the virtual module (their marker in the last filler) load.
    for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles()) {
        // Only the preset sample matters; its marker in the last filler is what lets it pass the
        // checks that refused the files above.
        if (f.name != QLatin1String("presets.dat"))
            continue;
        QFile out(Path("sample.dat"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(f.bytes) == f.bytes.size());
        out.close();
        ASSERT_TRUE(mover.LoadFile(out.fileName()));
        EXPECT_EQ(mover.List(1).Name(1), QStringLiteral("Demo 01"));
    }
}

}  // namespace
}  // namespace kj65::test
