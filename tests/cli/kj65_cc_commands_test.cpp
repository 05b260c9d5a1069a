// The CC set commands of kj65 run as a user runs them: conversions between CSV and DAT without a
// module, and a set stored to kj65-sim (on a pseudo-terminal and on JACK ports) that reads back
// as the same CSV and DAT files.
#include "ccsets/cc_files.h"
#include "kj65_process_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

const QString kFunctionRows = QStringLiteral(KJ65_BIN_DIR "/editor_files/KJ65_CustomCCfunction.csv");

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Kj65CcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A set a user made: two functions assigned, one with a mode and a range, and a name.
        CcTable table;
        ASSERT_TRUE(LoadCcCsv(kFunctionRows, table));
        const int row = table.RowOfEntry(0);
        const QStringList first{"1", "7", "0", "127", "0"};
        const QStringList second{"2", "11", "10", "100", "3  (Invert value)"};
        for (int col = 0; col < 5; ++col) {
            table.SetCell(cc_col::Channel + col, row, first[col]);
            table.SetCell(cc_col::Channel + col, table.RowOfEntry(100), second[col]);
        }
        table.setName = QStringLiteral("Stage set");
        ASSERT_TRUE(SaveCcCsv(Path("set.csv"), table));
    }
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    Kj65Run Run(const QStringList& args)
    {
        const QStringList all = linkArgs_ + args;
        Kj65Run run = RunKj65(all, env_);
        EXPECT_TRUE(run.finished) << Describe(all, run);
        last_ = all;
        return run;
    }
    std::string Last(const Kj65Run& run) const { return Describe(last_, run); }

    QTemporaryDir dir_;
    QStringList linkArgs_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    QStringList last_;
};

TEST_F(Kj65CcTest, ConvertsBetweenCsvAndDat)
{
    Kj65Run run = Run({QStringLiteral("cc-convert"), Path("set.csv"), QStringLiteral("-o"), Path("set.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    const QByteArray dat = ReadFile(Path("set.dat"));
    ASSERT_EQ(dat.size(), 3072);
    EXPECT_EQ(dat.mid(0, 2).toHex(), "07ff");
    EXPECT_EQ(dat.mid(100, 1).toHex(), "0b");
    EXPECT_EQ(dat.mid(768, 2).toHex(), "00ff");
    EXPECT_EQ(dat.mid(868, 1).toHex(), "31");
    EXPECT_EQ(dat.mid(1536 + 100, 1).toHex(), "0a");
    EXPECT_EQ(dat.mid(2304 + 100, 1).toHex(), "64");
    EXPECT_EQ(dat.mid(3056, 10), QByteArray("\x09Stage set"));

    run = Run({QStringLiteral("cc-convert"), Path("set.dat"), QStringLiteral("-o"), Path("back.csv")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    EXPECT_EQ(ReadFile(Path("back.csv")), ReadFile(Path("set.csv")));
}

TEST_F(Kj65CcTest, RefusesWhatItCannotDo)
{
    const QStringList usage[] = {
        {"cc-convert", Path("set.csv"), "-o", Path("other.csv")},
        {"cc-convert", Path("set.csv"), "-o", Path("set.txt")},
        {"cc-send", Path("set.csv")},
        {"cc-send", Path("set.csv"), "--store", "3"},
        {"cc-send", Path("set.csv"), "--store", "11"},
        {"cc-send", Path("set.csv"), "--store", "9", "--try-out"},
    };
    for (const QStringList& args : usage) {
        const Kj65Run run = Run(QStringList{QStringLiteral("--virtual-module")} + args);
        EXPECT_EQ(run.exitCode, 2) << Last(run);
    }
    // A file that holds no CC table converts to nothing.
    QFile junk(Path("junk.csv"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no,table,here\r\n");
    junk.close();
    const Kj65Run run = Run({QStringLiteral("cc-convert"), Path("junk.csv"), QStringLiteral("-o"), Path("junk.dat")});
    EXPECT_EQ(run.exitCode, 1) << Last(run);
    EXPECT_FALSE(QFile::exists(Path("junk.dat")));
}

TEST_F(Kj65CcTest, TriesOutAndStoresOnTheInProcessModule)
{
    for (const char* midi : {"", "Virtual Module MIDI"}) {
        linkArgs_ = {QStringLiteral("--virtual-module")};
        if (*midi)
            linkArgs_ << QStringLiteral("--midi") << QLatin1String(midi);
        Kj65Run run = Run({QStringLiteral("cc-send"), Path("set.csv"), QStringLiteral("--try-out")});
        EXPECT_EQ(run.exitCode, 0) << Last(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("CC set \"Stage set\" in use"))) << Last(run);
        run = Run({QStringLiteral("cc-send"), Path("set.csv"), QStringLiteral("--store"), QStringLiteral("2"),
                   QStringLiteral("--force")});
        EXPECT_EQ(run.exitCode, 0) << Last(run);
    }
}

// kj65-sim keeps the stored set between the runs of kj65.
class Kj65CcSimTest : public Kj65CcTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        Kj65CcTest::SetUp();
        if (!GetParam()) {
            ASSERT_TRUE(sim_.Start({})) << sim_.Problem().toStdString();
            linkArgs_ = {QStringLiteral("--serial"), sim_.DevicePath()};
            return;
        }
        QString problem;
        if (!jack_.Ensure(problem))
            GTEST_SKIP() << problem.toStdString();
        const QString tag = QStringLiteral("cc%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(sim_.Start({}, tag)) << sim_.Problem().toStdString();
        env_ = JackEnvironment();
        linkArgs_ = {QStringLiteral("--midi"), tag};
    }

    JackServer jack_;
    SimProcess sim_;
};

TEST_P(Kj65CcSimTest, AStoredSetReadsBackAsTheSameFiles)
{
    Kj65Run run = Run({QStringLiteral("cc-send"), Path("set.csv"), QStringLiteral("--store"), QStringLiteral("9")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("CC set \"Stage set\" stored as set 9"))) << Last(run);

    run = Run({QStringLiteral("read-cc-set"), QStringLiteral("9"), QStringLiteral("-o"), Path("back.csv")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    EXPECT_EQ(ReadFile(Path("back.csv")), ReadFile(Path("set.csv")));
    run = Run({QStringLiteral("read-cc-set"), QStringLiteral("9"), QStringLiteral("-o"), Path("back.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    run = Run({QStringLiteral("cc-convert"), Path("set.csv"), QStringLiteral("-o"), Path("set.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    EXPECT_EQ(ReadFile(Path("back.dat")), ReadFile(Path("set.dat")));
}

INSTANTIATE_TEST_SUITE_P(Links, Kj65CcSimTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Jack" : "Pty"; });

}  // namespace
}  // namespace kj65::test
