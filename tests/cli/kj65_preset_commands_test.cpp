// The backup and preset file commands of kj65 as a user runs them: backup, scramble and restore
// leave kj65-sim's voices and presets as they were (on a pseudo-terminal and on JACK ports); a
// backup that could not read everything exits 1 with no file; a file the restore refuses exits 1
// with nothing sent.
#include "../support/hostile_cases.h"
#include "kj65_target_fixture.h"
#include "presetformat/preset_record.h"
#include "sim/virtual_module.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// alike to the callers.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte went out in the one write.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A preset block file of presets 0..last named "<stem> <k>".
QByteArray PresetFile(const QString& stem, int last, int seed)
{
    QByteArray bytes;
    for (int k = 0; k <= last; ++k) {
        QByteArray record(512, '\0');
        // Each record byte is (i * 3 + k * 5 + seed) masked to 0..127, so entries and files with
        // other seeds differ byte for byte; for example seed 1, k 1, i 0 gives 6.
        for (int i = 0; i < 512; ++i)
            record[i] = char((i * 3 + k * 5 + seed) & 0x7F);
        // The name is written after the fill, so it overwrites part of it; the list test below
        // relies on it sitting at byte 192 as a length byte followed by its text.
        preset::WriteRecordName(record, QStringLiteral("%1 %2").arg(stem).arg(k));
        // Every test here takes each block as 4096 bytes with the 512-byte record at its start, so
        // entry k begins at k * 4096.
        bytes += preset::FileBlock(record);
    }
    return bytes;
}

// A script that stores other drawbars as every voice.
QByteArray ScrambleScript()
{
    QByteArray script;
    // For each of the 3 manuals and 16 voices, 144 lines in all: 1269 + manual picks the voice,
    // 1000 + 16 * manual gets (voice + 4) % 9, and 901 + manual stores it. SetUp gives that first
    // value (voice + manual) % 9, and manual is never 4, so every stored voice changes.
    for (int manual = 0; manual < 3; ++manual) {
        for (int voice = 0; voice < 16; ++voice) {
            script += QByteArray::number(1269 + manual) + '=' + QByteArray::number(voice) + "\r\n";
            script += QByteArray::number(1000 + 16 * manual) + '=' + QByteArray::number((voice + 4) % 9) + "\r\n";
            script += QByteArray::number(901 + manual) + '=' + QByteArray::number(voice) + "\r\n";
        }
    }
    return script;
}

class Kj65PresetCommandTest : public Kj65TargetTest {
protected:
    void SetUp() override
    {
        // Each test gets its own folder; the module's state file and every backup live in it.
        ASSERT_TRUE(dir_.isValid());
        // A module with voices and presets of its own.
        VirtualModule module;
        // Every voice of every manual gets 12 values, 1000 + 16 * manual + j, each in 0..8 and
        // shifted by voice and manual so that no two voices are alike.
        for (int manual = 0; manual < 3; ++manual) {
            for (int voice = 0; voice < 16; ++voice) {
                for (int j = 0; j < 12; ++j)
                    module.SetValue(1000 + 16 * manual + j, (voice + j + manual) % 9);
                // Storing with 901 + manual after setting the values makes them the voice's own;
                // the reply must be "OK" or SetUp stops.
                ASSERT_EQ(module.Execute(QByteArray::number(901 + manual) + '=' + QByteArray::number(voice)).reply, "OK");
            }
        }
        // Presets 0..99 of the module are named "Own <k>", so a later backup can be told apart
        // from the "Other" and "New" files.
        const QByteArray presets = PresetFile(QStringLiteral("Own"), 99, 1);
        for (int k = 0; k < 100; ++k)
            ASSERT_TRUE(module.WriteFlashBlock(800 + k, presets.mid(k * 4096, 512)));
        const QString state = Path("module.state");
        ASSERT_TRUE(module.Save(state));
        // The module under test starts from the saved state with no boot delay, over the link the
        // test parameter picks.
        StartModule({QStringLiteral("--state"), state, QStringLiteral("--boot-ms"), QStringLiteral("0")},
                    QStringLiteral("presets"));
    }

    // Every file name resolves inside the test's temporary folder.
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // The voice script without its date line.
    QByteArray Voices(const QString& path) const
    {
        // When the file has no newline, indexOf gives -1 and the whole file is kept.
        const QByteArray bytes = ReadFile(path);
        return bytes.mid(bytes.indexOf('\n') + 1);
    }

    QTemporaryDir dir_;
};

// Backs up voices and presets 0..12, changes both, then restores; the final backups must equal the
// first byte for byte, apart from the voice file's date line.
TEST_P(Kj65PresetCommandTest, BackupScrambleRestoreLeavesVoicesAndPresetsAsTheyWere)
{
    Expect({"backup-voices", "-o", Path("voices.ini")}, 0);
    Expect({"backup-presets", "--last", "12", "-o", Path("presets.dat")}, 0);
    // 13 blocks of 4096 bytes for presets 0..12 given by --last 12.
    ASSERT_EQ(ReadFile(Path("presets.dat")).size(), 13 * 4096);
    // The voice backup's line count, date line included.
    ASSERT_EQ(ReadFile(Path("voices.ini")).count('\n'), 786);

    ASSERT_TRUE(WriteFile(Path("scramble.ini"), ScrambleScript()));
    ASSERT_TRUE(WriteFile(Path("other.dat"), PresetFile(QStringLiteral("Other"), 12, 9)));
    // The scramble runs as a script; --updates points the update transcripts at the test folder.
    Expect({"run-script", Path("scramble.ini"), "--updates", dir_.path()}, 0);
    Expect({"restore-presets", Path("other.dat"), "--yes"}, 0);
    Expect({"backup-voices", "-o", Path("scrambled.ini")}, 0);
    // The check above would pass vacuously if the scramble had changed nothing, so this difference
    // must hold first.
    ASSERT_NE(Voices(Path("scrambled.ini")), Voices(Path("voices.ini")));

    Expect({"restore-voices", Path("voices.ini")}, 0);
    // Without --yes the presets are listed and nothing is written.
    const Kj65Run unanswered = Expect({"restore-presets", Path("presets.dat")}, 1);
    // The refused run still lists the file's rows, index and name separated by a tab.
    EXPECT_TRUE(unanswered.out.startsWith(QStringLiteral("0\tOwn 0\n1\tOwn 1\n"))) << unanswered.out.toStdString();
    EXPECT_TRUE(unanswered.err.contains(QStringLiteral("give --yes"))) << unanswered.err.toStdString();
    Expect({"backup-presets", "--last", "12", "-o", Path("still.dat")}, 0);
    // Preset 1 still holds the "Other" record, which shows the unanswered restore wrote nothing.
    EXPECT_EQ(ReadFile(Path("still.dat")).mid(4096, 512), PresetFile(QStringLiteral("Other"), 12, 9).mid(4096, 512));
    Expect({"restore-presets", Path("presets.dat"), "--yes"}, 0);
    Expect({"backup-voices", "-o", Path("again.ini")}, 0);
    Expect({"backup-presets", "--last", "12", "-o", Path("again.dat")}, 0);
    EXPECT_EQ(Voices(Path("again.ini")), Voices(Path("voices.ini")));
    EXPECT_EQ(ReadFile(Path("again.dat")), ReadFile(Path("presets.dat")));
}

// presets-apply writes the file's entries 1..3; the module's preset 0 and presets beyond the file
// stay its own.
TEST_P(Kj65PresetCommandTest, PresetsApplyStoresTheFilesEntriesAndNothingElse)
{
    ASSERT_TRUE(WriteFile(Path("three.dat"), PresetFile(QStringLiteral("New"), 3, 4)));
    // The output has one row per stored entry with its status, then a count line; entry 0 of the
    // file gets no row.
    const Kj65Run apply = Expect({"presets-apply", Path("three.dat")}, 0);
    EXPECT_EQ(apply.out, QStringLiteral("1\tNew 1\tstored\n2\tNew 2\tstored\n3\tNew 3\tstored\n3 stored, 0 failed, 0 skipped\n"));
    Expect({"backup-presets", "--last", "5", "-o", Path("after.dat")}, 0);
    const QByteArray after = ReadFile(Path("after.dat"));
    const QByteArray applied = PresetFile(QStringLiteral("New"), 3, 4);
    const QByteArray own = PresetFile(QStringLiteral("Own"), 5, 1);
    EXPECT_EQ(after.mid(0, 4096), own.mid(0, 4096));  // preset 0 is never written
    // Entries 1..3 compare by their 512-byte records only.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(after.mid(k * 4096, 512), applied.mid(k * 4096, 512)) << k;
    for (int k = 4; k <= 5; ++k)
        EXPECT_EQ(after.mid(k * 4096, 512), own.mid(k * 4096, 512)) << k;
}

// Each parameterized test runs once on the pseudo-terminal and once on JACK ports.
INSTANTIATE_TEST_SUITE_P(Links, Kj65PresetCommandTest, ::testing::Values(Kj65Target::Pty, Kj65Target::Jack),
                         Kj65TargetName);

// Failures on the serial cable: exit 1, no file, nothing sent.
TEST(Kj65PresetFaults, AFailedBackupLeavesNoFileAndARefusedFileSendsNothing)
{
    // Runs against kj65-sim started without a tag, so it opens no MIDI ports and only its serial
    // device is used.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* fault;
        QStringList args;
    };
    const QString out = dir.filePath(QStringLiteral("out"));
    // Each fault is a fresh kj65-sim; all three cases write to the same out path, so a file left
    // by one case would also fail the later ones.
    for (const Case& c : {Case{"err", {"backup-voices"}}, Case{"stall", {"backup-presets", "--last", "3"}},
                          Case{"bad-sum", {"backup-presets"}}}) {
        SimProcess sim;
        ASSERT_TRUE(sim.Start({QStringLiteral("--fault"), QLatin1String(c.fault)})) << sim.Problem().toStdString();
        // The -o target comes after the command's own arguments.
        const QStringList args = QStringList{"--serial", sim.DevicePath()} + c.args + QStringList{"-o", out};
        const Kj65Run run = RunKj65(args);
        EXPECT_EQ(run.exitCode, 1) << Describe(args, run);
        EXPECT_FALSE(QFileInfo::exists(out)) << Describe(args, run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("no file was written"))) << Describe(args, run);
    }

    // Refused files: the reason, exit 1, and no connection made at all.
    const QByteArray good = PresetFile(QStringLiteral("G"), 2, 0);
    // 129 blocks, one more than the 128 presets a restore takes.
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("long.dat")), QByteArray(129 * 4096, '\x22')));
    // 8292 bytes is 2 * 4096 + 100, hence "ends 100 bytes into block 2".
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("cut.dat")), good.left(8292)));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("voices.ini")), "/ Upper Voice #0\r\n1269=0\r\n.UPDATE FIRMWARE\r\n901=0\r\n"));
    struct Refusal {
        QStringList args;
        const char* problem;
    };
    for (const Refusal& r : {Refusal{{"restore-presets", dir.filePath(QStringLiteral("long.dat")), "--yes"}, "more than 128 presets"},
                             Refusal{{"restore-presets", dir.filePath(QStringLiteral("cut.dat")), "--yes"}, "ends 100 bytes into block 2"},
                             Refusal{{"restore-voices", dir.filePath(QStringLiteral("voices.ini"))},
                                     "line 3 \".UPDATE FIRMWARE\" is not a line a voice backup writes"}}) {
        // The in-process module with --debug; a missing "<-- " on stderr is read as no exchange
        // having taken place.
        const QStringList args = QStringList{"--virtual-module", "--debug"} + r.args;
        const Kj65Run run = RunKj65(args);
        EXPECT_EQ(run.exitCode, 1) << Describe(args, run);
        EXPECT_TRUE(run.err.contains(QLatin1String(r.problem)) && run.err.contains(QStringLiteral("nothing sent")))
            << Describe(args, run);
        EXPECT_FALSE(run.err.contains(QStringLiteral("<-- "))) << Describe(args, run);  // no exchange at all
    }
}

TEST(Kj65PresetFiles, ListShowsRowAndNameOfEveryEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Entries 0..4 named "Jazz <k>"; entry 0 never gets a row in the list.
    QByteArray bytes = PresetFile(QStringLiteral("Jazz"), 4, 0);
    bytes[2 * 4096 + 192] = 0;  // entry 2 has no name
    // Names with control characters: each stays on its row, shown escaped.
    const auto name = [&](int k, const QByteArray& text) {
        // Sets the length byte at 192 and overwrites as many bytes from 193, so the file size
        // stays the same.
        bytes[k * 4096 + 192] = char(text.size());
        bytes.replace(k * 4096 + 193, text.size(), text);
    };
    name(3, "A\tB\nC\\");
    name(4, "\x1b[2J\x1b]0;x\x07\x9b");
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("p.dat")), bytes));
    const Kj65Run run = RunKj65({"presets-list", dir.filePath(QStringLiteral("p.dat"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A zero name length shows as "Preset <k>*"; a tab, a newline, control bytes and bytes above
    // 0x7F show as \xNN, and a backslash shows doubled, so each name stays on its own row.
    EXPECT_EQ(run.out, QStringLiteral("1\tJazz 1\n2\tPreset 2*\n3\tA\\x09B\\x0aC\\\\\n4\t\\x1b[2J\\x1b]0;x\\x07\\x9b\n"));

    // A file of preset 0 alone has no entry to list: exit 1 and nothing on stdout.
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("one.dat")), PresetFile(QStringLiteral("X"), 0, 0)));
    const Kj65Run one = RunKj65({"presets-list", dir.filePath(QStringLiteral("one.dat"))});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_TRUE(one.out.isEmpty());
}

// presets-list refuses every file that is not a preset backup: the hostile corpus and files cut
// inside a block or with a stray byte in a filler each end in their message, exit 1, no row.
TEST(Kj65PresetFiles, ListRefusesEveryFileThatIsNotAPresetBackup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The shared hostile corpus, extended below with two preset files that fail only on their
    // block layout.
    std::vector<HostileCase> cases = HostileCases();
    const QByteArray good = PresetFile(QStringLiteral("G"), 2, 0);
    QByteArray stray = good;
    // Byte 600 of block 1 lies past the 512-byte record, in the filler; 'x' is the 0x78 the
    // message names.
    stray[4096 + 600] = 'x';
    for (const auto& [file, bytes, problem] : {std::tuple{"cut.dat", good.left(8292), "ends 100 bytes into block 2"},
                                               std::tuple{"stray.dat", stray, "block 1 holds 0x78 at byte 600"}}) {
        ASSERT_TRUE(WriteFile(dir.filePath(QLatin1String(file)), bytes));
        // Each added case is named after its file and carries the message presets-list must give.
        cases.push_back({QLatin1String(file), dir.filePath(QLatin1String(file)), QLatin1String(problem)});
    }
    for (const HostileCase& c : cases) {
        const QStringList args{"presets-list", c.path};
        const Kj65Run run = RunKj65(args);
        EXPECT_EQ(run.exitCode, 1) << c.name.toStdString() << Describe(args, run);
        EXPECT_TRUE(run.out.isEmpty()) << c.name.toStdString() << Describe(args, run);
        // Every refusal must say "not loaded" and also carry the case's own reason.
        EXPECT_TRUE(run.err.contains(QStringLiteral("not loaded")) && run.err.contains(c.problem))
            << c.name.toStdString() << Describe(args, run);
    }
}

}  // namespace
}  // namespace kj65::test
