// The panel's voice and preset backups and restores against the virtual module, over the serial
// cable and over MIDI: the files hold exactly what the module holds, a restore puts it back, and a
// backup that could not read everything says so and leaves no file.
#include "../support/hostile_cases.h"
#include "../support/module_link_rig.h"
#include "panel/panel_backups.h"
#include "presetformat/preset_record.h"
#include "sim/sample_files.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

constexpr int kVoiceBlock = VirtualModule::kVoiceBlock;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the dialogs as a user would: a path, OK or Cancel, and notes what was asked.
class ScriptedPorts : public BackupPorts {
public:
    std::optional<QString> path;
    bool confirm = true;
    QStringList questions;
    QStringList errors;
    QList<t_backup_file_choice> choices;
    QStringList restoreList;  // the presets the last restore question listed

    std::optional<QString> ChooseFile(const t_backup_file_choice& choice) override
    {
        choices << choice;
        return path;
    }
    bool Confirm(const QString& question) override
    {
        questions << question;
        return confirm;
    }
    bool ConfirmRestore(const QString& question, const QStringList& presets) override
    {
        questions << question;
        restoreList = presets;
        return confirm;
    }
    void ShowError(const QString& text) override { errors << text; }
};

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A preset block file of presets 0..last, preset k named "P<k>".
QByteArray PresetBlocks(int last)
{
    QByteArray bytes;
    for (int k = 0; k <= last; ++k) {
        QByteArray record(512, char(k));
        preset::WriteRecordName(record, QStringLiteral("P%1").arg(k));
        bytes += preset::FileBlock(record);
    }
    return bytes;
}

class PanelBackupsTest : public ::testing::TestWithParam<t_rig_link> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.link.IsConnected());
        backups.SetPorts(&ports);
    }
    QString Path(const char* name) const { return rig.dir.filePath(QLatin1String(name)); }

    // Every voice of every manual gets its own drawbar setting.
    void StoreVoices(int seed)
    {
        const QList<QList<ParamNumber>> drawbars{{1000, 12}, {1016, 12}, {1032, 12}};
        for (int manual = 0; manual < 3; ++manual) {
            for (int voice = 0; voice < 16; ++voice) {
                const ParamNumber first = 1000 + 16 * manual;
                for (int j = 0; j < 12; ++j)
                    rig.module.SetValue(first + j, (voice * 3 + j + seed + manual) % 9);
                for (int j = 0; manual == 2 && j < 4; ++j)
                    rig.module.SetValue(1072 + j, (voice + j + seed) % 9);
                ASSERT_EQ(rig.module.Execute(QByteArray::number(901 + manual) + '=' + QByteArray::number(voice)).reply, "OK");
            }
        }
    }
    // Presets 0..99 with records a swapped or lost block would change.
    void StorePresets(int seed)
    {
        for (int k = 0; k < 100; ++k) {
            QByteArray record(512, '\0');
            for (int i = 0; i < 512; ++i)
                record[i] = char((i * 5 + k * 11 + seed) & 0x7F);
            ASSERT_TRUE(rig.module.WriteFlashBlock(800 + k, record));
        }
    }

    ModuleLinkRig rig{GetParam()};
    ScriptedPorts ports;
    PanelBackups backups{rig.link, rig.services, rig.engine, rig.scripts, rig.dir.path()};
};

TEST_P(PanelBackupsTest, VoiceScriptHoldsEveryVoiceInTheFilesOrder)
{
    StoreVoices(1);
    rig.module.Execute("1269=5");
    rig.module.Execute("1271=9");
    const QString path = Path("drawbar_voices.ini");
    ASSERT_TRUE(backups.BackupVoices(path));

    const QByteArray bytes = ReadAll(path);
    ASSERT_TRUE(bytes.endsWith("/ \r\n"));
    ASSERT_EQ(bytes.count("\r\n"), bytes.count('\n'));  // every line ends with CR LF
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    ASSERT_EQ(lines.size(), PanelBackups::kVoiceScriptLines);
    auto line = [&](int i) { return QString::fromLatin1(lines[i]).remove(QLatin1Char('\r')); };
    EXPECT_TRUE(line(0).startsWith(QStringLiteral("/ All Voices, Date: ")));
    EXPECT_EQ(line(1), QStringLiteral("/ Upper Voice #0"));
    EXPECT_EQ(line(2), QStringLiteral("1269=0"));
    EXPECT_EQ(line(15), QStringLiteral("901=0"));
    EXPECT_EQ(line(1 + 15 * 16), QStringLiteral("/ Lower Voice #0"));
    EXPECT_EQ(line(785), QStringLiteral("/ "));
    // Pedal voice 3 as literal lines: seed 1, manual 2, voice 3.
    QStringList pedal3{QStringLiteral("/ Pedal Voice #3"), QStringLiteral("1271=3")};
    for (int j = 0; j < 12; ++j)
        pedal3 << QStringLiteral("%1=%2").arg(1032 + j).arg((3 * 3 + j + 1 + 2) % 9);
    for (int j = 0; j < 4; ++j)
        pedal3 << QStringLiteral("%1=%2").arg(1072 + j).arg((3 + j + 1) % 9);
    pedal3 << QStringLiteral("903=3");
    const int pedalStart = 1 + 2 * 15 * 16 + 19 * 3;
    for (int i = 0; i < pedal3.size(); ++i)
        EXPECT_EQ(line(pedalStart + i), pedal3[i]);
    // Every manual is left on voice 0, the module's panel lock released.
    EXPECT_EQ(rig.module.Value(1269), 0);
    EXPECT_EQ(rig.module.Value(1270), 0);
    EXPECT_EQ(rig.module.Value(1271), 0);
    EXPECT_EQ(rig.module.Value(9900), 1);
    EXPECT_TRUE(rig.Logged(QStringLiteral("# Save Voices 0..15 to INI file \"drawbar_voices.ini\"")));
    EXPECT_TRUE(rig.Logged(QStringLiteral("# Done.")));
}

TEST_P(PanelBackupsTest, BackupScrambleRestoreLeavesVoicesAndPresetsAsTheyWere)
{
    StoreVoices(2);
    StorePresets(3);
    const QByteArray voices = rig.module.Flash().mid(qsizetype(kVoiceBlock) * 4096, 4096);
    QList<QByteArray> presets;
    for (int k = 0; k < 100; ++k)
        presets << rig.Record(800 + k);

    ASSERT_TRUE(backups.BackupVoices(Path("v.ini")));
    ASSERT_TRUE(backups.BackupPresets(Path("p.dat"), 99)) << rig.log.join(QLatin1Char('\n')).toStdString();
    StoreVoices(5);
    StorePresets(8);
    ASSERT_NE(rig.module.Flash().mid(qsizetype(kVoiceBlock) * 4096, 4096), voices);

    ASSERT_TRUE(backups.RestoreVoices(Path("v.ini")));
    ASSERT_TRUE(backups.RestorePresets(Path("p.dat")));
    EXPECT_EQ(rig.module.Flash().mid(qsizetype(kVoiceBlock) * 4096, 4096), voices);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(rig.Record(800 + k), presets[k]) << "preset " << k;
}

TEST_P(PanelBackupsTest, PresetFileIsOneFilledBlockPerPreset)
{
    StorePresets(4);
    const QString path = Path("presets.dat");
    ASSERT_TRUE(backups.BackupPresets(path, 5));
    const QByteArray bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 24576);
    for (int k = 0; k <= 5; ++k) {
        EXPECT_EQ(bytes.mid(k * 4096, 512), rig.Record(800 + k)) << "block " << k;
        EXPECT_EQ(bytes.mid(k * 4096 + 512, 3584), QByteArray(3584, char(0xFF))) << "block " << k;
    }
    EXPECT_TRUE(rig.messages.contains(QStringLiteral("Save Presets 0..5 to DAT File \"presets.dat\"")));
    EXPECT_TRUE(rig.messages.contains(QStringLiteral("Done.")));
    EXPECT_TRUE(rig.messages.contains(QStringLiteral("Saved DAT file with 5 presets to file ") + QFileInfo(path).absoluteFilePath()));
}

TEST_P(PanelBackupsTest, PresetCountBoxIsCheckedAndKeptWithinRange)
{
    ports.path = Path("presets.dat");
    struct Case {
        const char* text;
        qint64 size;  // -1: the error box, no file
    };
    for (const Case& c : {Case{"0", -1}, Case{"abc", -1}, Case{"", -1}, Case{"150", 409600}, Case{"-3", 8192}}) {
        QFile::remove(*ports.path);
        ports.errors.clear();
        const bool ok = backups.BtnSavePresetsClick(QLatin1String(c.text));
        EXPECT_EQ(ok, c.size > 0) << c.text;
        EXPECT_EQ(QFileInfo(*ports.path).exists() ? QFileInfo(*ports.path).size() : -1, c.size) << c.text;
        const QStringList expectedErrors =
            c.size < 0 ? QStringList{QStringLiteral("Please specify number of presets to be saved (1..99)!")} : QStringList{};
        EXPECT_EQ(ports.errors, expectedErrors) << c.text;
    }
}

TEST_P(PanelBackupsTest, ReplacingAFileIsAskedAndCancelKeepsIt)
{
    const QString path = Path("drawbar_voices.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("mine") == 4);
    f.close();
    ports.path = path;
    ports.confirm = false;
    EXPECT_FALSE(backups.BtnSaveVoicesClick());
    EXPECT_EQ(ports.questions, QStringList{QStringLiteral("File exists. Replace?")});
    EXPECT_EQ(ReadAll(path), QByteArray("mine"));
    EXPECT_FALSE(rig.Logged(QStringLiteral("# Write Voice(s) to file")));
    ASSERT_EQ(ports.choices.size(), 1);
    EXPECT_EQ(ports.choices[0].title, QStringLiteral("Save Voices to INI Script:"));
    EXPECT_EQ(QFileInfo(ports.choices[0].proposedPath).fileName(), QStringLiteral("drawbar_voices.ini"));
}

// A module that does not answer as asked fails the backup: no file under the chosen name, an
// error line, never "Done.", and the voice backup still releases the manuals.
TEST_P(PanelBackupsTest, AFailedReadFailsTheBackupAndLeavesNoFile)
{
    struct Case {
        ModuleFault fault;
        bool voicesFail;   // false: the fault strikes blocks only
        bool presetsFail;  // false: the fault strikes command lines only (MIDI block requests are frames)
    };
    const bool serial = GetParam() == t_rig_link::serial;
    for (const Case& c : {Case{ModuleFault::err, true, serial}, Case{ModuleFault::silence, true, true},
                          Case{ModuleFault::stall, false, true}, Case{ModuleFault::bad_sum, false, true}}) {
        rig.log.clear();
        rig.messages.clear();
        rig.ctx.state.DebugMessages = true;
        rig.SetFault(c.fault);
        const QString voices = Path("v.ini");
        const QString presets = Path("p.dat");
        QFile::remove(voices);
        QFile::remove(presets);
        EXPECT_EQ(backups.BackupVoices(voices), !c.voicesFail) << int(c.fault);
        EXPECT_EQ(backups.BackupPresets(presets, 3), !c.presetsFail) << int(c.fault);
        EXPECT_EQ(QFileInfo::exists(voices), !c.voicesFail) << int(c.fault);
        EXPECT_EQ(QFileInfo::exists(presets), !c.presetsFail) << int(c.fault);
        EXPECT_EQ(rig.Logged(QStringLiteral("### ERROR: Voice backup failed at")), c.voicesFail) << int(c.fault);
        EXPECT_EQ(rig.messages.contains(QStringLiteral("Done.")), !c.presetsFail) << int(c.fault);
        EXPECT_EQ(rig.messages.join(QLatin1Char('\n')).contains(QStringLiteral("Preset backup failed")), c.presetsFail)
            << int(c.fault);
        for (const char* last : {"9900=1", "1269=0", "1270=0", "1271=0"})
            EXPECT_TRUE(rig.Logged(QLatin1String(last))) << int(c.fault) << ' ' << last;
        rig.SetFault(ModuleFault::none);
    }
}

// A module that keeps sending on its own (value events of 1000 over MIDI, stray bytes on the
// cable): a backup is either exactly the quiet module's or fails with no file, never mixed.
TEST_P(PanelBackupsTest, UnaskedTrafficNeverEndsUpInTheVoiceScript)
{
    StoreVoices(6);
    ASSERT_TRUE(backups.BackupVoices(Path("quiet.ini")));
    rig.SetFault(ModuleFault::chatty);
    const bool ok = backups.BackupVoices(Path("chatty.ini"));
    rig.SetFault(ModuleFault::none);
    auto body = [](const QString& path) {
        const QByteArray bytes = ReadAll(path);
        return bytes.mid(bytes.indexOf('\n'));
    };
    if (ok)
        EXPECT_EQ(body(Path("chatty.ini")), body(Path("quiet.ini")));
    else
        EXPECT_FALSE(QFileInfo::exists(Path("chatty.ini")));
}

TEST_P(PanelBackupsTest, NothingStartsWhileAnotherTransferRuns)
{
    BusyScope other(rig.services);
    rig.ctx.state.DebugMessages = true;
    rig.log.clear();
    EXPECT_FALSE(backups.BackupVoices(Path("v.ini")));
    EXPECT_FALSE(backups.BackupPresets(Path("p.dat"), 2));
    EXPECT_FALSE(QFileInfo::exists(Path("v.ini")));
    EXPECT_FALSE(rig.Logged(QStringLiteral("9900=0")));
    EXPECT_TRUE(rig.Logged(QStringLiteral("another transfer is running")));
}

// Every file that is not a preset backup ends in its message with nothing sent: the hostile
// corpus, and files that look like one but are not whole blocks of record and filler.
TEST_P(PanelBackupsTest, RestorePresetsRefusesEveryFileThatIsNotAPresetBackup)
{
    std::vector<HostileCase> cases = HostileCases();
    const auto own = [&](const char* name, const QByteArray& bytes, const char* problem) {
        ASSERT_TRUE(WriteBytes(Path(name), bytes));
        cases.push_back({QLatin1String(name), Path(name), QLatin1String(problem)});
    };
    own("cut.dat", PresetBlocks(1) + QByteArray(100, char(0x33)), "ends 100 bytes into block 2");
    QByteArray stray = PresetBlocks(2);
    stray[4096 + 3000] = 0x00;
    own("stray-filler.dat", stray, "block 1 holds 0x00 at byte 3000");
    own("erased.dat", QByteArray(2 * 4096, char(0xFF)), "every block is erased");
    own("long.dat", PresetBlocks(128), "more than 128 presets");

    const QByteArray flash = rig.module.Flash();
    rig.module.Trace().Clear();
    for (const HostileCase& c : cases) {
        rig.messages.clear();
        ports.questions.clear();
        ports.errors.clear();
        EXPECT_FALSE(backups.RestorePresets(c.path)) << c.name.toStdString();
        EXPECT_EQ(ports.errors.size(), 1) << c.name.toStdString();  // the error box, as the message line
        const QString said = rig.messages.join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("is not a preset backup")) && said.contains(QStringLiteral("nothing sent")))
            << c.name.toStdString() << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(c.problem)) << c.name.toStdString() << ": " << said.toStdString();
        EXPECT_TRUE(ports.questions.isEmpty()) << c.name.toStdString();
    }
    EXPECT_TRUE(rig.module.Trace().Lines().isEmpty()) << rig.module.Trace().Lines().join(' ').toStdString();
    EXPECT_EQ(rig.module.Flash(), flash);
}

// A preset backup is listed and asked for before it is sent; Cancel sends nothing. The sample
// presets file made for the virtual module (its marker in the last filler) is one too.
TEST_P(PanelBackupsTest, RestorePresetsListsThePresetsAndAsksFirst)
{
    QByteArray bytes = PresetBlocks(2);
    preset::WriteRecordName(bytes, QStringLiteral("Start\x1b]0;x\x07"));  // a name with an escape sequence
    ASSERT_TRUE(WriteBytes(Path("three.dat"), bytes));
    const QByteArray flash = rig.module.Flash();
    ports.confirm = false;
    EXPECT_FALSE(backups.RestorePresets(Path("three.dat")));
    EXPECT_EQ(ports.questions, QStringList{QStringLiteral(
                                   "Restore 3 presets from \"three.dat\" into the KJ6.5 as presets 0..2? "
                                   "Preset 0, the start-up preset, is among them.")});
    EXPECT_EQ(ports.restoreList, (QStringList{"0\tStart\\x1b]0;x\\x07", "1\tP1", "2\tP2"}));
    EXPECT_EQ(rig.module.Flash(), flash);

    ports.confirm = true;
    ASSERT_TRUE(backups.RestorePresets(Path("three.dat")));
    for (int k = 0; k <= 2; ++k)
        EXPECT_EQ(rig.Record(800 + k), bytes.mid(k * 4096, 512)) << k;

    for (const sample_files::SampleFile& f : sample_files::MakeSampleFiles()) {
        if (f.name != QLatin1String("presets.dat"))
            continue;
        ASSERT_TRUE(WriteBytes(Path("sample.dat"), f.bytes));
        ASSERT_TRUE(backups.RestorePresets(Path("sample.dat")));
        EXPECT_EQ(rig.Record(801), f.bytes.mid(4096, 512));
        EXPECT_EQ(ports.restoreList.value(1), QStringLiteral("1\tDemo 01"));
    }
}

// Restore Voices runs a voice backup and nothing else: any other file ends in its message, naming
// the first line that a voice backup does not write, with nothing sent.
TEST_P(PanelBackupsTest, RestoreVoicesRefusesEveryFileThatIsNotAVoiceBackup)
{
    ASSERT_TRUE(backups.BackupVoices(Path("voices.ini")));
    QFile f(Path("voices.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> good = f.readAll().split('\n');
    f.close();
    const auto edited = [&](const char* name, int line, const QByteArray& text) {
        QList<QByteArray> lines = good;
        lines[line] = text + "\r";
        EXPECT_TRUE(WriteBytes(Path(name), lines.join('\n')));
        return Path(name);
    };
    std::vector<HostileCase> cases = HostileCases();
    cases.push_back({"foreign", edited("foreign.ini", 4, ".UPDATE FIRMWARE"), "line 5 \".UPDATE FIRMWARE\" is not a line a voice backup writes"});
    cases.push_back({"other param", edited("param.ini", 4, "1128=255"), "line 5 \"1128=255\" is not a drawbar of the Upper voice"});
    cases.push_back({"no value", edited("empty.ini", 4, "1002="), "line 5 \"1002=\" has no value"});
    cases.push_back({"wrong store", edited("store.ini", 15, "902=0"), "line 16 \"902=0\" stores a voice the script did not select"});
    cases.push_back({"voice 16", edited("voice.ini", 2, "1269=16"), "line 3 \"1269=16\" selects a voice outside 0..15"});
    cases.push_back({"escape", edited("esc.ini", 4, "1002=1\x1b[31m"), "line 5 \"1002=1\\x1b[31m\""});

    const QByteArray flash = rig.module.Flash();
    rig.module.Trace().Clear();
    for (const HostileCase& c : cases) {
        rig.messages.clear();
        ports.errors.clear();
        EXPECT_FALSE(backups.RestoreVoices(c.path)) << c.name.toStdString();
        EXPECT_EQ(ports.errors.size(), 1) << c.name.toStdString();
        const QString said = rig.messages.join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(QStringLiteral("is not a voice backup")) && said.contains(QStringLiteral("nothing sent")))
            << c.name.toStdString() << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(c.problem)) << c.name.toStdString() << ": " << said.toStdString();
    }
    EXPECT_TRUE(rig.module.Trace().Lines().isEmpty()) << rig.module.Trace().Lines().join(' ').toStdString();
    EXPECT_EQ(rig.module.Flash(), flash);
}

INSTANTIATE_TEST_SUITE_P(Links, PanelBackupsTest, ::testing::Values(t_rig_link::serial, t_rig_link::midi),
                         [](const auto& info) { return RigLinkName(info.param); });

}  // namespace
}  // namespace kj65::test
