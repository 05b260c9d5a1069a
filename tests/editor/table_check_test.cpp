// The findings of the description table check.
#include "editor/table_check.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

using namespace kj65;
using namespace kj65::test;

namespace {

TEST(DescriptionCheck, TheTestTableIsClean)
{
    EditorModel model;
    model.table = TestTable();
    model.DropDownList = {"1003,Off", "1003,On"};
    EXPECT_EQ(TableProblems(model), QStringList());
    model.DropDownList.clear();
    EXPECT_EQ(TableProblems(model), QStringList({"Row 5: no drop-down items for 1003"}));
}

TEST(DescriptionCheck, FindsWhatTheTransfersCannotCarry)
{
    QStringList lines = {"title", "#,A", "1000,a", "1001,b", "1003,gap", "1001,again", "#12,pseudo", "10000,far",
                         "-1,neg", "1004,x,9,,5", "1005,x,1,,-5", "#,Long"};
    for (int i = 0; i < 257; ++i)
        lines.append(QStringLiteral("%1,row").arg(2000 + i));
    EditorModel model;
    model.table = TableOf(lines);
    EXPECT_EQ(TableProblems(model), QStringList({
                                        "Row 4: 1003 does not follow 1001 in its section",
                                        "Row 5: 1001 does not follow 1003 in its section",
                                        "Row 5: 1001 is also in row 3; only this row gets values",
                                        "Row 6: \"#12\" is drawn as a header but does not end a section",
                                        "Row 7: \"10000\" is no parameter number of 1..9999",
                                        "Row 8: \"-1\" is no parameter number of 1..9999",
                                        "Row 9: value 9 is above the maximum 5",
                                        "Row 10: maximum -5 is below 1",
                                        "Row 12: the section has more than 256 rows",
                                    }));
}

}  // namespace
