// The description table check: the shipped files pass it, each authoring mistake is found on
// its line, and no file of the hostile corpus passes.
#include "editor/table_check.h"
#include "editor_fixture.h"
#include "hostile_corpus.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kj65;
using namespace kj65::test;

namespace {

// A small table that passes: an unstored action row above the first header, then two sections.
const QStringList kCleanTable = {
    "Param,Description,Value,\"Dest/Jump Key\",Max,Editor,Help,Remark,",
    "1268,\"Current preset\",0,\"Preset Number\",99,None,\"Recalls a preset\",,",
    "#,\"Upper drawbars\",,\"Upper DB\",,,\"Upper manual\",,",
    "1000,\"Upper 16'\",0,voice_valid_upper,127,Track,Drawbar,,",
    "1001,\"Upper 8'\",0,voice_valid_upper,127,Track,Drawbar,,",
    "1002,Percussion,255,preset_valid_1,255,Button,Switch,,",
    "1003,Vibrato,1,preset_valid_2,2,DropDown,Mode,,",
    "1004,Switch,-1,eep_switch,255,DropDownBtn,Code,,",
    "#,\"System Inits\",,\"System Inits\",,,Inits,,",
    "1496,\"Init A\",5,init_valid,,,Init,,",
    "1497,\"Init B\",,init_valid,0,Bits,Init,,",
};

// The lists the clean table needs. Drop-down 1003 has three items, which fits a maximum of 2,
// because items needed equals maximum plus one. Both assign lists hold entries -1 and 0.
EditorModel Lists()
{
    EditorModel lists;
    lists.DropDownList = {"1003,Off", "1003,Half", "1003,Full"};
    lists.ButtonAssignList.SetLines({"-1,Off", "0,\"Button 0\""});
    lists.AnalogAssignList.SetLines({"-1,None", "0,\"Pot 0\""});
    return lists;
}

// The shipped folder must load, and its description file must pass the check with the same row
// count that the loader produced. kCleanTable must pass as well.
TEST(DescriptionCheck, TheShippedFilesPassUnchanged)
{
    const QString folder = QStringLiteral(KJ65_SHIPPED_EDITOR_FILES);
    EditorModel lists;
    QString why;
    ASSERT_TRUE(LoadEditorFiles(folder, lists, &why)) << why.toStdString();
    const t_checked_table checked = CheckDescriptionFile(QDir(folder).filePath(kDescriptionFile), lists);
    EXPECT_TRUE(checked.Passed()) << checked.error.toStdString() << checked.problems.join('\n').toStdString();
    EXPECT_EQ(checked.table.RowCount(), lists.table.RowCount());

    EXPECT_TRUE(CheckDescriptionLines(kCleanTable, Lists()).Passed())
        << CheckDescriptionLines(kCleanTable, Lists()).problems.join('\n').toStdString();
}

struct MistakeCase {
    const char* name;
    int line;          // the line of kCleanTable it replaces (1 = the title row)
    QString text;      // the new line; "\n" separates lines put in its place
    QString finding;   // the start of one of the findings: "Line N: ..."
};

// Lets gtest print a case by its name rather than as the raw bytes of the struct.
void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

class DescriptionMistakes : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(DescriptionMistakes, AreFoundOnTheirLine)
{
    const MistakeCase& c = GetParam();
    QStringList lines = kCleanTable;
    const QStringList replacement = c.text.split('\n');
    lines.removeAt(c.line - 1);
    for (qsizetype i = replacement.size() - 1; i >= 0; --i)
        lines.insert(c.line - 1, replacement[i]);
    // The test needs only that the check fails and that one problem starts with the expected
    // finding; further problems are allowed.
    const t_checked_table checked = CheckDescriptionLines(lines, Lists());
    EXPECT_FALSE(checked.Passed());
    const bool found = std::any_of(checked.problems.begin(), checked.problems.end(),
                                   [&c](const QString& p) { return p.startsWith(c.finding); });
    EXPECT_TRUE(found) << checked.problems.join('\n').toStdString();
}

// Each case's name becomes its test name, so every name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Lines, DescriptionMistakes,
    ::testing::Values(
        MistakeCase{"MisspeltEditor", 4, "1000,\"Upper 16'\",0,voice_valid_upper,127,Trak,Drawbar,,",
                    "Line 4: editor keyword \"Trak\" is unknown"},
        MistakeCase{"LowerCaseEditor", 4, "1000,\"Upper 16'\",0,voice_valid_upper,127,slider,Drawbar,,",
                    "Line 4: editor keyword \"slider\" is unknown"},
        MistakeCase{"UnknownTag", 5, "1001,\"Upper 8'\",0,voice_valid_uper,127,Track,Drawbar,,",
                    "Line 5: destination \"voice_valid_uper\" is unknown"},
        MistakeCase{"MaxNoNumber", 5, "1001,\"Upper 8'\",0,voice_valid_upper,12a,Track,Drawbar,,",
                    "Line 5: maximum \"12a\" is not a number"},
        MistakeCase{"MaxAboveAByte", 5, "1001,\"Upper 8'\",0,voice_valid_upper,300,Track,Drawbar,,",
                    "Line 5: maximum 300 is outside 1..255"},
        MistakeCase{"ButtonMaxNot255", 6, "1002,Percussion,255,preset_valid_1,1,Button,Switch,,",
                    "Line 6: a Button row switches between 0 and 255, yet its maximum is 1"},
        MistakeCase{"ValueNoNumber", 5, "1001,\"Upper 8'\",l0,voice_valid_upper,127,Track,Drawbar,,",
                    "Line 5: value \"l0\" is not a number"},
        MistakeCase{"ValueAboveMax", 5, "1001,\"Upper 8'\",300,voice_valid_upper,127,Track,Drawbar,,",
                    "Line 5: value 300 is outside 0..127"},
        MistakeCase{"ValueNegative", 5, "1001,\"Upper 8'\",-1,voice_valid_upper,127,Track,Drawbar,,",
                    "Line 5: value -1 is outside 0..127"},
        MistakeCase{"JumpKeyWithoutButton", 3, "#,\"Upper drawbars\",,\"Upper DBs\",,,\"Upper manual\",,",
                    "Line 3: jump key \"Upper DBs\" matches no jump button"},
        MistakeCase{"UnquotedBlankShiftsColumns", 5, "1001,Upper 8',0,voice_valid_upper,127,Track,Drawbar,,",
                    "Line 5: 10 fields where 8 columns fit"},
        MistakeCase{"UnquotedBlankInTheHelp", 5, "1001,\"Upper 8'\",0,voice_valid_upper,127,Track,Draw bar,,",
                    "Line 5: 10 fields where 8 columns fit"},
        MistakeCase{"QuoteWithoutEnd", 5, "1001,\"Upper 8',0,voice_valid_upper,127,Track,Drawbar,,",
                    "Line 5: a double quote has no closing quote"},
        MistakeCase{"ActivationInASection", 10, "1496,\"Init A\",5,init_valid,,,Init,,\n#,Actions,,,,,Stored,,\n"
                                                 "8500,\"Activate firmware\",0,eep_x,,,Act,,",
                    "Line 12: 8500 lies in a section that \"Store all Values\" sends"},
        MistakeCase{"CcSetStoreInASection", 10, "1496,\"Init A\",5,init_valid,,,Init,,\n#,CC,,,,,Stored,,\n"
                                                 "4900,\"Store CC set\",0,eep_x,,,Act,,",
                    "Line 12: 4900 lies in a section"},
        MistakeCase{"LinkCommandInASection", 10, "1496,\"Init A\",5,init_valid,,,Init,,\n#,Link,,,,,Stored,,\n"
                                                  "9950,\"Debug\",0,eep_x,,,Act,,",
                    "Line 12: 9950 lies in a section"},
        MistakeCase{"RecallInASection", 5, "1268,\"Current preset\",0,edit_page_valid,99,None,Recall,,",
                    "Line 5: 1268 lies in a section that \"Store all Values\" sends; writing it recalls the preset"},
        MistakeCase{"DuplicateNumber", 6, "1000,Again,0,preset_valid_1,255,Button,Switch,,",
                    "Line 6: 1000 does not follow 1001"},
        MistakeCase{"HeaderWithValue", 9, "#,\"System Inits\",5,\"System Inits\",,,Inits,,",
                    "Line 9: a header row has no value"},
        MistakeCase{"EmptySection", 9, "#,\"System Inits\",,\"System Inits\",,,Inits,,\n#,\"System two\",,,,,x,,",
                    "Line 9: the section has no rows"},
        MistakeCase{"InitNotTaggedInit", 10, "1496,\"Init A\",5,eep_valid,,,Init,,",
                    "Line 10: system init 1496 is not tagged init_"},
        MistakeCase{"ControlCharacter", 4, "1000,\"Upper\x1b[2J\",0,voice_valid_upper,127,Track,Drawbar,,",
                    "Line 4: column 2 holds a control character or a byte that is no character: \"Upper\\x1b[2J\""},
        MistakeCase{"TitleRowHoldsAParameter", 1, "1999,\"Lost row\",0,eep_x,,,x,,",
                    "Line 1: the first line is the title row, yet column 1 holds \"1999\""},
        MistakeCase{"JumpKeyInsideASection", 5, "1001,\"Upper 8'\",0,Knobs,127,Track,Drawbar,,",
                    "Line 5: jump key \"Knobs\" on a parameter row inside a section"},
        MistakeCase{"JumpKeyTwice", 9, "#,\"System Inits\",,\"Upper DB\",,,Inits,,",
                    "Line 9: jump key \"Upper DB\" is also on line 3"},
        MistakeCase{"TitlesAlike", 9, "#,\"Upper drawbars 2\",,,,,Inits,,",
                    "Line 9: the title \"Upper drawbars 2\" begins as the one above"},
        MistakeCase{"DropDownItemsMissing", 7, "1003,Vibrato,1,preset_valid_2,3,DropDown,Mode,,",
                    "Line 7: 3 drop-down items for 1003, maximum 3 needs 4"},
        MistakeCase{"NoParameterNumber", 10, "14 96,\"Init A\",5,init_valid,,,Init,,",
                    "Line 10: 10 fields where 8 columns fit"},
        MistakeCase{"PseudoHeader", 9, "#1,\"System Inits\",,,,,Inits,,",
                    "Line 9: \"#1\" is drawn as a header but does not end a section"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty file gets one problem. A title-only file gets a different one. A blank number line and
// an empty section are each reported on their own line.
TEST(DescriptionCheck, EmptyAndTitleOnlyFilesHoldNoTable)
{
    EXPECT_EQ(CheckDescriptionLines({}, Lists()).problems,
              QStringList({"Line 1: the file is empty: no title row, no parameter rows"}));
    EXPECT_EQ(CheckDescriptionLines({kCleanTable[0]}, Lists()).problems,
              QStringList({"Line 1: the file holds no parameter rows"}));
    EXPECT_EQ(CheckDescriptionLines({kCleanTable[0], "", "#,A,,,,,,,"}, Lists()).problems,
              QStringList({"Line 1: the file holds no parameter rows", "Line 2: \"\" is no parameter number of 1..9999",
                           "Line 3: the section has no rows"}));
}

TEST(DescriptionCheck, SectionsTheTransfersCannotCarry)
{
    // Holds a gap after 1001, a number above 9999, and a section "Long" of 257 rows, one more than
    // the 256 a section may hold.
    QStringList lines = {"title", "#,A", "1000,a", "1001,b", "1003,gap", "10000,far", "#,Long"};
    for (int i = 0; i < 257; ++i)
        lines.append(QStringLiteral("%1,row").arg(2000 + i));
    EditorModel model;
    model.table = TableOf(lines);
    // TableProblems checks the model's table, not file text. The overlong section is reported on
    // the first of its rows.
    EXPECT_EQ(TableProblems(model), QStringList({
                                        "Line 5: 1003 does not follow 1001 in its section",
                                        "Line 6: \"10000\" is no parameter number of 1..9999",
                                        "Line 8: the section has more than 256 rows",
                                    }));
}

// Every hostile file and every bad table of the tests' data is refused, with its reason.
TEST(DescriptionCheck, NoHostileOrBrokenFilePasses)
{
    std::vector<HostileFile> files = HostileCorpus();
    const QDir bad(EditorTestData(QStringLiteral("bad_tables")));
    for (const QString& name : bad.entryList(QDir::Files, QDir::Name))
        files.push_back({name, bad.filePath(name)});
    // The bad_tables folder must add files, otherwise this test would silently check the corpus
    // alone.
    ASSERT_GT(files.size(), HostileCorpus().size());
    for (const HostileFile& f : files) {
        const t_checked_table checked = CheckDescriptionFile(f.path, Lists());
        EXPECT_FALSE(checked.Passed()) << f.name.toStdString();
        // Every failure must give a reason, either as a file-wide error or as line problems, and
        // each line problem starts with "Line ".
        EXPECT_TRUE(!checked.error.isEmpty() || !checked.problems.isEmpty()) << f.name.toStdString();
        for (const QString& p : checked.problems)
            EXPECT_TRUE(p.startsWith("Line ")) << f.name.toStdString() << ": " << p.toStdString();
        // The file named "huge" must be refused for its size, with the limit named in the error.
        if (f.name == "huge") {
            EXPECT_TRUE(checked.error.contains("at most 1048576")) << checked.error.toStdString();
        }
    }
}

}  // namespace
