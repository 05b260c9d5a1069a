// Where a program finds its data: beside itself (portable), or under share/kj65 with the user
// folder in the user's data location (installed).
#include "apps/folder_record.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kj65;

namespace {

struct Layout {
    const char* name;
    QStringList folders;      // made below the temporary root
    const char* programDir;   // below the root
    const char* dataDir;      // below the root: where updates/editor_files/scripts resolve
    bool userInUserData;      // user/ in the user's data location instead of dataDir
};

void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

class FolderRecordTest : public ::testing::TestWithParam<Layout> {};

TEST_P(FolderRecordTest, ResolvesEveryFolder)
{
    const Layout& layout = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    for (const QString& f : layout.folders)
        ASSERT_TRUE(QDir(root.path()).mkpath(f));
    const QString userData = root.filePath(QStringLiteral("home/data/Veltrano/KJ65"));
    const QString base = root.path() + QLatin1Char('/');

    const t_FolderRecord f = ResolveFolders(base + QString::fromLatin1(layout.programDir), userData);

    const QString app = base + QString::fromLatin1(layout.programDir) + QLatin1Char('/');
    const QString data = QDir::cleanPath(base + QString::fromLatin1(layout.dataDir)) + QLatin1Char('/');
    EXPECT_EQ(f.application, app);
    EXPECT_EQ(f.dream_app, app + QStringLiteral("DreamDFU.exe"));
    EXPECT_EQ(f.updates, data + QStringLiteral("updates/"));
    EXPECT_EQ(f.editor_files, data + QStringLiteral("editor_files/"));
    EXPECT_EQ(f.scripts, data + QStringLiteral("scripts/"));
    EXPECT_EQ(f.user, (layout.userInUserData ? userData + QLatin1Char('/') : data) + QStringLiteral("user/"));
    EXPECT_FALSE(QFileInfo::exists(f.user)) << "resolving creates no folder";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FolderRecordTest,
    ::testing::Values(
        Layout{"portable", {"kit/editor_files", "kit/updates"}, "kit", "kit", false},
        // A portable folder that happens to lie beside an installation stays portable.
        Layout{"portableBesideShare", {"bin/editor_files", "share/kj65/editor_files"}, "bin", "bin", false},
        Layout{"installed", {"usr/bin", "usr/share/kj65/editor_files"}, "usr/bin", "usr/share/kj65", true},
        // Nothing there at all: the folders are still named beside the program, never created.
        Layout{"missingData", {"lone"}, "lone", "lone", false}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace

// With the virtual module the update core reads update files and scripts from the demo folder
// beside updates/, in either layout; the other folders do not move.
TEST(FolderRecord, VirtualModuleTakesUpdatesAndScriptsFromTheDemoFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/share/kj65/editor_files")));
    const QString userData = root.filePath(QStringLiteral("data"));
    for (const char* program : {"kit", "usr/bin"}) {
        SCOPED_TRACE(program);
        const QString dir = root.filePath(QString::fromLatin1(program));
        const t_FolderRecord plain = ResolveFolders(dir, userData);
        const t_FolderRecord demo = ResolveFolders(dir, userData, true);
        EXPECT_FALSE(plain.demo);
        EXPECT_TRUE(demo.demo);
        EXPECT_TRUE(plain.updates.endsWith(QStringLiteral("/updates/")));
        EXPECT_EQ(demo.updates, plain.updates.chopped(8) + QStringLiteral("demo_updates/"));
        EXPECT_EQ(demo.scripts, demo.updates);
        EXPECT_EQ(demo.editor_files, plain.editor_files);
        EXPECT_EQ(demo.user, plain.user);
        EXPECT_EQ(demo.dream_app, plain.dream_app);
    }
}
