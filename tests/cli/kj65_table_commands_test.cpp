// kj65 table-check against the hostile-file corpus and the editor's broken tables: each run
// ends with exit status 1 and names the problem's line, prints no control character raw, and
// never says "no problems".
#include "hostile_corpus.h"
#include "kj65_process_fixture.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace kj65::test {
namespace {

const QString kBadTables = QStringLiteral(KJ65_HOSTILE_DIR "/../../editor/data/bad_tables");

// True when the text holds a C0 control character other than newline, or DEL (0x7F). Tab and
// carriage return count as raw here, so kj65 must print them in some other form.
bool HasRawControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\n')) || c.unicode() == 0x7F;
    });
}

TEST(Kj65TableCheck, RefusesEveryHostileAndBrokenFile)
{
    // The corpus comes first, then every file in the bad-tables folder, each named by its file
    // name.
    std::vector<HostileFile> files = HostileCorpus();
    const QDir bad(kBadTables);
    for (const QString& name : bad.entryList(QDir::Files, QDir::Name))
        files.push_back({name, bad.filePath(name)});
    // Fails when the bad-tables folder is missing or empty, which would otherwise let the loop run
    // over the hostile corpus alone; the message names the folder that was looked in.
    ASSERT_GT(files.size(), HostileCorpus().size()) << kBadTables.toStdString();
    for (const HostileFile& f : files) {
        const QStringList args = {"table-check", f.path};
        const Kj65Run run = RunKj65(args);
        ASSERT_TRUE(run.finished) << Describe(args, run);
        EXPECT_EQ(run.exitCode, 1) << Describe(args, run);
        EXPECT_FALSE(run.out.contains("no problems")) << Describe(args, run);
        EXPECT_FALSE(run.out.contains("-1 rows")) << Describe(args, run);
        EXPECT_FALSE(HasRawControl(run.out) || HasRawControl(run.err)) << Describe(args, run);
        // The file named "huge" is refused for its size on standard error and gets no line
        // problems, so the checks for "Line n:" rows are skipped for it.
        if (f.name == "huge") {
            EXPECT_TRUE(run.err.contains("a description table holds at most")) << Describe(args, run);
            continue;
        }
        // Problem rows are indented by two spaces and begin "Line <number>: "; the filter keeps
        // only those.
        const QStringList problems = run.out.split('\n').filter(QRegularExpression("^  Line \\d+: "));
        EXPECT_FALSE(problems.isEmpty()) << Describe(args, run);
        // A count header on its own line, such as "1 problem:" or "3 problems:", must come before
        // the problem rows.
        EXPECT_TRUE(run.out.contains(QRegularExpression("\\n\\d+ problems?:\\n"))) << Describe(args, run);
    }
}

TEST(Kj65TableCheck, NamesTheLineOfAnAuthoringMistake)
{
    // Each case pairs a file in the bad-tables folder with the exact problem row, line number
    // included, that standard output must hold.
    const struct {
        const char* file;
        const char* problem;
    } cases[] = {
        {"misspelt-keyword.kj6", "  Line 4: editor keyword \"Trak\" is unknown"},
        {"unknown-tag.kj6", "  Line 4: destination \"voice_valid_uper\" is unknown"},
        {"shifted-columns.kj6", "  Line 4: 10 fields where 8 columns fit"},
        {"truncated.kj6", "  Line 4: a double quote has no closing quote"},
        {"action-in-section.kj6", "  Line 6: 8500 lies in a section that \"Store all Values\" sends"},
        {"title-only.kj6", "  Line 1: the file holds no parameter rows"},
    };
    for (const auto& c : cases) {
        const QStringList args = {"table-check", QDir(kBadTables).filePath(QLatin1String(c.file))};
        const Kj65Run run = RunKj65(args);
        EXPECT_EQ(run.exitCode, 1) << Describe(args, run);
        EXPECT_TRUE(run.out.contains(QLatin1String(c.problem))) << Describe(args, run);
    }
}

}  // namespace
}  // namespace kj65::test
