// The CC set commands of kj65 run as a user runs them: conversions between CSV and DAT without a
// module, and a set stored to kj65-sim (on a pseudo-terminal and on JACK ports) that reads back
// as the same CSV and DAT files.
#include "ccsets/cc_files.h"
#include "hostile_corpus.h"
#include "kj65_process_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// CSV of function rows in the build folder; SetUp loads it as the table it fills.
const QString kFunctionRows = QStringLiteral(KJ65_BIN_DIR "/editor_files/KJ65_CustomCCfunction.csv");

// A file that cannot be opened reads as an empty array.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Each test gets a temporary folder holding set.csv from SetUp. Run puts linkArgs_ in front of
// each command, so one test body can reach different links, and keeps the full list in last_ for
// Describe.
class Kj65CcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A set a user made: two functions assigned, one with a mode and a range, and a name.
        CcTable table;
        ASSERT_TRUE(LoadCcCsv(kFunctionRows, table));
        // Fills five columns from Channel onward in the rows of entries 0 and 100: channel,
        // controller, lowest, highest and mode.
        const int row = table.RowOfEntry(0);
        const QStringList first{"1", "7", "0", "127", "0"};
        const QStringList second{"2", "11", "10", "100", "3  (Invert value)"};
        for (int col = 0; col < 5; ++col) {
            table.SetCell(cc_col::Channel + col, row, first[col]);
            table.SetCell(cc_col::Channel + col, table.RowOfEntry(100), second[col]);
        }
        table.setName = QStringLiteral("Stage set");
        // set.csv is the user's file that every test converts, sends or compares with.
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
    // The checks below read the controller at offset entry, channel/mode at 768+entry, lowest at
    // 1536+entry, highest at 2304+entry, and a length-prefixed name at 3056.
    ASSERT_EQ(dat.size(), 3072);
    EXPECT_EQ(dat.mid(0, 2).toHex(), "07ff");
    EXPECT_EQ(dat.mid(100, 1).toHex(), "0b");
    EXPECT_EQ(dat.mid(768, 2).toHex(), "00ff");
    // Entry 100 has channel 2 and mode 3, so its byte is 0x31: the mode in the high nibble and
    // channel-1 in the low one. Entry 0 (channel 1, mode 0) gives 0x00.
    EXPECT_EQ(dat.mid(868, 1).toHex(), "31");
    EXPECT_EQ(dat.mid(1536 + 100, 1).toHex(), "0a");
    EXPECT_EQ(dat.mid(2304 + 100, 1).toHex(), "64");
    EXPECT_EQ(dat.mid(3056, 10), QByteArray("\x09Stage set"));

    run = Run({QStringLiteral("cc-convert"), Path("set.dat"), QStringLiteral("-o"), Path("back.csv")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    // A round trip from CSV to DAT and back gives the same bytes as the original CSV.
    EXPECT_EQ(ReadFile(Path("back.csv")), ReadFile(Path("set.csv")));
}

TEST_F(Kj65CcTest, RefusesWhatItCannotDo)
{
    // Each of these is a usage error with exit code 2, kept apart from exit code 1 for a file or
    // module that fails: a CSV to CSV conversion, an unknown output extension, cc-send with
    // neither --store nor --try-out, sets 3 and 11, and --store together with --try-out.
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
    // A CSV with no CC table fails with exit code 1 and creates no output file.
    const Kj65Run run = Run({QStringLiteral("cc-convert"), Path("junk.csv"), QStringLiteral("-o"), Path("junk.dat")});
    EXPECT_EQ(run.exitCode, 1) << Last(run);
    EXPECT_FALSE(QFile::exists(Path("junk.dat")));
}

TEST_F(Kj65CcTest, TriesOutAndStoresOnTheInProcessModule)
{
    // First the in-process module alone, then the same module reached by its MIDI port name.
    for (const char* midi : {"", "Virtual Module MIDI"}) {
        linkArgs_ = {QStringLiteral("--virtual-module")};
        if (*midi)
            linkArgs_ << QStringLiteral("--midi") << QLatin1String(midi);
        Kj65Run run = Run({QStringLiteral("cc-send"), Path("set.csv"), QStringLiteral("--try-out")});
        EXPECT_EQ(run.exitCode, 0) << Last(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("CC set \"Stage set\" in use"))) << Last(run);
        // Storing to set 2 succeeds here when --force is given.
        run = Run({QStringLiteral("cc-send"), Path("set.csv"), QStringLiteral("--store"), QStringLiteral("2"),
                   QStringLiteral("--force")});
        EXPECT_EQ(run.exitCode, 0) << Last(run);
    }
}

TEST_F(Kj65CcTest, RowsThatWouldBeDroppedOrChangedStopTheConversionUnlessForced)
{
    // out-of-range.csv comes from the test data folder.
    const QString bad = QStringLiteral(KJ65_CC_TEST_DATA "/out-of-range.csv");
    Kj65Run run = Run({QStringLiteral("cc-convert"), bad, QStringLiteral("-o"), Path("bad.dat")});
    EXPECT_EQ(run.exitCode, 1) << Last(run);
    EXPECT_FALSE(QFile::exists(Path("bad.dat")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("Function 1000: lowest value 300 is not 0..255"))) << Last(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Function 1001: controller 200 is not 0..127"))) << Last(run);
    // The summary names the file and counts the warnings printed above it.
    EXPECT_TRUE(run.err.contains(QStringLiteral("%1: rows would be dropped or changed (2 warnings above)").arg(bad))) << Last(run);

    run = Run({QStringLiteral("cc-convert"), bad, QStringLiteral("-o"), Path("bad.dat"), QStringLiteral("--force")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    const QByteArray dat = ReadFile(Path("bad.dat"));
    ASSERT_EQ(dat.size(), 3072);
    // With --force, the rows of functions 1000 and 1001 become unassigned (0xff) rather than being
    // clamped into range.
    EXPECT_EQ(dat.mid(0, 3).toHex(), "ffff09");  // 1000 and 1001 unassigned, not 44..144
    EXPECT_EQ(dat.mid(768, 3).toHex(), "ffff00");

    // A DAT the table cannot show whole converts to a CSV only with --force.
    QByteArray odd = dat;
    // A channel/mode byte of 0x85 has bit 7 set, which no CSV row can show.
    odd[768] = char(0x85);
    odd[0] = 7;
    ASSERT_TRUE(WriteFile(Path("odd.dat"), odd));
    run = Run({QStringLiteral("cc-convert"), Path("odd.dat"), QStringLiteral("-o"), Path("odd.csv")});
    EXPECT_EQ(run.exitCode, 1) << Last(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("channel/mode byte 0x85 has bit 7 set"))) << Last(run);
    EXPECT_FALSE(QFile::exists(Path("odd.csv")));
}

// Every hostile file as a CSV and as a DAT through cc-convert and cc-send: each is refused with
// its reason, writes nothing and stores nothing.
TEST_F(Kj65CcTest, HostileFilesAreRefusedAndNothingIsStored)
{
    // Set 9 is stored and saved as before.dat first, so the final comparison proves that no
    // hostile file changed it.
    SimProcess sim;  // on a pseudo-terminal: the files are refused before any link is used
    ASSERT_TRUE(sim.Start({})) << sim.Problem().toStdString();
    linkArgs_ = {QStringLiteral("--serial"), sim.DevicePath()};
    Kj65Run run = Run({QStringLiteral("cc-send"), Path("set.csv"), QStringLiteral("--store"), QStringLiteral("9")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    run = Run({QStringLiteral("read-cc-set"), QStringLiteral("9"), QStringLiteral("-o"), Path("before.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);

    run = Run({QStringLiteral("cc-convert"), Path("set.csv"), QStringLiteral("-o"), Path("set.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);

    QStringList files;
    // Each hostile file is copied under both a .csv and a .dat name, so both readers see it.
    for (const HostileFile& f : HostileCorpus()) {
        for (const char* ext : {".csv", ".dat"}) {
            const QString copy = dir_.filePath(f.name + QLatin1String(ext));
            ASSERT_TRUE(QFile::copy(f.path, copy)) << copy.toStdString();
            files << copy;
        }
        // The function rows a DAT file is shown in are a CSV file too.
        const QString rows = dir_.filePath(f.name + QLatin1String(".csv"));
        // Used as the --rows file of a DAT to CSV conversion, the hostile CSV must also fail, be
        // named in the message and leave no output.
        run = Run({QStringLiteral("cc-convert"), Path("set.dat"), QStringLiteral("--rows"), rows, QStringLiteral("-o"), Path("rows.csv")});
        EXPECT_EQ(run.exitCode, 1) << Last(run);
        EXPECT_TRUE(run.err.contains(rows)) << Last(run);
        EXPECT_FALSE(QFile::exists(Path("rows.csv")));
    }
    // The files in the test data folder must also fail, and are added to the same list.
    const QDir own(QStringLiteral(KJ65_CC_TEST_DATA));
    for (const QString& name : own.entryList({QStringLiteral("*.csv"), QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        files << own.filePath(name);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // The output extension is always the opposite of the input's, so each run is a real
        // conversion.
        const QString out = Path(file.endsWith(QLatin1String(".csv")) ? "out.dat" : "out.csv");
        run = Run({QStringLiteral("cc-convert"), file, QStringLiteral("-o"), out});
        EXPECT_EQ(run.exitCode, 1) << Last(run);
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_TRUE(run.err.contains(file)) << Last(run);  // the message names the file
        run = Run({QStringLiteral("cc-send"), file, QStringLiteral("--store"), QStringLiteral("9")});
        EXPECT_EQ(run.exitCode, 1) << Last(run);
        EXPECT_TRUE(run.err.contains(file)) << Last(run);
        EXPECT_FALSE(run.err.contains(QStringLiteral("stored as set"))) << Last(run);
    }
    // Set 9 must read back exactly as before.dat.
    run = Run({QStringLiteral("read-cc-set"), QStringLiteral("9"), QStringLiteral("-o"), Path("after.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    EXPECT_EQ(ReadFile(Path("after.dat")), ReadFile(Path("before.dat")));
}

// kj65-sim keeps the stored set between the runs of kj65.
class Kj65CcSimTest : public Kj65CcTest, public ::testing::WithParamInterface<bool> {
protected:
    // With parameter false, kj65-sim runs on a pseudo-terminal. With true, it runs on JACK ports,
    // and the test is skipped when no JACK server can be made ready. The process id in the tag
    // makes the port name differ between test processes.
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
        // kj65 runs with the JACK environment, so it reaches the same server as kj65-sim.
        env_ = JackEnvironment();
        linkArgs_ = {QStringLiteral("--midi"), tag};
    }

    JackServer jack_;
    SimProcess sim_;
};

// A DAT file goes to the module as its bytes, also the ones a CSV table cannot show.
TEST_P(Kj65CcSimTest, ADatIsStoredAsItsBytes)
{
    Kj65Run run = Run({QStringLiteral("cc-convert"), Path("set.csv"), QStringLiteral("-o"), Path("set.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    QByteArray odd = ReadFile(Path("set.dat"));
    // These edits give bytes that a CSV table cannot hold.
    odd[768 + 100] = char(0x81);  // bit 7 of a channel/mode byte
    odd[1] = char(200);           // a controller above 127
    odd[768 + 1] = char(0x00);
    odd[3056 + 1] = char(0xFF);   // a name that starts like a UTF-16 byte-order mark
    odd[3056 + 2] = char(0xFE);
    ASSERT_TRUE(WriteFile(Path("odd.dat"), odd));
    run = Run({QStringLiteral("cc-send"), Path("odd.dat"), QStringLiteral("--store"), QStringLiteral("10")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("is sent as its 3072 bytes"))) << Last(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("CC set \"\u00FF\u00FEage set\" stored as set 10"))) << Last(run);
    run = Run({QStringLiteral("read-cc-set"), QStringLiteral("10"), QStringLiteral("-o"), Path("back.dat")});
    ASSERT_EQ(run.exitCode, 0) << Last(run);
    // The stored set reads back byte for byte as the edited DAT.
    EXPECT_EQ(ReadFile(Path("back.dat")), odd);
    // As a table the set would change: read as a CSV only with --force.
    run = Run({QStringLiteral("read-cc-set"), QStringLiteral("10"), QStringLiteral("-o"), Path("back.csv")});
    // Saving this set as a CSV fails with exit code 1 and writes no file unless --force is given.
    EXPECT_EQ(run.exitCode, 1) << Last(run);
    EXPECT_FALSE(QFile::exists(Path("back.csv")));
    run = Run({QStringLiteral("read-cc-set"), QStringLiteral("10"), QStringLiteral("-o"), Path("back.csv"), QStringLiteral("--force")});
    EXPECT_EQ(run.exitCode, 0) << Last(run);
}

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
    // The DAT read back from the module equals the one converted from set.csv without a module.
    EXPECT_EQ(ReadFile(Path("back.dat")), ReadFile(Path("set.dat")));
}

// The parameter is named "Jack" for JACK ports and "Pty" for the pseudo-terminal.
INSTANTIATE_TEST_SUITE_P(Links, Kj65CcSimTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Jack" : "Pty"; });

}  // namespace
}  // namespace kj65::test
