// The drop-down and code lists, and the files the editor needs at start-up.
#include "editor_fixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

// A code list built from the given lines with the code list columns, for the lookups below.
ListTable CodeList(const QStringList& lines)
{
    ListTable list(kCodeListColumns);
    list.SetLines(lines);
    return list;
}

TEST(EditorDropDowns, ItemsOfANumberInFileOrder)
{
    // Exact numbers, the prefixes "13*", "130*" and "14*", and the catch-all "*"; the bare "1300"
    // and the blank line give no item, and a third field is dropped.
    const QStringList list = {"1300,Off", "13*,On", "1301,X", "1300", "  ", "14*,Never", "*,\"For all\",ignored",
                              "130*,Three"};
    struct Case {
        ParamNumber n;
        QStringList items;
    };
    const Case cases[] = {
        {1300, {"Off", "On", "For all", "Three"}},
        {13, {"On", "For all"}},
        {139, {"On", "For all"}},
        {1, {"For all"}},
        {1301, {"On", "X", "For all", "Three"}},
        {2000, {"For all"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropDownItems(list, c.n), c.items) << c.n;
    // Without a "*" line, only the exact and prefix matches remain.
    EXPECT_EQ(DropDownItems({"1300,Off", "13*,On", "1301,X"}, 1300), QStringList({"Off", "On"}));
    EXPECT_TRUE(DropDownItems({}, 1300).isEmpty());
}

TEST(EditorCodeLists, EntriesCodesAndComboTexts)
{
    // Rows: 0 header, 1 code 0, 2 code 1, 3 a second code 1, 4 no code, 5 and 6 codes 5 and 6, 7
    // code -1.
    const ListTable list = CodeList({"Code,Function", "0,None", "1,\"Upper Vibrato\"", "1,Duplicate", "x,Word",
                                     "5,Five", "6,Six", "-1,Off"});
    // The same -1 row shows "-" in the button list and its own text in the analog list.
    EXPECT_EQ(ButtonAssignItems(list)[7], "-");
    EXPECT_EQ(AnalogAssignItems(list)[7], "Off");
    // Entries are the code, two spaces and the unquoted text; the header row is formatted the same
    // way.
    EXPECT_EQ(ButtonAssignItems(list)[2], "1  Upper Vibrato");
    EXPECT_EQ(AnalogAssignItems(list)[0], "Code  Function");
    // Every line becomes an entry, header and the row without a number included.
    EXPECT_EQ(ButtonAssignItems(list).size(), 8);
    // -1 is returned for the -1 row, for a row without a number and for an index past the end
    // alike.
    EXPECT_EQ(CodeOfEntry(list, 7), -1);
    EXPECT_EQ(CodeOfEntry(list, 2), 1);
    EXPECT_EQ(CodeOfEntry(list, 4), -1);   // no number
    EXPECT_EQ(CodeOfEntry(list, 99), -1);  // no row
    // With duplicate codes the first row wins.
    EXPECT_EQ(EntryOfCode(list, 1), 2);    // the first such row
    EXPECT_EQ(EntryOfCode(list, -1), 7);
    EXPECT_EQ(EntryOfCode(list, 4), -1);
}

TEST(EditorFiles, StartUpNeedsAllFourFiles)
{
    QTemporaryDir dir;
    const QStringList names = {kDescriptionFile, kAnalogAssignFile, kButtonAssignFile, kDropDownsFile};
    // In an empty directory the description file is reported first.
    EXPECT_EQ(MissingEditorFile(dir.path()), kDescriptionFile);
    EditorModel model;
    // A shown value set before loading, checked at the end to be left alone by the load.
    model.shown.Set(1000, 9);
    QString error;
    EXPECT_FALSE(LoadEditorFiles(dir.path(), model, &error));
    EXPECT_TRUE(error.contains(kDescriptionFile));

    WriteBytes(dir.filePath(kDescriptionFile), FileBytes(EditorTestData(kTestDescription)));
    WriteBytes(dir.filePath(kButtonAssignFile), "0,None\r\n-1,Off\r\n");
    // With the description and button files present, the analog file is the one reported, then the
    // drop-downs.
    EXPECT_EQ(MissingEditorFile(dir.path()), kAnalogAssignFile);  // checked in this order
    WriteBytes(dir.filePath(kAnalogAssignFile), "0,\"Pedal A\"\r\n");
    EXPECT_EQ(MissingEditorFile(dir.path()), kDropDownsFile);
    // A load with a file still missing fails and leaves the table empty, not half loaded.
    EXPECT_FALSE(LoadEditorFiles(dir.path(), model));
    EXPECT_EQ(model.table.RowCount(), 0);

    WriteBytes(dir.filePath(kDropDownsFile), "1003,Off\r\n1003,\"Mode 1\"\r\n");
    EXPECT_TRUE(MissingEditorFile(dir.path()).isEmpty());
    ASSERT_TRUE(LoadEditorFiles(dir.path(), model, &error)) << error.toStdString();
    // All thirteen rows of the test description are loaded.
    EXPECT_EQ(model.table.RowCount(), 13);
    // The -1 code shows as "-" in the button list.
    EXPECT_EQ(ButtonAssignItems(model.ButtonAssignList), QStringList({"0  None", "-"}));
    EXPECT_EQ(AnalogAssignItems(model.AnalogAssignList), QStringList({"0  Pedal A"}));
    EXPECT_EQ(DropDownItems(model.DropDownList, 1003), QStringList({"Off", "Mode 1"}));
    EXPECT_EQ(model.shown.Get(1000), 9);  // not the files' business
    EXPECT_EQ(kEditorFilesMissing, "KJ6.5 Editor (kj6) files not found - will terminate now.");
}

}  // namespace
