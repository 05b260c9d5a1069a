// Board information as ReadBoardInfo reads it from the module, field by field.

#include "fake_transports_fixture.h"
#include "link/board_info.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

using test::HealthyModule;
using test::LinkFixture;

// HealthyModule scripts a reply for each query the read sends over the FTDI fake, so every
// expectation below is tied to that script; a changed scripted reply needs the matching line here
// changed too.
TEST(ReadBoardInfo, FillsEveryField)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = HealthyModule();
    ASSERT_TRUE(f.link.ReadBoardInfo());
    const t_BoardInfo& b = f.link.BoardInfo;
    EXPECT_EQ(b.FirmwareVersionStr, QStringLiteral("5.625 KJ6.5 Firmware"));
    EXPECT_DOUBLE_EQ(b.FirmwareVersion, 5.625);
    // The string is the hexadecimal form of the same number: 0x12345678 is 305419896.
    EXPECT_EQ(b.FPGAversion, 305419896);
    EXPECT_EQ(b.FPGAversionStr, QStringLiteral("12345678"));
    EXPECT_EQ(b.FPGAserial, 4711);
    EXPECT_TRUE(b.HasShadowMem);
    // The scan string splits at the dot into type and version: "53.07" gives 53 and 7, the leading
    // zero dropped.
    EXPECT_EQ(b.ScanVersionStr, QStringLiteral("53.07"));
    EXPECT_EQ(b.ScanType, 53);
    EXPECT_EQ(b.ScanVersion, 7);
    EXPECT_EQ(b.ScanNameStr, QStringLiteral("MIDI Input"));
    EXPECT_EQ(b.ScanFile, QStringLiteral("scanmidi.dat"));
    EXPECT_EQ(b.OrganType, 2);  // parameter 1503 reads 7
    EXPECT_EQ(b.PresetStructure, 3);
    EXPECT_EQ(b.UserName, QStringLiteral("Jane Organist"));
    EXPECT_TRUE(b.IsFinalized);
    EXPECT_EQ(b.DSPversionStr, QStringLiteral("03.04"));
    EXPECT_DOUBLE_EQ(b.DSPversion, 3.04);
    EXPECT_EQ(b.PresetName, QStringLiteral("Full Organ"));
    // In the healthy script slots 0 to 13 hold their own index; slot 7 is parameter 1503 and slot
    // 14 is 1510, so two slots share one parameter's reply with other fields.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(b.SystemInits[size_t(i)], i);
    EXPECT_EQ(b.SystemInits[14], 3);  // 1510 is also the preset structure
    EXPECT_EQ(b.SystemInits[15], 165);
    EXPECT_EQ(f.log.first(), QStringLiteral("# Get KJ6.5 Board Info"));
    EXPECT_FALSE(f.ctx.state.EepromMagicInvalid);
    // BoardSummaryLines formats the fields already read, so its lines reuse the strings checked
    // above, framed by two banner lines.
    EXPECT_EQ(BoardSummaryLines(b), (QStringList{"####### BOARD SUMMARY #######", "Customer Name: Jane Organist",
                                                 "Serial: 4711  FPGA: 12345678", "FW: 5.625 KJ6.5 Firmware",
                                                 "ScanCore ID: 53.07 [MIDI Input]", "DSP Version: 03.04",
                                                 "##########################"}));
}

// Removing a query from the script leaves the fake with nothing to answer, which is how a silent
// module is played here.
TEST(ReadBoardInfo, SilentFieldsFailTheReadAndAreNamed)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = HealthyModule();
    for (const char* silent : {"8529?", "9940?", "3?", "8204?", "9800?"})
        f.ftdi.replies.remove(QString::fromLatin1(silent));
    EXPECT_FALSE(f.link.ReadBoardInfo());
    // Every field is still asked for; the silent ones hold what an empty reply gives.
    const t_BoardInfo& b = f.link.BoardInfo;
    EXPECT_TRUE(b.HasShadowMem);  // an empty reply contains no "ERR"
    EXPECT_FALSE(b.IsFinalized);
    // -1 is what an empty reply gives for this field; its string form is the 32-bit hexadecimal of
    // -1.
    EXPECT_EQ(b.FPGAversion, -1);
    EXPECT_EQ(b.FPGAversionStr, QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(b.DSPversionStr, QStringLiteral("FFFFFFFF.7F"));
    EXPECT_DOUBLE_EQ(b.DSPversion, -1.0);
    EXPECT_TRUE(b.PresetName.isEmpty());
    EXPECT_EQ(b.FPGAserial, 4711);  // the fields that answered are read
    // The error line lists the failed fields in the read's own order, not in the order they were
    // removed: 3? comes first though it was removed third, each with its query and the reason.
    EXPECT_EQ(f.log.last().toStdString(), "### ERROR: Board information incomplete, no valid answer for: "
                                          "FPGA version (3?: no reply), shadow memory (8529?: no reply), "
                                          "finalized flag (9940?: no reply), DSP version (8204?: no reply), "
                                          "preset name (9800?: no reply)");
}

// Three kinds of bad answer each fail the read: text that is no number, a reply holding ERR, and
// no reply; each case starts from a fresh fixture so only one field is bad.
TEST(ReadBoardInfo, AFieldThatIsNoValueFailsTheRead)
{
    struct Case {
        const char* query;
        const char* reply;
        const char* named;  // in the error line
    } const cases[] = {
        {"8501?", "seven", "scan driver version (8501?: not a number: seven)"},  // would show as 53.FFFFFFFF
        {"242?", "242 ERR", "serial number (242?: module error: 242 ERR)"},
        {"1503?", "", "system init (1503?: no reply)"},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.OpenFtdi();
        f.ftdi.replies = HealthyModule();
        // An empty reply in the table means the query is removed, so that case tests silence
        // rather than an empty string.
        if (*c.reply)
            f.ftdi.replies[QString::fromLatin1(c.query)] = QString::fromLatin1(c.reply);
        else
            f.ftdi.replies.remove(QString::fromLatin1(c.query));
        EXPECT_FALSE(f.link.ReadBoardInfo()) << c.query;
        EXPECT_EQ(f.log.last().toStdString(),
                  std::string("### ERROR: Board information incomplete, no valid answer for: ") + c.named)
            << c.query;
    }
}

// For 8529? an "ERR" reply is a valid answer meaning no shadow memory and the read still succeeds,
// whereas no reply at all fails the read and leaves HasShadowMem set.
TEST(ReadBoardInfo, ShadowMemoryIsMissingWhenTheModuleSaysErr)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = HealthyModule();
    f.ftdi.replies["8529?"] = QStringLiteral("ERR");
    ASSERT_TRUE(f.link.ReadBoardInfo());
    EXPECT_FALSE(f.link.BoardInfo.HasShadowMem);
}

// A bare "Jane" is not accepted as the 9990? answer: the read fails after sending that query four
// times.
TEST(ReadBoardInfo, NeedsTheOwnerAndTheModuleName)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = HealthyModule();
    f.ftdi.replies["9990?"] = QStringLiteral("Jane");
    EXPECT_FALSE(f.link.ReadBoardInfo());
    EXPECT_EQ(f.ftdi.lines.count(QStringLiteral("9990?")), 4);
}

// With no transport open the read fails and clears fields left from an earlier read instead of
// keeping them.
TEST(ReadBoardInfo, FailsWithoutALink)
{
    LinkFixture f;
    f.link.BoardInfo.UserName = QStringLiteral("old");
    EXPECT_FALSE(f.link.ReadBoardInfo());
    EXPECT_TRUE(f.link.BoardInfo.UserName.isEmpty());
}

// ApplyScanDriverTable works only from the scan version string, slot 7 (parameter 1503) and the
// 9941? reply; no link or fixture is involved.
TEST(ScanDriverTable, NamesFileAndOrganType)
{
    struct Case {
        const char* scan;
        int midiInit;   // parameter 1503
        int organReply; // "9941?"
        int type, version;
        const char* name;
        const char* file;
        int organ;
    } const cases[] = {
        {"50.12", 0, 0, 50, 12, "SR4014 Inline/Strip", "scansr61.dat", 4},
        {"51.01", 0, 0, 51, 1, "FatarScan2", "scanfatr.dat", 3},
        {"52.20", 0, 3, 52, 20, "Opto/Hallsensor", "scanopto.dat", 0},
        {"53.07", 2, 0, 53, 7, "MIDI Input", "scanmidi.dat", 2},
        {"53.07", 1, 4, 53, 7, "MIDI Input", "scanmidi.dat", 1},
        {"60.00", 0, 3, 60, 0, "unknown", "scanmidi.dat", 3},  // unknown keeps the 9941 value
        {"60.00", 0, 9, 60, 0, "unknown", "scanmidi.dat", 0},  // ... when it is 1..4
        {"FFFFFFFF.FFFFFFFF", 0, -1, -1, 0, "unknown", "scanmidi.dat", 0},
    };
    // A string that does not parse gives type -1 and version 0 and falls back to the MIDI driver's
    // file name, as every unknown type does.
    for (const Case& c : cases) {
        t_BoardInfo b;
        b.ScanVersionStr = QString::fromLatin1(c.scan);
        b.SystemInits[7] = c.midiInit;
        // Types 50 and 51 fix the organ type at 4 and 3 whatever the reply, type 52 gives 0 in the
        // case shown, MIDI input type 53 takes it from parameter 1503, and an unknown type keeps
        // the 9941? reply only within 1..4.
        ApplyScanDriverTable(b, c.organReply);
        EXPECT_EQ(b.ScanType, c.type) << c.scan;
        EXPECT_EQ(b.ScanVersion, c.version) << c.scan;
        EXPECT_EQ(b.ScanNameStr, QString::fromLatin1(c.name)) << c.scan;
        EXPECT_EQ(b.ScanFile, QString::fromLatin1(c.file)) << c.scan;
        EXPECT_EQ(b.OrganType, c.organ) << c.scan;
    }
}

}  // namespace
}  // namespace kj65
