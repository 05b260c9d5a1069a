// The update and table commands of kj65 run as a user runs them: checksums, uploads, scripts and
// INI value files against the in-process module and kj65-sim on a pseudo-terminal, and the check
// of description tables.
#include "kj65_process_fixture.h"
#include "sim/virtual_module.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace kj65::test {
namespace {

// The editor's files next to the kj65 binary; the table-check test takes the shipped description
// table from here.
const QString kEditorFiles = QStringLiteral(KJ65_BIN_DIR "/editor_files");

// True only when the file opens and every byte is written. Opening with WriteOnly truncates a file
// that already exists.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing or unreadable file gives an empty array, which then compares unequal to any non-empty
// expectation.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file of n bytes with a pattern that a swapped or lost block would change.
QByteArray Pattern(int n, int seed)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 7 + seed + i / 256) & 0xFF);
    return bytes;
}

// What the module is told the upload sums to: the bytes padded with 0xFF to whole 4096-byte
// blocks, summed modulo 65536.
int PaddedSum(const QByteArray& bytes)
{
    // Rounds up to whole 4096-byte blocks: 3 bytes give 4096, 4096 stays 4096, 4097 gives 8192,
    // and an empty file gives 0.
    const int padded = (int(bytes.size()) + 4095) / 4096 * 4096;
    // Each padding byte adds 255. For "abc", 4093·255 + 97 + 98 + 99 = 1044009, and 1044009 mod
    // 65536 = 60969.
    int sum = (padded - int(bytes.size())) * 0xFF;
    for (char c : bytes)
        sum += quint8(c);
    return sum % 65536;
}

// Each test gets its own temporary folder, which is removed together with the fixture.
class Kj65UpdateCommandTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Returns the path even when the write fails. The failure is only recorded, so the command
    // that follows runs on an absent or partial file.
    QString File(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Path(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }
    // Runs kj65 with no link arguments; each test adds "--virtual-module" or "--serial" itself.
    Kj65Run Expect(const QStringList& args, int exitCode)
    {
        const Kj65Run run = RunKj65(args);
        EXPECT_TRUE(run.finished) << Describe(args, run);
        EXPECT_EQ(run.exitCode, exitCode) << Describe(args, run);
        return run;
    }

    QTemporaryDir dir_;
};

TEST_F(Kj65UpdateCommandTest, ChecksumIsTheSumOfThePaddedFile)
{
    // The value worked out by hand in PaddedSum, fixed here so that the helper is not the only
    // thing the checksum is compared against.
    const Kj65Run abc = Expect({"checksum", File("abc.txt", "abc")}, 0);
    EXPECT_EQ(abc.out, QStringLiteral("60969\n"));
    const QByteArray fir = Pattern(2048, 3);
    // 2048 bytes pad to a single 4096-byte block.
    EXPECT_EQ(Expect({"checksum", File("fir.bin", fir)}, 0).out, QStringLiteral("%1\n").arg(PaddedSum(fir)));

    const Kj65Run missing = Expect({"checksum", Path("none.bin")}, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.bin")));
    // A 1 MiB file is refused with "does not fit" and exit status 1.
    const Kj65Run large = Expect({"checksum", File("large.bin", QByteArray(1048576, 'x'))}, 1);
    EXPECT_TRUE(large.err.contains(QStringLiteral("does not fit"))) << large.err.toStdString();
}

TEST_F(Kj65UpdateCommandTest, UploadsToTheVirtualModulePrintTheChecksum)
{
    struct Case {
        QStringList args;  // before the file
        QByteArray bytes;
    };
    // The fir upload takes no number; ccset and taper take a slot number before the file.
    const Case cases[] = {
        {{"upload", "fir"}, Pattern(2048, 1)},
        {{"upload", "ccset", "9"}, Pattern(3072, 2)},
        {{"upload", "taper", "4"}, Pattern(4096, 5)},  // a whole block: no padding
    };
    for (const Case& c : cases) {
        // Every case rewrites the same upload.bin, which is safe because each kj65 run ends before
        // the next file is written.
        const QStringList args = QStringList{"--virtual-module"} + c.args + QStringList{File("upload.bin", c.bytes)};
        const Kj65Run run = Expect(args, 0);
        EXPECT_EQ(run.out, QStringLiteral("%1\n").arg(PaddedSum(c.bytes))) << Describe(args, run);
        // Messages of the update go to standard error, and a progress line with them.
        EXPECT_TRUE(run.err.contains(QStringLiteral("100%"))) << Describe(args, run);
    }
}

TEST_F(Kj65UpdateCommandTest, UploadedCcSetIsWhatTheModuleThenHolds)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot-ms", "0"})) << sim.Problem().toStdString();
    const QByteArray set = Pattern(3072, 9);
    const QStringList link{"--serial", sim.DevicePath()};
    // The 3072 bytes read back from slot 9 must equal the file exactly, so the read returns the
    // file's length without the 0xFF padding.
    const Kj65Run upload = Expect(link + QStringList{"upload", "ccset", "9", File("ccset9.dat", set)}, 0);
    EXPECT_EQ(upload.out, QStringLiteral("%1\n").arg(PaddedSum(set)));
    Expect(link + QStringList{"read-cc-set", "9", "-o", Path("back.bin")}, 0);
    EXPECT_TRUE(ReadFile(Path("back.bin")) == set);
}

TEST_F(Kj65UpdateCommandTest, ActivateMakesTheUploadedEepromTheModulesOwn)
{
    // The test relies on kj65-sim starting with this same factory EEPROM content.
    const QByteArray factory = VirtualModule().Eeprom();
    QByteArray changed = factory;
    // Byte 100 always differs from the factory content after the increment, so changed never
    // equals factory, whatever byte 2000 held.
    changed[100] = char(changed[100] + 1);
    changed[2000] = 0x5A;
    const QString file = File("eeprom.bin", changed);
    for (bool activate : {false, true}) {
        SCOPED_TRACE(activate ? "--activate" : "no --activate");
        // A new kj65-sim on each pass, so the first upload cannot affect the second pass.
        SimProcess sim;
        ASSERT_TRUE(sim.Start({"--boot-ms", "0"})) << sim.Problem().toStdString();
        const QStringList link{"--serial", sim.DevicePath()};
        const Kj65Run upload =
            Expect(link + QStringList{"upload", "eeprom", file} + (activate ? QStringList{"--activate"} : QStringList{}), 0);
        EXPECT_EQ(upload.out, QStringLiteral("%1\n").arg(PaddedSum(changed)));
        EXPECT_EQ(upload.err.contains(QStringLiteral("Activate new EEPROM content")), activate) << upload.err.toStdString();
        Expect(link + QStringList{"read-eeprom", "-o", Path("back.bin")}, 0);
        // Without --activate, the module still reads back its factory content after an upload that
        // succeeded.
        EXPECT_TRUE(ReadFile(Path("back.bin")) == (activate ? changed : factory));
    }
}

// Ctrl-C during a long transfer stops it between blocks and says what the module now holds; the
// transcript in the user's data folder has it too.
TEST_F(Kj65UpdateCommandTest, InterruptCancelsTheUploadBetweenBlocks)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot-ms", "0"})) << sim.Problem().toStdString();
    // 100 blocks of 4096 bytes, long enough to be interrupted; the expected message gives their
    // range as 800..899.
    const QString file = File("preset.dat", Pattern(100 * 4096, 8));
    const QStringList args{"--serial", sim.DevicePath(), "upload", "presets", file};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_DATA_HOME moves the transcript into the temporary folder, where it is expected under
    // data/kj65.
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
    QProcess kj65;
    kj65.setProcessEnvironment(env);
    // Standard error becomes the read channel, so that waitForReadyRead wakes on the progress
    // lines written there.
    kj65.setReadChannel(QProcess::StandardError);
    kj65.start(QStringLiteral(KJ65_BIN_DIR "/kj65"), args);
    ASSERT_TRUE(kj65.waitForStarted(5000));
    QByteArray err;
    // The loop stops at the first output holding "bytes" or when a wait times out; the ASSERT that
    // follows tells the two apart.
    while (!err.contains("bytes") && kj65.waitForReadyRead(kKj65WaitMs))  // the first progress line
        err += kj65.readAllStandardError();
    ASSERT_TRUE(err.contains("bytes")) << err.toStdString();
    ::kill(pid_t(kj65.processId()), SIGINT);
    ASSERT_TRUE(kj65.waitForFinished(kKj65WaitMs));
    err += kj65.readAllStandardError();
    // NormalExit with code 1 means kj65 handled the signal and was not killed by it.
    EXPECT_EQ(kj65.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(kj65.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(kj65.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(err.contains("Upload cancelled.")) << err.toStdString();
    EXPECT_TRUE(err.contains("kj65: cancelled. What the module holds now:\n"
                             "kj65: - Only part of the presets file is written (flash blocks 800..")) << err.toStdString();
    EXPECT_TRUE(err.contains("of 800..899 are new): upload it again.")) << err.toStdString();

    const QDir data(Path("data/kj65"));
    const QStringList transcripts = data.entryList(QDir::Files);
    // Exactly one transcript is expected, for the single update this test runs.
    ASSERT_EQ(transcripts.size(), 1);
    EXPECT_TRUE(err.contains("Transcript of this update: " + QDir::toNativeSeparators(data.filePath(transcripts.first())).toUtf8()))
        << err.toStdString();
    EXPECT_TRUE(ReadFile(data.filePath(transcripts.first())).contains("Upload cancelled.")) ;
}

TEST_F(Kj65UpdateCommandTest, UploadFailsOnAModuleThatRefusesOrIsSilent)
{
    const QString file = File("fir.bin", Pattern(2048, 4));
    // Both faults of kj65-sim must end with exit status 1, nothing on standard output and a "kj65:
    // " error.
    for (const char* fault : {"nak", "silence"}) {
        SCOPED_TRACE(fault);
        SimProcess sim;
        ASSERT_TRUE(sim.Start({"--boot-ms", "0", "--fault", fault})) << sim.Problem().toStdString();
        const Kj65Run run = Expect({"--serial", sim.DevicePath(), "upload", "fir", file}, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("kj65: "))) << run.err.toStdString();
    }
}

// A script whose preset step asks before it overwrites the presets.
class Kj65ScriptTest : public Kj65UpdateCommandTest {
protected:
    void SetUp() override
    {
        Kj65UpdateCommandTest::SetUp();
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("updates")));
        ASSERT_TRUE(WriteFile(Path("updates/preset.dat"), Pattern(8192, 6)));
        // The preset step of the script looks for preset.dat in the folder given by --updates,
        // which Args points at "updates".
        script_ = File("presets.ini", "/ load the presets\n.UPDATE PRESET\n");
    }
    QStringList Args(const QStringList& more) const
    {
        return QStringList{"--virtual-module", "run-script", script_, "--updates", Path("updates")} + more;
    }
    QString script_;
};

TEST_F(Kj65ScriptTest, AQuestionWithoutAnAnswerStopsTheScript)
{
    // With neither --yes nor --no the question has no answer: the run ends with status 1, names
    // the options, and does not upload.
    const Kj65Run run = Expect(Args({}), 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("A new Preset file is available. Do you want to load it?")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("--yes or --no"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("Preset file upload OK."))) << run.err.toStdString();
}

TEST_F(Kj65ScriptTest, YesAndNoAnswerTheQuestion)
{
    // Each run gets a new in-process module, so the --no run does not see the presets the --yes
    // run loaded; --no skips the upload and still ends with status 0.
    const Kj65Run yes = Expect(Args({"--yes"}), 0);
    EXPECT_TRUE(yes.err.contains(QStringLiteral("Preset file upload OK."))) << yes.err.toStdString();
    const Kj65Run no = Expect(Args({"--no"}), 0);
    EXPECT_FALSE(no.err.contains(QStringLiteral("Preset file upload OK."))) << no.err.toStdString();
}

TEST_F(Kj65UpdateCommandTest, FinalizeSetsTheFlagAndKeepsTheOwner)
{
    // The state is set through the module's own commands, saved, and loaded by kj65-sim through
    // --state.
    VirtualModule module;  // an updated module, not yet finalized, with its owner's name
    ASSERT_EQ(module.Execute("WEN=1").reply, "OK");
    ASSERT_EQ(module.Execute("USR=Script Organist").reply, "OK");
    ASSERT_EQ(module.Execute("FIN=0").reply, "OK");
    const QString state = Path("module.state");
    ASSERT_TRUE(module.Save(state));
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot-ms", "0", "--state", state})) << sim.Problem().toStdString();
    const QStringList link{"--serial", sim.DevicePath()};
    // FIN=0 left the module unfinalized, which info confirms before finalize runs.
    EXPECT_TRUE(Expect(link + QStringList{"info"}, 0).out.contains(QStringLiteral("IsFinalized: false\n")));
    Expect(link + QStringList{"finalize"}, 0);
    const Kj65Run info = Expect(link + QStringList{"info"}, 0);
    EXPECT_TRUE(info.out.contains(QStringLiteral("IsFinalized: true\n"))) << info.out.toStdString();
    // The owner's name set by USR must still be there after finalize.
    EXPECT_TRUE(info.out.contains(QStringLiteral("UserName: Script Organist\n"))) << info.out.toStdString();
}

TEST_F(Kj65UpdateCommandTest, DspUpdateRunsTheNamedToolUntilItEnds)
{
    // The system's "true" exits with 0 at once; the test fails where no "true" is on the PATH.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("true"));
    ASSERT_FALSE(tool.isEmpty());
    const Kj65Run run = Expect({"--virtual-module", "dsp-update", "--tool", tool}, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Setting DFU mode on KJ6.5"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("true terminated."))) << run.err.toStdString();

    // A tool path that does not exist is refused before DFU mode is set.
    const Kj65Run missing = Expect({"--virtual-module", "dsp-update", "--tool", Path("DreamDFU.exe")}, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("DreamDFU.exe is not there"))) << missing.err.toStdString();
    EXPECT_FALSE(missing.err.contains(QStringLiteral("Setting DFU mode"))) << missing.err.toStdString();
}

TEST_F(Kj65UpdateCommandTest, AFailingScriptCommandFailsTheRun)
{
    // An unknown command makes the whole run fail with status 1 and names the command.
    const QString script = File("bad.ini", ".FROBNICATE\n");
    const Kj65Run run = Expect({"--virtual-module", "run-script", script, "--updates", dir_.path()}, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Failed at command FROBNICATE"))) << run.err.toStdString();
}

// A full update as a user runs it: kj65-sim on a pseudo-terminal, the demo files and their
// script; afterwards the module runs the new versions and its flash holds the files.
TEST_F(Kj65UpdateCommandTest, FullUpdateOfKj65SimByItsScript)
{
    // The demo files and their update script, built next to the kj65 binary.
    const QString demo = QStringLiteral(KJ65_BIN_DIR "/demo_updates");
    SimProcess sim;
    ASSERT_TRUE(sim.Start({QStringLiteral("--boot-ms"), QStringLiteral("0")})) << sim.Problem().toStdString();
    const QStringList link{QStringLiteral("--serial"), sim.DevicePath()};
    const Kj65Run run =
        Expect(link + QStringList{"run-script", demo + "/update_script.ini", "--updates", demo, "--yes"}, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("FW: 5.640 KJ6.5 firmware"))) << Describe({"run-script"}, run);

    const struct {
        const char* file;
        int block;
    } placed[] = {{"kj6_main.bin", 0}, {"ccset0.dat", 928}, {"eeprom.bin", 953}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.file);
        Expect(link + QStringList{"read-block", QString::number(p.block), "-o", Path("block.bin")}, 0);
        // read-block writes 512 bytes, so only the first 512 bytes of each demo file are compared.
        EXPECT_EQ(ReadFile(Path("block.bin")), ReadFile(demo + QLatin1Char('/') + QLatin1String(p.file)).left(512));
    }
}

// ---- INI value files --------------------------------------------------------------------------

TEST_F(Kj65UpdateCommandTest, SaveIniWritesTheVirtualModulesValues)
{
    // A new VirtualModule gives the values that the module inside kj65 starts with on each run.
    const VirtualModule module;
    // Over the serial side, and over the MIDI pair: the same values either way.
    for (const QStringList& link : {QStringList{"--virtual-module"},
                                    QStringList{"--virtual-module", "--midi", "Virtual Module MIDI"}}) {
        SCOPED_TRACE(link.join(' ').toStdString());
        const QString ini = Path("all.ini");
        // Removed first, so that the file from the previous pass cannot satisfy this pass's
        // checks.
        QFile::remove(ini);
        const Kj65Run run = Expect(link + QStringList{"save-ini", "-o", ini}, 0);
        // The file is read as Latin-1 and split on CRLF; empty lines are dropped.
        const QStringList lines = QString::fromLatin1(ReadFile(ini)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_GT(lines.size(), 100) << Describe({"save-ini"}, run);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("/ Defaults Setup File, Date: "))) << lines[0].toStdString();
        // After the header, the values lie between WEN=1 and WEN=0.
        EXPECT_EQ(lines[1], QStringLiteral("WEN=1"));
        EXPECT_EQ(lines.last(), QStringLiteral("WEN=0"));
        // Three parameters are spot-checked against the module's own values.
        for (int n : {1000, 1002, 1010})
            EXPECT_TRUE(lines.contains(QStringLiteral("%1=%2").arg(n).arg(module.Value(n)))) << n;
    }
}

TEST_F(Kj65UpdateCommandTest, SavedGroupRestoresTheModulesValuesAsAScript)
{
    VirtualModule module;
    // 99 differs from the value the module starts with, so the saved group shows it came from this
    // state.
    module.SetValue(1002, 99);
    const QString state = Path("module.state");
    ASSERT_TRUE(module.Save(state));
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--boot-ms", "0", "--state", state})) << sim.Problem().toStdString();
    const QStringList link{"--serial", sim.DevicePath()};

    const QString ini = Path("upper.ini");
    Expect(link + QStringList{"save-ini", "-o", ini, "--group", "1002"}, 0);
    const QStringList lines = QString::fromLatin1(ReadFile(ini)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("/ Group Setup File, Date: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("1002=99")));
    EXPECT_TRUE(lines.contains(QStringLiteral("1000=%1").arg(module.Value(1000))));
    // 1016 belongs to the lower group, which --group 1002 leaves out.
    EXPECT_FALSE(lines.contains(QStringLiteral("1016=%1").arg(module.Value(1016))));  // the lower group

    // Both values are overwritten first, so that running the saved file as a script must bring
    // back 99 and the saved value of 1000.
    Expect(link + QStringList{"set", "1002=5", "1000=7"}, 0);
    EXPECT_EQ(Expect(link + QStringList{"get", "1002"}, 0).out, QStringLiteral("1002=5\n"));
    Expect(link + QStringList{"run-script", ini, "--updates", dir_.path()}, 0);
    EXPECT_EQ(Expect(link + QStringList{"get", "1002", "1000"}, 0).out,
              QStringLiteral("1002=99\n1000=%1\n").arg(module.Value(1000)));
}

TEST_F(Kj65UpdateCommandTest, SaveIniWritesNothingWhenAReadFails)
{
    SimProcess sim;
    // In this fault kj65-sim stops answering once connected, so a read fails and save-ini must
    // leave no file behind.
    ASSERT_TRUE(sim.Start({"--boot-ms", "0", "--fault", "silent-after-connect"})) << sim.Problem().toStdString();
    const QString ini = Path("never.ini");
    const Kj65Run run = Expect({"--serial", sim.DevicePath(), "save-ini", "-o", ini}, 1);
    EXPECT_FALSE(QFile::exists(ini)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("no file was written"))) << run.err.toStdString();
}

// The firmware version decides how the edit page is read, so it is read first, as the editor
// does when it connects.
TEST_F(Kj65UpdateCommandTest, SaveIniReadsTheBoardInformationFirst)
{
    // --debug prints kj65's steps on standard error, where their order is compared by position.
    const Kj65Run run = Expect({"--virtual-module", "--debug", "save-ini", "-o", Path("all.ini")}, 0);
    const qsizetype board = run.err.indexOf(QStringLiteral("# Get KJ6.5 Board Info"));
    ASSERT_GE(board, 0) << run.err.toStdString();
    EXPECT_GT(run.err.indexOf(QStringLiteral("# Receive values from #1000 as mem block")), board) << run.err.toStdString();
    // The edit page is read as one memory block, not as 128 separate values.
    EXPECT_FALSE(run.err.contains(QStringLiteral("# Receive 128 drawbar/pot values from #1000"))) << run.err.toStdString();
    // The edit page's 512 values and the 16 system inits, as the editor counts them.
    EXPECT_TRUE(run.err.contains(QStringLiteral("528 values read"))) << run.err.toStdString();

    // Firmware older than the parameter table: its values mean something else; nothing is written.
    SimProcess sim;
    // Firmware 5.40 comes before the parameter table; kj65 refuses it as deprecated and writes no
    // file.
    ASSERT_TRUE(sim.Start({"--boot-ms", "0", "--firmware", "5.40"})) << sim.Problem().toStdString();
    const Kj65Run old = Expect({"--serial", sim.DevicePath(), "save-ini", "-o", Path("old.ini")}, 1);
    EXPECT_FALSE(QFile::exists(Path("old.ini")));
    EXPECT_TRUE(old.err.contains(QStringLiteral("is deprecated"))) << old.err.toStdString();
}

// ---- table-check --------------------------------------------------------------------------------

TEST_F(Kj65UpdateCommandTest, TableCheckPassesTheShippedTableAndNamesAProblem)
{
    const QString shipped = kEditorFiles + QStringLiteral("/KJ65_EditArrDesc.kj6");
    const Kj65Run good = Expect({"table-check", shipped}, 0);
    EXPECT_TRUE(good.out.contains(QStringLiteral("Upper drawbars and mixtures"))) << good.out.toStdString();
    // The shipped table must pass with "no problems" as the last line of the output.
    EXPECT_TRUE(good.out.endsWith(QStringLiteral("no problems\n"))) << good.out.toStdString();

    // A copy in which parameter 1001 appears twice, without the list files beside it.
    QByteArray text = ReadFile(shipped);
    // row points at the newline before "1001,", and end at the newline that closes that row, so
    // mid(row, end - row) is "\n1001,…". Inserting it at end repeats the row directly below
    // itself.
    const qsizetype row = text.indexOf("\n1001,");
    ASSERT_GT(row, 0);
    const qsizetype end = text.indexOf('\n', row + 1);
    text.insert(end, text.mid(row, end - row));
    const QString broken = File("broken.kj6", text);
    const Kj65Run bad = Expect({"table-check", broken}, 1);
    EXPECT_TRUE(bad.out.contains(QStringLiteral("1001"))) << bad.out.toStdString();
    EXPECT_TRUE(bad.out.contains(QStringLiteral("problem"))) << bad.out.toStdString();

    // A missing table gives exit status 1 and an error that names the file.
    const Kj65Run missing = Expect({"table-check", Path("none.kj6")}, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("none.kj6"))) << missing.err.toStdString();
}

}  // namespace
}  // namespace kj65::test
