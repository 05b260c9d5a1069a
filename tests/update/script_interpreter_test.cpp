// The updater script interpreter against the recording transports.
#include "update/sample_marker.h"
#include "update_fakes_fixture.h"

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// FindCondition finds nothing without an "IF". After the IF it looks for '=' first, then '>', then
// '<', so ">=" counts as equal and "<>" as greater. The position is the index just past the
// character found. For "UPDATE FIRMWARE IF > 5.62", '>' sits at index 19, so the position is 20.
// For ">=", '=' sits at 20, so the position is 21.
TEST(UpdateScriptCondition, PrefersEqualThenGreaterThenLess)
{
    struct Case {
        const char* text;
        t_condition kind;
        int position;
    };
    for (const Case& c : {Case{"UPDATE FIRMWARE", t_condition::none, 0}, Case{"UPDATE FIRMWARE > 5", t_condition::none, 0},
                          Case{"UPDATE FIRMWARE IF > 5.62", t_condition::greater, 20},
                          Case{"UPDATE FIRMWARE IF >= 5.6", t_condition::equal, 21},
                          Case{"UPDATE DSP IF <> 01122020", t_condition::greater, 16},
                          Case{"UPDATE DSP IF < 1.2", t_condition::less, 15}, Case{"UPDATE IF", t_condition::none, 0}}) {
        SCOPED_TRACE(c.text);
        const t_found_condition f = FindCondition(QString::fromLatin1(c.text));
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.position, c.position);
    }
}

// The script has 7 lines, and the count includes the comment and the one-character "." line.
// Neither of those is echoed, while " 8501?" keeps its leading blank. WEN lines go out with a 500
// time-out and queries with 5000.
TEST(UpdateScript, SendsCommandLinesWithTheirTimeOutsAndEchoesAllButComments)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectFtdi());
    // The exchanges made while connecting are dropped, so only the script's own traffic is
    // compared.
    rig.ftdi.exchanges.clear();
    const QString path = rig.Script("s.ini", {"/ a comment", "WEN=1", ".BOARDINFO", "8500?", "WEN=0", ".", " 8501?"});
    EXPECT_TRUE(rig.script.RunScript(path));
    EXPECT_TRUE(rig.messages.contains("Running script \"s.ini\" (7 lines)"));
    QStringList echoed;
    for (const QString& m : rig.messages)
        if (m.startsWith("INI Script Cmd: "))
            echoed << m.mid(16);
    EXPECT_EQ(echoed, (QStringList{"WEN=1", ".BOARDINFO", "8500?", "WEN=0", " 8501?"}));
    QList<QPair<QString, int>> sent;
    for (const auto& e : rig.ftdi.exchanges)
        if (e.first == "WEN=1" || e.first == "WEN=0" || e.first == " 8501?" || (e.first == "8500?" && e.second > 200))
            sent << e;
    EXPECT_EQ(sent, (QList<QPair<QString, int>>{{"WEN=1", 500}, {"8500?", 5000}, {"WEN=0", 500}, {" 8501?", 5000}}));
    // The .BOARDINFO statement shows the board information exactly once.
    EXPECT_EQ(rig.board.shown, 1);
    EXPECT_EQ(rig.messages.last(), "Done.");
    // The first progress maximum is the script's line count, 7.
    EXPECT_EQ(rig.progress.maxima.first(), 7);
}

struct TargetCase {
    const char* command;
    std::function<void(UpdateRig&)> arrange;
    bool result;
    const char* message;  // a line the message field must show
    // Each uploaded block is one write frame. The cases' numbers imply 4096 bytes per block, so
    // firmware.bin at 131072 bytes makes 32 writes and the 800000-byte FPGA file makes 196, since
    // 800000/4096 ≈ 195.3 is rounded up.
    int writes;           // MIDI write-block frames, that is blocks uploaded
};

TEST(UpdateScript, UpdateTargetsCompareVersions)
{
    // The arranger sets the board's firmware version and writes firmware.bin and eeprom.bin. This
    // lets FIRMWARE and EEPROM cases share one setup.
    auto firmware = [](double version) {
        return [version](UpdateRig& r) {
            r.link.BoardInfo.FirmwareVersion = version;
            r.File("firmware.bin", 131072);
            r.File("eeprom.bin", 4096);
        };
    };
    auto scan = [](int minor) {
        return [minor](UpdateRig& r) {
            r.link.BoardInfo.ScanVersion = minor;
            r.link.BoardInfo.ScanFile = "scan53.dat";
            r.File("scan53.dat", 8192);
        };
    };
    auto ccSets = [](double saved) {
        return [saved](UpdateRig& r) {
            r.link.SavedBoardInfo.FirmwareVersion = saved;
            r.File("ccset9.dat", 3072);
            r.File("ccset10.dat", 3072);
        };
    };
    auto fpga = [](qint32 version) {
        return [version](UpdateRig& r) {
            r.link.BoardInfo.FPGAversion = version;
            r.File("kj6_main.bin", 800000);
        };
    };
    // "IF > 5.62" with 5.62 on the board is up to date, while 5.61 uploads 32 blocks. 5.624 does
    // not count as above 5.62 but 5.626 does. SCAN 53.12 compares 12 against ScanVersion. FPGA
    // values are hexadecimal, and without a condition FPGA fails. A missing file yields a warning,
    // and the command fails only for FIRMWARE and SCAN.
    const TargetCase cases[] = {
        {"update firmware if > 5.62", firmware(5.62), true, "Firmware was up to date.", 0},
        {"update firmware if > 5.62", firmware(5.61), true, "Firmware upload OK.", 32},
        {"update firmware if > 5.62", firmware(5.61), true, "Please wait, this will take about 2 minutes", 32},
        {"UPDATE FIRMWARE IF >= 5.7", firmware(5.0), true, "Firmware was up to date.", 0},
        {"UPDATE FIRMWARE", firmware(9.9), true, "Firmware upload OK.", 32},
        {"UPDATE FIRMWARE", [](UpdateRig&) {}, false, "WARNING: Firmware file not found or I/O error.", 0},
        {"UPDATE EEPROM IF > 5.624", firmware(5.62), true, "EEPROM was up to date.", 0},
        {"UPDATE EEPROM IF > 5.626", firmware(5.62), true, "EEPROM upload OK.", 1},
        {"UPDATE SCAN IF > 53.12", scan(11), true, "Scan driver \"scan53.dat\" upload OK.", 2},
        {"UPDATE SCAN IF > 53.12", scan(12), true, "Scan driver was up to date.", 0},
        {"UPDATE SCAN IF > 53.12", [](UpdateRig& r) { r.link.BoardInfo.ScanFile = "gone.dat"; }, false,
         "WARNING: Scan driver \"gone.dat\" not found or I/O error.", 0},
        {"UPDATE CUSTOMCC IF > 5.6", ccSets(0.0), true, "Custom CC Sets upload done.", 2},
        {"UPDATE CUSTOMCC IF > 5.6", ccSets(5.6), true, "Please wait, this will take about 1 minutes", 0},
        {"UPDATE STANDARDCC IF > 5.6", ccSets(0.0), true, "WARNING: Standard CC Set file not found or I/O error.", 0},
        {"UPDATE FPGA IF > 12ABCDEF", fpga(0x12ABCDEF), true, "FPGA was up to date.", 0},
        {"UPDATE FPGA IF <> 12ABCDEF", fpga(0x12ABCDEE), true, "FPGA upload OK.", 196},
        {"UPDATE FPGA", fpga(1), false, "", 0},
        {"UPDATE FPGA IF > 5.G", fpga(1), false, "", 0},
        {"UPDATE WAVE", [](UpdateRig&) {}, true, "WARNING: Waveset file(s) not found or I/O error.", 0},
        {"UPDATE COE", [](UpdateRig& r) { r.File("fir_coe.dat", 2048); }, true, "FIR coefficients upload done.", 1},
        {"UPDATE TAPERING", [](UpdateRig& r) { for (int k = 1; k <= 4; ++k) r.File(QStringLiteral("taper%1.dat").arg(k), 4096); },
         true, "Taperings upload OK.", 4},
        {"UPDATE DSP IF = 1.20", [](UpdateRig&) {}, true, "", 0},
        {"UPDATE DSP IF > 1.12", [](UpdateRig& r) { r.link.BoardInfo.DSPversion = 1.12; }, true, "DSP was up to date.", 0},
        // A condition that is not a finite number fails its command; it never counts as up to date.
        {"UPDATE FIRMWARE IF > NAN", firmware(5.0), false, "ERROR: The condition's value \"NAN\" is not a number.", 0},
        {"UPDATE SCAN IF > INF", scan(11), false, "ERROR: The condition's value \"INF\" is not a number.", 0},
        {"UPDATE CUSTOMCC IF > 5.6X", ccSets(0.0), false, "ERROR: The condition's value \"5.6X\" is not a number.", 0},
        // Data of a firmware release with a condition: compared with the firmware before the update.
        {"UPDATE WAVESETS IF > 5.6", [](UpdateRig& r) { r.link.SavedBoardInfo.FirmwareVersion = 5.6; }, true,
         "Wavesets were up to date.", 0},
        {"UPDATE COE IF > 5.6", [](UpdateRig& r) { r.File("fir_coe.dat", 2048); }, true, "FIR coefficients upload done.", 1},
        {"UPDATE PRESET IF > 5.6", [](UpdateRig& r) {
             r.link.SavedBoardInfo.FirmwareVersion = 5.6;
             r.File("preset.dat", 8192);
         }, true, "Presets were up to date.", 0},  // not asked: an unanswered question would fail it
        {"UPDATE NOTHING", [](UpdateRig&) {}, false, "", 0},
        {"FLASH", [](UpdateRig&) {}, false, "", 0},
    };
    // A fresh MIDI rig for each case means the writes count belongs to that one command.
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.command);
        UpdateRig rig;
        rig.UseMidi();
        c.arrange(rig);
        EXPECT_EQ(rig.script.RunScriptCommand(QString::fromLatin1(c.command)), c.result);
        // An empty expected message means only the result and the writes count are checked.
        if (*c.message) {
            EXPECT_TRUE(rig.messages.contains(c.message)) << rig.messages.join('\n').toStdString();
        }
        EXPECT_EQ(rig.midi.writes.size(), c.writes);
    }
}

// A module that is not the virtual one: the pre-flight finds the sample file among the files the
// script will send, and nothing of the script runs.
TEST(UpdateScript, PreflightRefusesASampleFileForAModuleThatIsNotTheVirtualOne)
{
    // The module here is not the virtual one. eeprom.bin carries the sample trailer, so the
    // pre-flight check must refuse the whole script.
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectMidi());
    rig.link.BoardInfo.FirmwareVersion = 5.0;
    QByteArray bytes = Pattern(4096, 2);
    // The last kTrailerSize bytes are replaced by the trailer, so the file stays 4096 bytes long.
    bytes.replace(4096 - sample_marker::kTrailerSize, sample_marker::kTrailerSize, sample_marker::Trailer("5.640"));
    QFile f(rig.Path("eeprom.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    rig.File("firmware.bin", 131072);
    // The commands sent while connecting are cleared. Any WEN=1 seen afterwards could only come
    // from the script.
    rig.midi.commands.clear();
    EXPECT_FALSE(rig.script.RunScript(rig.Script("s.ini", {"WEN=1", ".UPDATE FIRMWARE IF > 5.1", ".UPDATE EEPROM IF > 5.1"})));
    EXPECT_TRUE(rig.messages.contains("ERROR: eeprom.bin is a sample file for the virtual module only, nothing sent."))
        << rig.messages.join('\n').toStdString();
    EXPECT_TRUE(rig.messages.contains("ERROR: Pre-flight check failed, nothing sent."));
    EXPECT_TRUE(rig.midi.chunks.isEmpty());
    // WEN=1 is the script's first line, yet it is never sent, because the pre-flight check runs
    // before any line.
    EXPECT_FALSE(rig.midi.commands.contains("WEN=1"));
}

TEST(UpdateScript, UploadsSetTheirRecordFlags)
{
    UpdateRig rig;
    rig.UseMidi();
    rig.link.BoardInfo.FirmwareVersion = 5.0;
    rig.File("firmware.bin", 131072);
    rig.File("kj6_main.bin", 800000);
    rig.File("fir_coe.dat", 2048);
    // Firmware 5.0 against "IF > 5.1" uploads, the FPGA condition against the rig's FPGA version
    // uploads, and COE has no condition.
    for (const char* line : {"UPDATE FIRMWARE IF > 5.1", "UPDATE FPGA IF > 1", "UPDATE COE"})
        ASSERT_TRUE(rig.script.RunScriptCommand(QString::fromLatin1(line)));
    const t_UploadRecord& r = rig.services.UploadRecord;
    // Between them the three commands set the firmware, activation, reload, FPGA and FIR flags. No
    // command touched EEPROM, wavesets or DSP, so those flags stay clear.
    EXPECT_TRUE(r.FirmwareUploaded && r.ActivationPending && r.ReloadPending && r.FpgaUploaded && r.FirUploaded);
    EXPECT_FALSE(r.EepromUploaded || r.WavesetsUploaded || r.DspUpdated);
}

TEST(UpdateScript, PresetFileIsLoadedOnlyWhenTheUserSaysYes)
{
    struct Case {
        bool present;
        QList<t_answer> answers;
        bool result;
        int writes;
        bool asked;
    };
    // The cases are: no file, so it is skipped without a question; file and "no", giving true with
    // nothing written; file and "yes", giving two writes for 8192 bytes; file with no answer left,
    // which fails the command.
    for (const Case& c : {Case{false, {}, true, 0, false}, Case{true, {t_answer::no}, true, 0, true},
                          Case{true, {t_answer::yes}, true, 2, true}, Case{true, {}, false, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.present << " " << c.answers.size());
        UpdateRig rig;
        rig.UseMidi();
        if (c.present)
            rig.File("preset.dat", 8192);
        rig.prompter.answers = c.answers;
        const qsizetype before = rig.messages.size();
        EXPECT_EQ(rig.script.RunScriptCommand("UPDATE PRESET"), c.result);
        EXPECT_EQ(rig.midi.writes.size(), c.writes);
        EXPECT_EQ(rig.prompter.questions.size(), c.asked ? 1 : 0);
        if (!c.present) {
            EXPECT_EQ(rig.messages.mid(before), QStringList{"Preset upload skipped."});
        }
        // A "no" ends the command silently: not even a skip line is added to the messages.
        if (c.present && c.answers == QList<t_answer>{t_answer::no}) {
            EXPECT_EQ(rig.messages.size(), before);  // nothing more is written
        }
        EXPECT_EQ(rig.services.UploadRecord.PresetsUploaded, c.writes > 0);
    }
}

TEST(UpdateScript, AFailingCommandStopsTheScriptAndClearsTheUploads)
{
    for (bool midi : {false, true}) {
        SCOPED_TRACE(midi ? "MIDI" : "FTDI");
        UpdateRig rig;
        ASSERT_TRUE(midi ? rig.ConnectMidi() : rig.ConnectFtdi());
        rig.services.UploadRecord.FirmwareUploaded = rig.services.UploadRecord.ActivationPending = true;
        // The message drops the dot and reads "Failed at command NoSuch thing". The line after it,
        // WEN=0, must never be sent.
        const QString path = rig.Script("s.ini", {"WEN=1", ".NoSuch thing", "WEN=0"});
        EXPECT_FALSE(rig.script.RunScript(path));
        EXPECT_TRUE(rig.messages.contains("ERROR: Failed at command NoSuch thing"));
        EXPECT_TRUE(rig.messages.contains("FPGA/Firmware not activated."));
        EXPECT_EQ(rig.messages.contains("Try closing MIDI and reconnect."), midi);
        const QStringList sent = midi ? rig.midi.commands : rig.ftdi.lines;
        EXPECT_TRUE(sent.contains("WEN=1"));
        EXPECT_FALSE(sent.contains("WEN=0"));
        // A failing command clears FirmwareUploaded, but ActivationPending survives. Only the MIDI
        // link adds the hint to reconnect.
        EXPECT_FALSE(rig.services.UploadRecord.FirmwareUploaded);
        EXPECT_TRUE(rig.services.UploadRecord.ActivationPending);
        EXPECT_FALSE(rig.services.IsBusy());
    }
}

TEST(UpdateScript, MissingScriptFailsButCarriesOutAPendingRestart)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectFtdi());
    // Even though the script is missing, the pending reload is carried out. RST=1 goes out and the
    // flag is cleared, without the "not activated" line.
    rig.services.UploadRecord.ReloadPending = true;
    EXPECT_FALSE(rig.script.RunScript(rig.Path("gone.ini")));
    EXPECT_TRUE(rig.messages.contains("ERROR: Script \"gone.ini\" not found."));
    EXPECT_FALSE(rig.messages.contains("FPGA/Firmware not activated."));
    EXPECT_TRUE(rig.messages.contains("Reload Init Values"));
    EXPECT_TRUE(rig.ftdi.lines.contains("RST=1"));
    EXPECT_FALSE(rig.services.UploadRecord.ReloadPending);
}

TEST(UpdateScript, NothingRunsWhenTheLinkDoesNotVerify)
{
    UpdateRig rig;
    rig.UseNone();
    const QString path = rig.Script("s.ini", {".BOARDINFO"});
    // With no link to verify, the only message is the sync error, not even a "Running script"
    // line.
    EXPECT_FALSE(rig.script.RunScript(path));
    EXPECT_EQ(rig.messages, QStringList{"ERROR: Sync failed!"});
}

TEST(UpdateScript, ConnectSaysWhetherTheLinkIsConnected)
{
    UpdateRig rig;
    // With no link yet, the port dialog is declined and CONNECT fails. Once connected, the
    // lower-case "connect" is accepted.
    EXPECT_FALSE(rig.script.RunScriptCommand("CONNECT"));  // the port dialog is declined
    ASSERT_TRUE(rig.ConnectFtdi());
    EXPECT_TRUE(rig.script.RunScriptCommand("connect"));
}

TEST(UpdateScript, ActivationAsksBeforeInitializingPresetMemory)
{
    struct Case {
        int savedStructure;
        QList<t_answer> answers;
        bool result;
        bool asked;
        bool initialized;
    };
    // A saved preset structure of 3 matches the module's and asks nothing. With 2, a yes sends
    // DFI=1, a no does not, and no answer left fails the command.
    for (const Case& c : {Case{3, {}, true, false, false}, Case{2, {t_answer::yes}, true, true, true},
                          Case{2, {t_answer::no}, true, true, false}, Case{2, {}, false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.savedStructure << " " << c.answers.size());
        UpdateRig rig;
        ASSERT_TRUE(rig.ConnectFtdi());
        rig.link.SavedBoardInfo.PresetStructure = c.savedStructure;  // the module reads 3
        rig.services.UploadRecord.ActivationPending = true;
        rig.prompter.answers = c.answers;
        EXPECT_EQ(rig.script.RunScriptCommand("ACTIVATE"), c.result);
        EXPECT_EQ(rig.prompter.questions.size(), c.asked ? 1 : 0);
        EXPECT_EQ(rig.ftdi.lines.contains("DFI=1"), c.initialized);
        // FIN=1 goes out exactly twice and ActivationPending is cleared in every case, including
        // the failing one.
        EXPECT_EQ(rig.ftdi.lines.count("FIN=1"), 2);
        EXPECT_FALSE(rig.services.UploadRecord.ActivationPending);
    }
    // With no activation pending, FINALIZE still succeeds and only reports the skip.
    UpdateRig idle;
    EXPECT_TRUE(idle.script.RunScriptCommand("FINALIZE"));
    EXPECT_TRUE(idle.messages.contains("Activate skipped, firmware/EEPROM not updated."));
}

TEST(UpdateScript, ACancelStopsTheScriptBetweenLines)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectFtdi());
    rig.progress.onReport = nullptr;
    // The cancel is raised when WEN=1 is echoed. WEN=1 is still sent but WEN=0 is not, which shows
    // the cancel is checked between lines and not between the echo and the send.
    QObject::connect(&rig.services, &UpdateServices::messageAdded, [&rig](const QString& m) {
        if (m == "INI Script Cmd: WEN=1")
            rig.services.RequestCancel();
    });
    EXPECT_FALSE(rig.script.RunScript(rig.Script("s.ini", {"WEN=1", "WEN=0"})));
    EXPECT_TRUE(rig.ftdi.lines.contains("WEN=1"));
    EXPECT_FALSE(rig.ftdi.lines.contains("WEN=0"));
    EXPECT_TRUE(rig.messages.contains("ERROR: Script cancelled."));
}

}  // namespace
}  // namespace kj65::test
