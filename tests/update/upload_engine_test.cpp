// The upload engine against transports that record what was sent and answer as told.
#include "update/sample_marker.h"
#include "update_fakes_fixture.h"

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

using Write = FakeMidi::Write;

// Over MIDI a block goes out as 32-byte chunks, numbered by their offset divided by 32, and then
// one write-block frame. When the write length is below 4096, one chunk past it is also sent. Here
// 2048/32 gives 64 chunks plus chunk 64, which holds padding.
TEST(UpdateEngineMidi, FirTableSends65ChunksAndOneWriteBlockOf2048)
{
    UpdateRig rig;
    rig.UseMidi();
    ASSERT_TRUE(rig.engine.UploadFirCoefficients(rig.File("fir_coe.dat", 2048)));
    ASSERT_EQ(rig.midi.chunks.size(), 65);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(rig.midi.chunks[i].index, i);
    // Chunk 63 carries file bytes 2016..2047, that is, 63×32 onward.
    EXPECT_EQ(rig.midi.chunks[63].bytes, Pattern(2048, 1).mid(2016, 32));
    EXPECT_EQ(rig.midi.chunks[64].bytes, QByteArray(32, char(0xFF)));  // the chunk at offset 2048 is padding
    EXPECT_EQ(rig.midi.writes, (QList<Write>{{959, 2048}}));
    // On success the record's LastChecksum takes the buffer's checksum.
    EXPECT_EQ(rig.services.UploadRecord.LastChecksum, rig.engine.Buffer().Checksum());
    EXPECT_TRUE(rig.messages.contains("Sending FIR COE file \"fir_coe.dat\"..."));
    EXPECT_EQ(rig.messages.mid(rig.messages.size() - 2), (QStringList{"Last block sent, upload finished.", "Done."}));
    EXPECT_TRUE(rig.Log().contains("# 2048 Bytes Block #959 sent"));
    // Progress is reset to 0 once the upload ends.
    EXPECT_EQ(rig.progress.positions.last(), 0);
}

// 12288 bytes fill three blocks from 800. Each block writes 512 bytes and therefore sends 512/32+1
// = 17 chunks.
TEST(UpdateEngineMidi, PresetsOf12288BytesWriteBlocks800To802With17ChunksEach)
{
    UpdateRig rig;
    rig.UseMidi();
    ASSERT_TRUE(rig.engine.UploadPresets(rig.File("presets.dat", 12288)));
    EXPECT_TRUE(rig.messages.contains("File contains 2 presets"));
    EXPECT_EQ(rig.midi.writes, (QList<Write>{{800, 512}, {801, 512}, {802, 512}}));
    ASSERT_EQ(rig.midi.chunks.size(), 3 * 17);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(rig.midi.chunks[b * 17].index, 0);
        EXPECT_EQ(rig.midi.chunks[b * 17 + 16].index, 16);
        // The extra chunk 16 sits at offset 512 inside block b, and here it carries real file
        // bytes, not padding.
        EXPECT_EQ(rig.midi.chunks[b * 17 + 16].bytes, Pattern(12288, 1).mid(b * 4096 + 512, 32));
    }
}

// A write length of a whole 4096 block sends exactly 4096/32 = 128 chunks, with no extra one.
TEST(UpdateEngineMidi, AFullLengthFileSendsEveryChunk)
{
    UpdateRig rig;
    rig.UseMidi();
    ASSERT_TRUE(rig.engine.UploadEeprom(rig.File("eeprom.bin", 4096)));
    EXPECT_EQ(rig.midi.chunks.size(), 128);
    EXPECT_EQ(rig.midi.writes, (QList<Write>{{953, 4096}}));
    EXPECT_EQ(rig.services.UploadRecord.EepromChecksum, rig.engine.Buffer().Checksum());
    EXPECT_TRUE(rig.services.UploadRecord.EepromUploaded);
    EXPECT_TRUE(rig.services.UploadRecord.ActivationPending);
    EXPECT_FALSE(rig.services.UploadRecord.ReloadPending);
    // An EEPROM upload ends with a "FIN=0" command, in addition to the record flags checked above.
    EXPECT_EQ(rig.midi.commands, (QStringList{"FIN=0"}));
}

// How the module answers, and what the transfer of a 2-block file makes of it.
struct MidiFailure {
    const char* name;
    std::function<void(FakeMidi&)> arrange;
    qint32 ok;                // 1: the checksum, -1: failure
    const char* errorLine;    // written to the message field, or ""
    bool closingLine;         // "Last block sent, upload finished."
    int writes;               // write-block frames sent
};

// An 8000-byte file at block 100 with 4096-byte writes makes two blocks of 128 chunks each. In the
// first failing row, chunks stop being answered only after the first block's chunks were answered,
// so one write-block frame goes out. In the "pings too" row, the failure comes before any block is
// complete.
TEST(UpdateEngineMidi, FailureTable)
{
    const MidiFailure cases[] = {
        {"healthy", [](FakeMidi&) {}, 1, "", true, 2},
        {"chunk unanswered, module alive to pings", [](FakeMidi& m) { m.chunkAnswer = [](int n) { return n >= 130 ? Outcome::no_reply : Outcome::ok; }; },
         -1, "ERROR: MIDI Communication failed", true, 1},
        {"chunk unanswered, pings too", [](FakeMidi& m) {
             m.chunkAnswer = [](int n) { return n >= 5 ? Outcome::no_reply : Outcome::ok; };
             m.pingAnswer = Outcome::no_reply;
         },
         -1, "ERROR: MIDI SysEx stuck.", false, 0},
        {"chunk unanswered once, then taken", [](FakeMidi& m) { m.chunkAnswer = [](int n) { return n == 7 ? Outcome::no_reply : Outcome::ok; }; },
         1, "", true, 2},
        {"chunks refused by error status", [](FakeMidi& m) { m.chunkAnswer = [](int n) { return n >= 3 ? Outcome::module_error : Outcome::ok; }; },
         -1, "ERROR: MIDI Communication failed", true, 0},
        // The transfer goes on, as over the serial cable, but a store not confirmed fails it.
        {"write-block unanswered", [](FakeMidi& m) { m.writeAnswer = Outcome::no_reply; }, -1,
         "ERROR: The module did not confirm storing every block.", true, 2},
        {"write-block refused", [](FakeMidi& m) { m.writeAnswer = Outcome::module_error; }, -1,
         "ERROR: The module did not confirm storing every block.", true, 2},
        {"port gone after the first block", [](FakeMidi& m) { m.onWrite = [&m] { m.open = false; }; }, -1,
         "ERROR: MIDI Communication failed", true, 1},
    };
    for (const MidiFailure& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig;
        rig.UseMidi();
        c.arrange(rig.midi);
        const qint32 result = rig.engine.UploadMidi(rig.File("two.bin", 8000), 100, 4096);
        // A successful upload returns the buffer checksum cast to qint32, and any failure returns
        // -1. LastTransfer must record the same value.
        EXPECT_EQ(result, c.ok > 0 ? qint32(rig.engine.Buffer().Checksum()) : -1);
        EXPECT_EQ(rig.engine.LastTransfer().checksum, result);
        if (*c.errorLine) {
            EXPECT_TRUE(rig.messages.contains(c.errorLine)) << rig.messages.join('\n').toStdString();
        }
        EXPECT_EQ(rig.messages.contains("Last block sent, upload finished."), c.closingLine);
        // In every row the closing line and the power-cycle warning exclude each other. The
        // warning appears only when the module stops answering pings.
        EXPECT_EQ(rig.messages.contains("Power cycle may be required!"), !c.closingLine);
        EXPECT_EQ(rig.midi.writes.size(), c.writes);
        // The busy flag is released whatever way the transfer ended.
        EXPECT_FALSE(rig.services.IsBusy());
    }
}

TEST(UpdateEngineMidi, AChunkIsSentFourTimesWithFourPingsBetween)
{
    UpdateRig rig;
    rig.UseMidi();
    rig.midi.chunkAnswer = [](int) { return Outcome::no_reply; };
    rig.midi.pingAnswer = Outcome::no_reply;
    int sendsBeforeStuck = 0;
    // A 100-byte file makes one block at block 5, so only one chunk is ever being retried.
    EXPECT_EQ(rig.engine.UploadMidi(rig.File("a.bin", 100), 5, 4096), -1);
    sendsBeforeStuck = int(rig.midi.chunks.size());
    EXPECT_EQ(sendsBeforeStuck, 1);  // silent to pings: stuck at once
    // Both rigs see four pings. The silent module gets all four after its single send. The live
    // one gets one after each of four sends, which is the limit before failing.
    EXPECT_EQ(rig.midi.pings, 4);

    UpdateRig alive;
    alive.UseMidi();
    alive.midi.chunkAnswer = [](int) { return Outcome::no_reply; };
    EXPECT_EQ(alive.engine.UploadMidi(alive.File("a.bin", 100), 5, 4096), -1);
    EXPECT_EQ(alive.midi.chunks.size(), 4);
    EXPECT_EQ(alive.midi.pings, 4);  // one answered ping after each unanswered send
}

// ---- FTDI -------------------------------------------------------------------------------------

TEST(UpdateEngineFtdi, WritesWholeBlocksAndStoresEach)
{
    UpdateRig rig;
    rig.UseFtdi();
    const QString path = rig.File("fir_coe.dat", 2048);
    ASSERT_TRUE(rig.engine.UploadFirCoefficients(path));
    ASSERT_EQ(rig.ftdi.blocks.size(), 1);
    // Over FTDI the whole 4096-byte block is sent, including its 0xFF padding, even though the
    // file has only 2048 bytes.
    EXPECT_EQ(rig.ftdi.blocks[0], Pattern(2048, 1) + QByteArray(2048, char(0xFF)));
    // Each block is announced with "RCB=1" and then stored with "WFB=" followed by its block
    // number.
    EXPECT_EQ(rig.ftdi.lines, (QStringList{"RCB=1", "WFB=959"}));
    const QStringList log = rig.Log();
    EXPECT_TRUE(log.contains(QStringLiteral("2048 Bytes read from file ") + path));
    EXPECT_TRUE(log.contains(QStringLiteral("File Buffer Checksum: %1").arg(rig.engine.Buffer().Checksum())));
    EXPECT_TRUE(log.contains("4096 Bytes Block #959 sent"));
}

TEST(UpdateEngineFtdi, AnFpgaImageOf800000BytesTakes196Blocks)
{
    UpdateRig rig;
    rig.UseFtdi();
    // 799999 bytes is refused before any line goes out, so the size check comes ahead of the link.
    EXPECT_FALSE(rig.engine.UploadFpga(rig.File("short.bin", 799999), false));
    EXPECT_TRUE(rig.messages.contains("ERROR: File not found or size does not match!"));
    EXPECT_TRUE(rig.ftdi.lines.isEmpty());

    ASSERT_TRUE(rig.engine.UploadFpga(rig.File("kj6_main.bin", 800000), false));
    // ceil(800000/4096) = 196 blocks, numbered 0 to 195. Each block has one announcement and one
    // progress report.
    EXPECT_EQ(rig.ftdi.blocks.size(), 196);
    EXPECT_EQ(rig.ftdi.lines.count("RCB=1"), 196);
    // lines[0] is the first "RCB=1", so the first store line sits at index 1.
    EXPECT_EQ(rig.ftdi.lines[1], "WFB=0");
    EXPECT_EQ(rig.ftdi.lines.last(), "WFB=195");
    EXPECT_TRUE(rig.services.UploadRecord.FpgaUploaded);
    EXPECT_EQ(rig.progress.reports.size(), 196);
    EXPECT_EQ(rig.progress.reports.last().percent, 100);
}

TEST(UpdateEngineFtdi, ABlockNotStoredGoesOnButFailsTheUpload)
{
    UpdateRig rig;
    rig.UseFtdi();
    rig.ftdi.wfbFailing = {945};
    // Three blocks from 944 are sent, and the fake refuses to store block 945.
    EXPECT_FALSE(rig.engine.UploadBlocks(rig.File("three.bin", 3 * 4096), 944, 4096));
    // The store is tried four times, the log line naming retry #3, and the transfer then moves on
    // to block 946.
    EXPECT_EQ(rig.ftdi.lines.count("WFB=945"), 4);
    EXPECT_TRUE(rig.ftdi.lines.contains("WFB=946"));  // the next block follows
    const QStringList log = rig.Log();
    EXPECT_TRUE(log.contains("4096 Bytes Block #945 sent"));
    EXPECT_TRUE(log.contains("# INFO: Store Block Retry #3"));
    EXPECT_TRUE(rig.messages.contains("ERROR: Transfer failed!"));
    EXPECT_FALSE(rig.messages.contains("Done."));
    // A store that failed once makes the whole upload fail: no "Done.", and LastChecksum stays -1.
    EXPECT_EQ(rig.services.UploadRecord.LastChecksum, -1);
    EXPECT_EQ(rig.engine.LastTransfer().blocksSent, 1);
}

// One row of the FTDI failure table. The two counts are compared directly with what the fake
// recorded.
struct FtdiFailure {
    const char* name;
    std::function<void(FakeFtdi&)> arrange;
    bool ok;
    const char* errorLine;
    int announcements;  // "RCB=1" lines sent
    int blocks;         // block frames sent
};

// Two blocks at block 10. An unacknowledged announcement is repeated up to four times. A refused
// block frame is announced again before it is resent, so "refused once" costs one more
// announcement and one more frame, and "refused four times" gives up after four of each.
TEST(UpdateEngineFtdi, FailureTable)
{
    const FtdiFailure cases[] = {
        {"healthy", [](FakeFtdi&) {}, true, "", 2, 2},
        {"sync fails", [](FakeFtdi& f) { f.syncWorks = false; }, false, "ERROR: Sync failed - cancelled!", 0, 0},
        {"announcement acknowledged on the third try", [](FakeFtdi& f) { f.unackedAnnouncements = 2; }, true, "", 4, 2},
        {"announcement never acknowledged", [](FakeFtdi& f) { f.unackedAnnouncements = 100; }, false,
         "ERROR: FTDI Communication failed", 4, 0},
        {"block frame refused four times", [](FakeFtdi& f) { f.blockAnswers = {Outcome::no_reply, Outcome::module_error, Outcome::no_reply, Outcome::no_reply}; },
         false, "ERROR: FTDI Communication failed", 4, 4},
        {"block frame refused once", [](FakeFtdi& f) { f.blockAnswers = {Outcome::no_reply}; }, true, "", 3, 3},
        {"device gone after the first block", [](FakeFtdi& f) { f.onBlock = [&f] { f.open = false; }; }, false,
         "ERROR: FTDI Communication failed", 1, 1},
    };
    for (const FtdiFailure& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig;
        rig.UseFtdi();
        c.arrange(rig.ftdi);
        const qint32 result = rig.engine.UploadFtdi(rig.File("two.bin", 8000), 10);
        EXPECT_EQ(result, c.ok ? qint32(rig.engine.Buffer().Checksum()) : -1);
        if (*c.errorLine) {
            EXPECT_TRUE(rig.messages.contains(c.errorLine)) << rig.messages.join('\n').toStdString();
        }
        EXPECT_EQ(rig.ftdi.lines.count("RCB=1"), c.announcements);
        EXPECT_EQ(rig.ftdi.blocks.size(), c.blocks);
        // The closing line comes after every transfer that got past the sync.
        EXPECT_EQ(rig.messages.contains("Last block sent, upload finished."), c.announcements > 0);
        EXPECT_FALSE(rig.services.IsBusy());
    }
}

// ---- Either link ------------------------------------------------------------------------------

TEST(UpdateEngine, WithoutALinkNothingIsDone)
{
    UpdateRig rig;
    rig.UseNone();
    // With no link chosen, every entry point fails and leaves LastChecksum at -1.
    EXPECT_FALSE(rig.engine.UploadBlocks(rig.File("a.bin", 4096), 955, 4096));
    EXPECT_EQ(rig.services.UploadRecord.LastChecksum, -1);
    EXPECT_TRUE(rig.messages.contains("ERROR: Transfer failed!"));
    EXPECT_FALSE(rig.messages.contains("Done."));
    EXPECT_EQ(rig.engine.UploadMidi(rig.Path("a.bin"), 955, 4096), -1);
    EXPECT_EQ(rig.engine.UploadFtdi(rig.Path("a.bin"), 955), -1);
    EXPECT_FALSE(rig.engine.SendFtdiBlock(0));
}

TEST(UpdateEngine, FirmwareOfTheWrongSizeSendsNothingNotEvenFinalizedOff)
{
    for (qint64 size : {131071, 131073}) {
        SCOPED_TRACE(size);
        UpdateRig rig;
        rig.UseFtdi();
        // The checksum is preset to 1234 to show that a refused firmware resets it to -1.
        rig.services.UploadRecord.FirmwareChecksum = 1234;
        EXPECT_FALSE(rig.engine.UploadFirmware(rig.File("firmware.bin", size)));
        // The size is refused before the link is touched, so not even "FIN=0" is sent.
        EXPECT_TRUE(rig.ftdi.lines.isEmpty());
        EXPECT_TRUE(rig.messages.contains("ERROR: File not found or size does not match!"));
        EXPECT_EQ(rig.services.UploadRecord.FirmwareChecksum, -1);
        EXPECT_FALSE(rig.services.UploadRecord.FirmwareUploaded);
    }
}

// A file that ends with the sample marker, as kj65-make-samples writes them.
QString SampleFile(UpdateRig& rig, const QString& name, qint64 size)
{
    // The file is patterned bytes whose last kTrailerSize bytes are replaced by the sample
    // trailer. Writing through rig.Path lets later calls reuse the same name.
    QByteArray bytes = Pattern(size, 5);
    bytes.replace(size - sample_marker::kTrailerSize, sample_marker::kTrailerSize, sample_marker::Trailer("5.640"));
    QFile f(rig.Path(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// A module that does not name itself the virtual one gets no byte of a sample file, whatever it
// answers to the question, over either link and through every way into the engine.
TEST(UpdateEngine, SampleFilesNeverReachAModuleThatIsNotTheVirtualOne)
{
    struct Case {
        const char* name;
        const char* reply;  // nullptr: no answer at all
    };
    // Three kinds of answer to "SIM?" are tried: an error, some other text, and no reply at all.
    const Case answers[] = {{"ERR", "SIM? ERR syntax"}, {"other text", "OK"}, {"silent", nullptr}};
    for (bool overMidi : {false, true}) {
        for (const Case& c : answers) {
            SCOPED_TRACE(std::string(overMidi ? "MIDI, " : "serial, ") + c.name);
            UpdateRig rig;
            if (c.reply) {
                rig.ftdi.replies["SIM?"] = c.reply;
                rig.midi.replies["SIM?"] = c.reply;
            } else {
                rig.ftdi.silentLines << "SIM?";
                rig.midi.silentLines << "SIM?";
            }
            overMidi ? rig.UseMidi() : rig.UseFtdi();
            rig.services.UploadRecord.FirmwareChecksum = 77;
            EXPECT_FALSE(rig.engine.UploadFirmware(SampleFile(rig, "firmware.bin", 131072)));
            EXPECT_FALSE(rig.engine.UploadTaper(SampleFile(rig, "taper1.dat", 4096), 0));
            // The raw entry points are given the path of the sample taper file, so they must check
            // the trailer too.
            EXPECT_FALSE(rig.engine.UploadBlocks(rig.Path("taper1.dat"), 955, 4096));
            EXPECT_EQ(rig.engine.UploadMidi(rig.Path("taper1.dat"), 955, 4096), -1);
            EXPECT_EQ(rig.engine.UploadFtdi(rig.Path("taper1.dat"), 955), -1);

            // Only the question went out: no block, no chunk, not even "FIN=0" after the firmware.
            for (const QString& line : overMidi ? rig.midi.commands : rig.ftdi.lines)
                EXPECT_EQ(line, "SIM?");
            EXPECT_TRUE(rig.ftdi.blocks.isEmpty());
            EXPECT_TRUE(rig.midi.chunks.isEmpty());
            EXPECT_TRUE(rig.midi.writes.isEmpty());
            // A module that did not answer is not called a real one: the line says no reply came.
            const QString refused = c.reply ? QStringLiteral("ERROR: %1 is a sample file for the virtual module only, nothing sent.")
                                            : QStringLiteral("ERROR: No reply from the module (asked whether it is the virtual "
                                                             "module before sending the sample file %1), nothing sent.");
            EXPECT_TRUE(rig.messages.contains(refused.arg("firmware.bin"))) << rig.messages.join('\n').toStdString();
            // Error lines reach the log wrapped in "### … ###".
            EXPECT_TRUE(rig.Log().contains("### " + refused.arg("taper1.dat") + " ###"));
            EXPECT_FALSE(rig.messages.contains("Done."));
            EXPECT_FALSE(rig.services.UploadRecord.FirmwareUploaded);
            // The preset value 77 is reset to -1 even though nothing was sent.
            EXPECT_EQ(rig.services.UploadRecord.FirmwareChecksum, -1);
            EXPECT_FALSE(rig.services.IsBusy());
        }
    }
}

// The module is asked once per connection; a file without the marker asks nothing.
TEST(UpdateEngine, TheModuleIsAskedOncePerConnectionAndOnlyForSampleFiles)
{
    UpdateRig rig;
    rig.ftdi.replies["SIM?"] = "KJ65-SIM virtual KJ6.5 module";
    ASSERT_TRUE(rig.ConnectFtdi());
    const auto asked = [&] { return rig.ftdi.lines.count("SIM?"); };
    // taper2.dat has no trailer, so this upload goes through without "SIM?" being asked.
    EXPECT_TRUE(rig.engine.UploadTaper(rig.File("taper2.dat", 4096), 1));
    EXPECT_EQ(asked(), 0);
    EXPECT_TRUE(rig.engine.UploadTaper(SampleFile(rig, "taper1.dat", 4096), 0));
    EXPECT_TRUE(rig.engine.UploadTaper(SampleFile(rig, "taper3.dat", 4096), 2));
    // Two sample files on the same connection cause the question to be asked only once.
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(rig.ftdi.blocks.size(), 3);

    // Another connection may be another module: it answers like a real one now.
    rig.link.Disconnect();
    rig.ftdi.replies["SIM?"] = "ERR";
    ASSERT_TRUE(rig.ConnectFtdi());
    // This reuses the sample file written earlier. The module now answers "ERR", so the upload is
    // refused and no block is added.
    EXPECT_FALSE(rig.engine.UploadTaper(rig.Path("taper1.dat"), 0));
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(rig.ftdi.blocks.size(), 3);
}

TEST(UpdateEngine, FirmwareSetsTheRecordAndClearsFinalizedEvenWhenItFails)
{
    struct Case {
        bool blockWorks;
        bool uploaded;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.blockWorks);
        UpdateRig rig;
        rig.UseFtdi();
        rig.link.BoardInfo.IsFinalized = true;
        if (!c.blockWorks)
            rig.ftdi.blockAnswers = QList<Outcome>(4, Outcome::no_reply);
        EXPECT_EQ(rig.engine.UploadFirmware(rig.File("firmware.bin", 131072)), c.uploaded);
        const t_UploadRecord& r = rig.services.UploadRecord;
        EXPECT_EQ(r.FirmwareUploaded, c.uploaded);
        EXPECT_EQ(r.ActivationPending, c.uploaded);
        EXPECT_EQ(r.ReloadPending, c.uploaded);
        EXPECT_EQ(r.FirmwareChecksum, c.uploaded ? qint32(rig.engine.Buffer().Checksum()) : -1);
        EXPECT_EQ(r.LastChecksum, r.FirmwareChecksum);
        // "FIN=0" is sent and IsFinalized is cleared whether or not the blocks got through.
        EXPECT_EQ(rig.ftdi.CommandLines(), (QStringList{"FIN=0"}));
        EXPECT_FALSE(rig.link.BoardInfo.IsFinalized);
        EXPECT_EQ(rig.messages.contains("ERROR: Transfer failed!"), !c.uploaded);
        EXPECT_FALSE(rig.messages.contains("Done."));
        // 131072/4096 = 32 blocks on success. On failure only the four tries of the first block go
        // out.
        EXPECT_EQ(rig.ftdi.blocks.size(), c.uploaded ? 32 : 4);
    }
}

// One row of the shadow table. "sum" in queryReply stands for the checksum of the file under test.
struct ShadowCase {
    const char* name;
    bool fpga;
    const char* queryReply;  // "sum" for the right checksum
    bool copyAnswered;
    const char* copyReply;
    bool ok;
};

// With shadow memory, the image is written to the shadow area. The module is then asked for that
// area's checksum with "<p>?". Only when the reply equals the buffer checksum is "<p>=<sum>" sent
// to have it copied, and the copy counts only when the reply is "OK".
TEST(UpdateEngine, ShadowVerificationTable)
{
    const ShadowCase cases[] = {
        {"FPGA match", true, "sum", true, "OK", true},
        {"FPGA mismatch", true, "17", true, "OK", false},
        {"FPGA reply not a number", true, "busy", true, "OK", false},
        {"FPGA copy refused", true, "sum", true, "ERR copy", false},
        {"FPGA copy unanswered", true, "sum", false, "", false},
        {"scan match", false, "sum", true, "OK", true},
        {"scan query refused", false, "ERR 8521", true, "OK", false},
        {"scan copy refused", false, "sum", true, "ERR copy", false},
    };
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig;
        rig.UseMidi();
        rig.link.BoardInfo.HasShadowMem = true;
        const QString path = c.fpga ? rig.File("kj6_main.bin", 800000) : rig.File("scan.dat", 8192);
        // The expected checksum is computed independently by loading the same file into a separate
        // buffer.
        UploadBuffer probe;
        probe.Load(path);
        const QString sum = QString::number(probe.Checksum());
        const QString p = c.fpga ? "8520" : "8521";
        rig.midi.replies[p + "?"] = QString::fromLatin1(c.queryReply) == "sum" ? sum : QString::fromLatin1(c.queryReply);
        if (c.copyAnswered)
            rig.midi.replies[p + "=" + sum] = c.copyReply;
        else
            rig.midi.silentLines << p + "=" + sum;

        const bool ok = c.fpga ? rig.engine.UploadFpga(path, true) : rig.engine.UploadScanDriver(path, true);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(rig.midi.writes.first().block, c.fpga ? 256 : 688);  // the shadow area
        const QStringList log = rig.Log();
        const bool copiedLine = c.fpga ? log.contains("# FPGA image copied from shadow mem")
                                       : rig.messages.contains("Scan Driver copied from shadow mem");
        EXPECT_EQ(copiedLine, c.ok);
        EXPECT_EQ(rig.messages.contains(c.fpga ? "FPGA not updated!" : "Scan Driver not updated!"), !c.ok);
        // The copy command is sent only when the query returned the matching checksum.
        EXPECT_EQ(rig.midi.commands.contains(p + "=" + sum), QString::fromLatin1(c.queryReply) == "sum");
        // Only an FPGA success sets FpgaUploaded. A scan-driver success leaves it false.
        EXPECT_EQ(rig.services.UploadRecord.FpgaUploaded, c.fpga && c.ok);
        if (QString::fromLatin1(c.queryReply) == "busy") {
            EXPECT_TRUE(rig.messages.contains("ERROR: Shadow Flash Checksum FAILED, is: busy"));
        }
        EXPECT_FALSE(rig.services.IsBusy());
    }
}

TEST(UpdateEngine, ShadowWantedButMissingWritesInPlaceWithoutVerifying)
{
    UpdateRig rig;
    rig.UseFtdi();
    rig.link.BoardInfo.HasShadowMem = false;
    ASSERT_TRUE(rig.engine.UploadFpga(rig.File("kj6_main.bin", 800000), true));
    EXPECT_EQ(rig.ftdi.lines[1], "WFB=0");
    // Without shadow memory, the image goes straight to block 0 and no checksum query or copy
    // command is sent.
    EXPECT_TRUE(rig.ftdi.CommandLines().isEmpty());
}

TEST(UpdateEngine, AGroupStopsAtItsFirstFailingFile)
{
    UpdateRig rig;
    rig.UseMidi();
    rig.File("taper1.dat", 4096);
    rig.File("taper3.dat", 4096);
    rig.File("taper4.dat", 4096);
    // taper2.dat is never created, so the group fails on it after taper1 has been written to block
    // 955. taper3 is never tried.
    EXPECT_FALSE(rig.engine.UploadAllTaperings(rig.Path("anything.ini")));
    EXPECT_EQ(rig.midi.writes, (QList<Write>{{955, 4096}}));
    EXPECT_TRUE(rig.messages.contains("Sending Taper file \"taper1.dat\"..."));
    EXPECT_TRUE(rig.messages.contains("ERROR: File not found or size does not match!"));
    EXPECT_FALSE(rig.messages.contains("Sending Taper file \"taper3.dat\"..."));

    UpdateRig all;
    all.UseMidi();
    for (int k = 0; k <= 8; ++k)
        all.File(QStringLiteral("ccset%1.dat").arg(k), 3072);
    EXPECT_TRUE(all.engine.UploadStandardCcSets(all.Path("x")));
    ASSERT_EQ(all.midi.writes.size(), 9);
    EXPECT_EQ(all.midi.writes.last(), (Write{936, 3072}));
    // Nine CC sets of 3072 bytes, indices 0 to 8, end at block 928+8 = 936. Each set takes
    // 3072/32+1 = 97 chunks.
    EXPECT_EQ(all.midi.chunks.size(), 9 * 97);
}

TEST(UpdateEngine, ACancelStopsBetweenBlocksAndSaysWhatTheFlashHolds)
{
    for (bool midi : {false, true}) {
        SCOPED_TRACE(midi ? "MIDI" : "FTDI");
        UpdateRig rig;
        midi ? rig.UseMidi() : rig.UseFtdi();
        // A cancel is requested from the progress callback once two blocks (8192 bytes) are
        // reported. It takes effect before the third block is sent.
        rig.progress.onReport = [&rig](const t_transfer_progress& p) {
            if (p.bytesSent >= 2 * 4096)
                rig.services.RequestCancel();
        };
        rig.File("waveset3.bin", 16384);
        EXPECT_FALSE(rig.engine.UploadWaveset(rig.Path("waveset3.bin"), 3));
        const t_transfer_report& r = rig.engine.LastTransfer();
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(r.checksum, -1);
        EXPECT_EQ(r.blocksSent, 2);
        EXPECT_EQ(midi ? rig.midi.writes.size() : rig.ftdi.blocks.size(), 2);
        // waveset3 spans blocks 972..975, so two blocks sent leaves 972..973 new and 974..975 old.
        EXPECT_TRUE(rig.messages.contains("Upload cancelled. Flash blocks 972..973 hold the new file, blocks 974..975 do not."))
            << rig.messages.join('\n').toStdString();
        EXPECT_EQ(rig.services.UploadRecord.LastChecksum, -1);

        // The next operation is not stopped by the old request.
        rig.progress.onReport = nullptr;
        // A fresh operation clears the old cancel request, so the same upload now succeeds.
        EXPECT_TRUE(rig.engine.UploadWaveset(rig.Path("waveset3.bin"), 3));
    }
}

}  // namespace
}  // namespace kj65::test
