// "Open Table" and "Save Table": the dialogs, replacing files, and what follows a load.
#include "editor_fixture.h"

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

class DescriptionTableFlow : public EditorCoreTest {
protected:
    struct CountingView : EditorRecordingView {
        void TableLoaded() override { ++loads; }
        int loads = 0;
    } counting;
};

// The first save goes to a file that does not exist yet, so no replace question is asked. Because
// the table is unchanged, the written bytes must equal the fixture's description file.
TEST_F(DescriptionTableFlow, SaveAsksBeforeReplacingAndLogsTheName)
{
    prompter.file = Path("new.kj6");
    ASSERT_TRUE(transfers.SaveTable());
    EXPECT_EQ(FileBytes(Path("new.kj6")), FileBytes(EditorTestData(kTestDescription)));
    ASSERT_EQ(prompter.choices.size(), 1);
    EXPECT_EQ(prompter.choices[0].title, "Save Parameter File:");
    EXPECT_EQ(prompter.choices[0].proposedName, "KJ65_EditArrDesc_new.kj6");
    EXPECT_EQ(prompter.choices[0].filterIndex, 1);
    EXPECT_TRUE(Log().contains("# Saved file as \"new.kj6\""));
    EXPECT_TRUE(prompter.questions.isEmpty());

    // Changing row 2 lets the later successful replace be told apart from the first write by
    // reading the cell back.
    model.table.SetRowValue(2, 1);
    // Declining the replace question must make SaveTable return false and leave the earlier bytes
    // on disk.
    prompter.answer = false;
    EXPECT_FALSE(transfers.SaveTable());
    EXPECT_EQ(prompter.questions, QStringList({"File exists. Replace?"}));
    EXPECT_EQ(FileBytes(Path("new.kj6")), FileBytes(EditorTestData(kTestDescription)));

    prompter.answer = true;
    ASSERT_TRUE(transfers.SaveTable());
    DescriptionTable back;
    ASSERT_TRUE(LoadDescriptionTable(Path("new.kj6"), back));
    EXPECT_EQ(back.Cell(desc_col::Value, 2), "1");

    // A folder that does not exist makes the write fail, and exactly one "Cannot write" error is
    // logged for it.
    prompter.file = Path("no/such/folder/x.kj6");
    EXPECT_FALSE(transfers.SaveTable());
    EXPECT_EQ(Log().filter("### ERROR: Cannot write").size(), 1);
}

TEST_F(DescriptionTableFlow, OpenReplacesTheTableThenClearsTheLogAndReads)
{
    // The counting view records each TableLoaded call, so a good open counts one and a failed one
    // counts none.
    transfers.SetView(&counting);
    // One section header and one parameter row; with the title row the loaded table has 3 rows,
    // with 1700 at row 2.
    WriteBytes(Path("other.kj6"), "t\r\n#,Only\r\n1700,\"Other row\",3,eep_x\r\n");
    model.shown.Set(1000, 4);
    prompter.file = Path("other.kj6");
    // This line must be gone after the open, because a successful load clears the log before
    // reading values.
    link.LogLine("before");
    transfers.OpenTable();
    EXPECT_EQ(prompter.choices[0].title, "Open Parameter File:");
    EXPECT_EQ(prompter.choices[0].proposedName, "KJ65_EditArrDesc.kj6");
    EXPECT_EQ(prompter.choices[0].filter, "KJ6|*.kj6");
    EXPECT_FALSE(prompter.choices[0].save);
    EXPECT_EQ(model.table.RowCount(), 3);
    EXPECT_EQ(RowOfParam(model.table, 1700), 2);
    EXPECT_EQ(model.shown.Get(1000), 4);  // survives a new table
    EXPECT_EQ(counting.loads, 1);
    const QStringList lines = Log();
    EXPECT_FALSE(lines.contains("before"));
    // After a load, every value is read; with no module link this logs one error.
    EXPECT_EQ(lines.filter("### ERROR: Get All Values").size(), 1);  // no link here

    // A file that is not there, or fails the check, changes nothing and reads nothing.
    WriteBytes(Path("bad.kj6"), "t\r\n#,Only\r\n1700,\"Other row\",3,eep_x,,Trak\r\n");
    // Each failed open keeps the table, sends no TableLoaded and logs one "Table not opened" error
    // naming the file. It also informs the user once, which is why two messages are counted below.
    for (const char* name : {"missing.kj6", "bad.kj6"}) {
        prompter.file = Path(name);
        transfers.OpenTable();
        EXPECT_EQ(model.table.RowCount(), 3);  // kept
        EXPECT_EQ(counting.loads, 1);
        EXPECT_EQ(Log().filter(QStringLiteral("### ERROR: Table not opened: ") + name).size(), 1)
            << Log().join('\n').toStdString();
    }
    // The sixth field of bad.kj6's third line holds an unknown editor keyword, and the check that
    // rejects the file logs it with the list of accepted keywords.
    EXPECT_TRUE(Log().contains("### Line 3: editor keyword \"Trak\" is unknown (Track, Button, Bits, DropDown, "
                               "DropDownBtn, DropDownADC, None or empty)"))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Log().filter("### ERROR: Get All Values").size(), 1);  // not run again
    EXPECT_EQ(prompter.informed.size(), 2);
}

}  // namespace
