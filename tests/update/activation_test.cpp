// Board summary, activation, restarts, finalize and the DSP tool against the recording transports.
#include "update/external_tool.h"
#include "update_fakes_fixture.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// An executable of any name that ends at once.
QString Tool(UpdateRig& rig, const QString& name)
{
    // Writes a shell script that exits at once and makes it executable for its owner, so a test
    // can place a tool under whatever name the code under test has to start and wait for.
    const QString path = rig.Path(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // The execute bit is ORed into the current permissions, so the owner keeps the read and write
    // bits the file was created with.
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    return path;
}

TEST(UpdateActivation, BoardSummaryShowsEightHexDigitsOfTheFpga)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectFtdi());
    // The reply to "3?" is given in decimal: 0x0ABCDEF1 is 180150001, and the summary must print
    // it back as eight hex digits, keeping the leading zero.
    rig.ftdi.replies["3?"] = QString::number(0x0ABCDEF1);
    EXPECT_TRUE(rig.activation.RefreshBoardInfo());
    EXPECT_TRUE(rig.activation.BoardRead());
    EXPECT_EQ(rig.board.shown, 1);
    // The summary block is found by its header line; ASSERT_GT also guards the at - 1 index used
    // to check the blank line that must precede it.
    const qsizetype at = rig.messages.indexOf("####### BOARD SUMMARY #######");
    ASSERT_GT(at, 0);
    EXPECT_EQ(rig.messages[at - 1], "");
    // The seven lines after the header are the five data lines, the closing rule and a trailing
    // blank line, which must also be the last message.
    EXPECT_EQ(rig.messages.mid(at + 1, 7),
              (QStringList{"Customer Name: Jane Organist", "Serial: 4711  FPGA: 0ABCDEF1", "FW: 5.62 KJ6.5 Firmware",
                           "ScanCore ID: 53.07 [" + rig.link.BoardInfo.ScanNameStr + "]", "DSP Version: 03.04",
                           "##########################", ""}));
    EXPECT_EQ(rig.messages.last(), "");
    EXPECT_TRUE(rig.Log().contains("# Serial: 4711  FPGA: 0ABCDEF1"));

    // With sync broken the refresh fails and BoardRead turns false even though the board was read
    // before; the lamp goes dark once and the busy state is released.
    rig.ftdi.syncWorks = false;
    EXPECT_FALSE(rig.activation.RefreshBoardInfo());
    EXPECT_FALSE(rig.activation.BoardRead());
    EXPECT_TRUE(rig.messages.contains("ERROR: Sync failed!"));
    EXPECT_EQ(rig.board.lampDark, 1);
    EXPECT_FALSE(rig.services.IsBusy());
}

TEST(UpdateActivation, NothingToActivateSendsNothingButRefreshes)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectFtdi());
    rig.ftdi.lines.clear();
    // Both flags are set but no EEPROM or firmware upload is recorded, so there is nothing to
    // activate: only queries ending in '?' may reach the serial line, and both flags must be
    // cleared afterwards.
    rig.services.UploadRecord.ActivationPending = rig.services.UploadRecord.FpgaUploaded = true;
    EXPECT_TRUE(rig.activation.ActivateUpdates());
    EXPECT_TRUE(rig.messages.contains("Done."));
    EXPECT_EQ(rig.board.shown, 1);
    for (const QString& line : rig.ftdi.lines)
        EXPECT_TRUE(line.endsWith('?')) << line.toStdString();  // only the board read
    EXPECT_FALSE(rig.services.UploadRecord.ActivationPending);
    EXPECT_FALSE(rig.services.UploadRecord.FpgaUploaded);
}

TEST(UpdateActivation, EepromBeforeFirmwareOverTheSerialLink)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectFtdi());
    t_UploadRecord& r = rig.services.UploadRecord;
    // Both files count as uploaded, with distinct checksums so each activation line can be told
    // apart; the reply to the EEPROM line refuses it.
    r.EepromUploaded = r.FirmwareUploaded = r.ActivationPending = true;
    r.EepromChecksum = 1111;
    r.FirmwareChecksum = 2222;
    rig.ftdi.replies["8501=1111"] = "ERR checksum";
    rig.ftdi.lines.clear();
    EXPECT_FALSE(rig.activation.ActivateUpdates());  // the EEPROM activation was refused
    QStringList activation;
    for (const QString& l : rig.ftdi.lines)
        if (l.startsWith("850"))
            activation << l;
    // Only the first two lines starting with "850" are compared: the EEPROM checksum goes out
    // first, and the firmware checksum still follows after the EEPROM refusal.
    EXPECT_EQ(activation.mid(0, 2), (QStringList{"8501=1111", "8500=2222"}));
    EXPECT_TRUE(rig.messages.contains("ERROR: KJ6 responded ERR checksum"));
    EXPECT_TRUE(rig.messages.contains("KJ6.5 copies FW to controller"));
    EXPECT_TRUE(rig.messages.contains("Reboot, takes approx. 2 sec."));  // the firmware step still restarts
    EXPECT_EQ(rig.board.status, QStringList{"Reset/Boot..."});
    // The pending flag is cleared even though the activation failed, while both uploaded flags
    // stay set.
    EXPECT_FALSE(r.ActivationPending);
    EXPECT_TRUE(r.FirmwareUploaded && r.EepromUploaded);
    EXPECT_TRUE(rig.link.IsConnected());
}

TEST(UpdateActivation, FirmwareOverMidiReopensThePortsAfterTheRestart)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectMidi());
    rig.services.UploadRecord.FirmwareUploaded = true;
    rig.services.UploadRecord.FirmwareChecksum = 4321;
    rig.midi.commands.clear();
    // Counted before the activation so the test can prove the MIDI ports were opened exactly once
    // more, after the restart.
    const int openedBefore = rig.midi.opened;
    EXPECT_TRUE(rig.activation.ActivateUpdates());
    EXPECT_EQ(rig.midi.opened, openedBefore + 1);
    QStringList sent;
    // Queries and "9995=1" are left out; what remains shows each write framed by WEN=1 and WEN=0,
    // with 1369 set to 3 before the firmware checksum and back to 0 after it.
    for (const QString& c : rig.midi.commands)
        if (!c.endsWith('?') && c != "9995=1")
            sent << c;
    EXPECT_EQ(sent, (QStringList{"WEN=1", "1369=3", "WEN=0", "8500=4321", "WEN=1", "1369=0", "WEN=0"}));
    EXPECT_TRUE(rig.messages.contains("Closing MIDI port(s)"));
    EXPECT_TRUE(rig.messages.contains("Sync OK. Re-opened MIDI port(s)"));
    EXPECT_TRUE(rig.link.IsConnected());
}

TEST(UpdateActivation, AModuleThatDoesNotComeBackGetsThePowerCycleInstructions)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectMidi());
    // Lines listed in silentLines get no reply, so after the restart the module never answers and
    // the sync that follows the wait fails.
    rig.midi.silentLines = {"254?", "1511?", "9995=1"};  // the module stays silent after the restart
    EXPECT_FALSE(rig.activation.WaitForReboot(1000));
    EXPECT_TRUE(rig.messages.contains("Reboot, takes approx. 3 sec."));
    EXPECT_TRUE(rig.messages.contains("ERROR: Sync failed. MIDI ports closed."));
    EXPECT_TRUE(rig.messages.contains("reconnect USB cable and start over."));
    // Exactly one message box with the power-cycle warning; the MIDI link ends disconnected and
    // the busy state is released.
    ASSERT_EQ(rig.prompter.boxes.size(), 1);
    EXPECT_TRUE(rig.prompter.boxes[0].startsWith("WARNING: Sync failed. Disconnect USB Cable"));
    EXPECT_FALSE(rig.link.IsConnected());
    EXPECT_FALSE(rig.services.IsBusy());
}

TEST(UpdateActivation, WaitForRebootLeavesTheSerialLinkAlone)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectFtdi());
    rig.ftdi.lines.clear();
    // On the serial link a zero wait returns true at once, with nothing sent and the connection
    // kept, unlike MIDI, where the ports are closed and reopened.
    EXPECT_TRUE(rig.activation.WaitForReboot(0));
    EXPECT_TRUE(rig.ftdi.lines.isEmpty());
    EXPECT_TRUE(rig.link.IsConnected());
}

TEST(UpdateActivation, FinalizeWritesOnlyAnOwnerNameItReadAndCanCarry)
{
    struct Case {
        bool boardRead;
        QString owner;
        const char* usrLine;  // "" when none must go out
    };
    // An empty name read from the board goes out as USR=""; a plain name goes out quoted. Nothing
    // goes out when the board was not read, or when the name holds a double quote or a carriage
    // return, which the quoted USR line cannot carry.
    for (const Case& c : {Case{true, "", "USR=\"\""}, Case{true, "Jane Organist", "USR=\"Jane Organist\""},
                          Case{false, "", ""}, Case{true, "Jane \"JJ\" Organist", ""},
                          Case{true, "Jane\rFIN=0", ""}}) {
        SCOPED_TRACE(c.owner.toStdString());
        UpdateRig rig;
        ASSERT_TRUE(rig.ConnectFtdi());
        rig.ftdi.replies["9990?"] = "[OWNER: " + c.owner + "]";
        if (!c.boardRead)
            rig.ftdi.syncWorks = false;
        rig.activation.RefreshBoardInfo();
        rig.ftdi.syncWorks = true;
        rig.link.BoardInfo.UserName = c.owner;
        rig.ftdi.lines.clear();
        // SendFinalize reports true only when a USR line went out; FIN=1 is expected last in every
        // case, with or without the WEN-framed write before it.
        EXPECT_EQ(rig.activation.SendFinalize(), *c.usrLine != 0);
        QStringList expected;
        if (*c.usrLine)
            expected << "WEN=1" << c.usrLine << "WEN=0";
        expected << "FIN=1";
        EXPECT_EQ(rig.ftdi.lines, expected);
    }
}

TEST(UpdateActivation, DspUpdateAsksForDfuModeByFirmwareVersion)
{
    struct Case {
        double firmware;
        QStringList upd;
    };
    // Worked: firmware 5.62 sends only UPD9=1 before the tool runs, while firmware 5.4 sends
    // UPD5=1 and then UPD9=1.
    for (const Case& c : {Case{5.62, {"UPD9=1"}}, Case{5.4, {"UPD5=1", "UPD9=1"}}}) {
        SCOPED_TRACE(c.firmware);
        UpdateRig rig;
        ASSERT_TRUE(rig.ConnectFtdi());
        rig.dreamApp = Tool(rig, "dream-dfu");
        rig.link.BoardInfo.FirmwareVersion = c.firmware;
        rig.ftdi.lines.clear();
        rig.activation.StartDreamDfu();
        QStringList upd;
        for (const QString& l : rig.ftdi.lines)
            if (l.startsWith("UPD"))
                upd << l;
        EXPECT_EQ(upd, c.upd);
        EXPECT_TRUE(rig.messages.contains("Connect KJ6.5 to USB port!"));
        // The tool's file name, not its full path, appears in the termination message.
        EXPECT_TRUE(rig.messages.contains("dream-dfu terminated."));
    }
}

TEST(UpdateActivation, DspUpdateOverMidiClosesThePortsWhileTheToolRuns)
{
    UpdateRig rig;
    ASSERT_TRUE(rig.ConnectMidi());
    rig.dreamApp = Tool(rig, "DreamDFU.exe");
    const int openedBefore = rig.midi.opened;
    rig.activation.StartDreamDfu();
    EXPECT_TRUE(rig.Log().contains("# MIDI connection closed."));
    EXPECT_TRUE(rig.messages.contains("Re-Open MIDI Port(s)..."));
    // The tool runs with the ports closed; one further open proves they were reopened afterwards,
    // and the link is connected again.
    EXPECT_EQ(rig.midi.opened, openedBefore + 1);
    EXPECT_TRUE(rig.link.IsConnected());
}

TEST(UpdateActivation, AMissingDspToolIsLocatedOrReported)
{
    UpdateRig rig;
    rig.dreamApp = rig.Path("DreamDFU.exe");
    rig.activation.StartDreamDfu();
    // With no file at the configured path, the user is asked once to locate it, and the error
    // names the full path.
    EXPECT_EQ(rig.prompter.locateCalls, 1);
    EXPECT_TRUE(rig.messages.contains("ERROR: " + rig.Path("DreamDFU.exe") + " not found!"));

    rig.prompter.located = Tool(rig, "dfu_tool");
    rig.activation.StartDreamDfu();  // not connected: the tool just runs
    // The located path replaces rig.dreamApp, so later runs start it directly.
    EXPECT_EQ(rig.dreamApp, rig.prompter.located);
    EXPECT_TRUE(rig.messages.contains("dfu_tool terminated."));
}

TEST(UpdateExternalTool, RunsAndWaitsOrSaysItCouldNotStart)
{
    UpdateRig rig;
    const QString tool = Tool(rig, "tool");
    // With and without noPump, the tool is started, waited for and reported by its file name only.
    for (bool noPump : {false, true}) {
        rig.messages.clear();
        EXPECT_TRUE(RunAndWait(rig.services, tool, noPump));
        EXPECT_EQ(rig.messages, QStringList{"tool terminated."});
    }
    rig.messages.clear();
    const QString plain = rig.File("notes.txt", 10);
    // A file without the execute bit cannot be started: RunAndWait returns false and says so once.
    EXPECT_FALSE(RunAndWait(rig.services, plain, false));
    EXPECT_EQ(rig.messages, QStringList{"ERROR starting notes.txt!"});
}

TEST(UpdateExternalTool, ThePathComesFromTheSettingsWhenSaved)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    // The fallback is the given folder, passed with its trailing slash, followed by DreamDFU.exe;
    // LoadDreamDfuPath returns it until a path is saved under FinalizeDreamDfuPath.
    const QString fallback = DefaultDreamDfuPath("/opt/kj65/");
    EXPECT_EQ(fallback, "/opt/kj65/DreamDFU.exe");
    EXPECT_EQ(LoadDreamDfuPath(settings, fallback), fallback);
    SaveDreamDfuPath(settings, "/usr/local/bin/dreamdfu");
    EXPECT_EQ(settings.value("FinalizeDreamDfuPath").toString(), "/usr/local/bin/dreamdfu");
    EXPECT_EQ(LoadDreamDfuPath(settings, fallback), "/usr/local/bin/dreamdfu");
}

}  // namespace
}  // namespace kj65::test
