// The link's one temporary-array send (the preset mover's temporary preset, the CC set editor's
// image) against transports that answer as told: what goes out, how failures end, which lines
// the log gets.
#include "update_fakes_fixture.h"

#include <gtest/gtest.h>

namespace kj65::test {
namespace {

// One row of the table: which link is opened, how the fakes are told to answer, how many bytes
// SendTemporary is asked for, and what the rig must show afterwards.
struct TemporaryCase {
    const char* name;
    bool serial;
    std::function<void(UpdateRig&)> arrange;
    // Bytes passed to SendTemporary. The MIDI rows send it in 32-byte chunks, so 512 gives 16
    // chunk frames and 500 is refused before anything goes out; 4128 is refused on the serial link
    // as longer than the array.
    int length;
    Outcome outcome;
    int sends;             // chunk frames (MIDI) or announcements (serial)
    int pings;             // status requests (MIDI)
    QStringList logged;    // lines the log must hold
    bool stuckLine;        // "# ERROR: SysEx Retry failed!"
};

TEST(TemporarySend, OneHandshakeForBothLinks)
{
    // Counts follow from 32-byte chunks: 512 bytes is 16 frames, and one refusal of chunk #3 makes
    // 17. A MIDI chunk that is never taken stops after 4 frames and 4 status requests, and the
    // outcome then depends on whether those requests were answered.
    const TemporaryCase cases[] = {
        {"MIDI: every chunk taken", false, [](UpdateRig&) {}, 512, Outcome::ok, 16, 0, {}, false},
        {"MIDI: a refused chunk is sent again", false,
         [](UpdateRig& r) { r.midi.chunkAnswer = [](int n) { return n == 3 ? Outcome::module_error : Outcome::ok; }; },
         512, Outcome::ok, 17, 0, {"### WARNING: Chunk #3 refused: test"}, false},
        // Silent to status requests too: stuck at the first chunk's first send, not after three.
        {"MIDI: stuck", false,
         [](UpdateRig& r) {
             // Both chunks and status requests go unanswered, which is the only row that expects
             // the stuck line.
             r.midi.chunkAnswer = [](int) { return Outcome::no_reply; };
             r.midi.pingAnswer = Outcome::no_reply;
         },
         512, Outcome::no_reply, 1, 4, {"# ERROR: Block transfer failed!"}, true},
        {"MIDI: alive to status requests, the chunk never taken", false,
         [](UpdateRig& r) { r.midi.chunkAnswer = [](int) { return Outcome::no_reply; }; }, 3072,
         Outcome::module_error, 4, 4, {"# ERROR: Block transfer failed!"}, false},
        {"serial: acknowledged at once", true, [](UpdateRig&) {}, 3072, Outcome::ok, 1, 0, {}, false},
        {"serial: acknowledged on the third announcement", true, [](UpdateRig& r) { r.ftdi.unackedAnnouncements = 2; },
         512, Outcome::ok, 3, 0, {"# INFO: Send Block Retry #1", "# INFO: Send Block Retry #2"}, false},
        {"serial: never acknowledged", true, [](UpdateRig& r) { r.ftdi.unackedAnnouncements = 100; }, 512,
         Outcome::no_reply, 4, 0, {"# INFO: Send Block Retry #3", "# ERROR: Block transfer failed!"}, false},
        {"serial: the module refuses the block", true,
         [](UpdateRig& r) { r.ftdi.blockAnswers = QList<Outcome>(4, Outcome::module_error); }, 512, Outcome::module_error, 4, 0,
         {"# ERROR: Block transfer failed!"}, false},
        {"no whole number of chunks", false, [](UpdateRig&) {}, 500, Outcome::refused, 0, 0,
         {"# ERROR: Block transfer failed!"}, false},
        {"longer than the array", true, [](UpdateRig&) {}, 4128, Outcome::refused, 0, 0,
         {"# ERROR: Block transfer failed!"}, false},
    };
    // Each case builds its own rig, so the fakes' counters and the log start empty every time.
    for (const TemporaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateRig rig;
        if (c.serial)
            rig.UseFtdi();
        else
            rig.UseMidi();
        c.arrange(rig);
        // The data area holds 4096 bytes of pattern from offset 0, which covers every length in
        // the table except the one meant to be too long.
        const QByteArray data = Pattern(4096, 3);
        rig.ctx.data.Write(0, data);

        const LinkResult r = rig.link.SendTemporary(c.length);
        EXPECT_EQ(r.outcome, c.outcome) << r.Describe().toStdString();
        const QStringList& log = rig.Log();
        for (const QString& line : c.logged)
            EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.join('\n').toStdString();
        // The stuck line must appear exactly when the row says so, not merely be absent on
        // success.
        EXPECT_EQ(log.contains("# ERROR: SysEx Retry failed!"), c.stuckLine);
        // Every failed outcome, refusals included, logs the block-transfer error, and a success
        // never does.
        EXPECT_EQ(log.contains("# ERROR: Block transfer failed!"), !r.Ok());
        if (c.serial) {
            // Serial announcements are counted by exact line text, so a retry must repeat the same
            // "8600=<length>" line.
            EXPECT_EQ(rig.ftdi.lines.count(QStringLiteral("8600=%1").arg(c.length)), c.sends);
            if (r.Ok()) {
                // The last block the serial fake received is the whole payload, the first length
                // bytes of the pattern.
                EXPECT_EQ(rig.ftdi.blocks.last(), data.left(c.length));
            }
        } else {
            EXPECT_EQ(rig.midi.chunks.size(), c.sends);
            EXPECT_EQ(rig.midi.pings, c.pings);
            // The writes list must stay empty whatever the outcome, including the retried and
            // stuck cases.
            EXPECT_TRUE(rig.midi.writes.isEmpty());  // the temporary array is never written to flash
            if (r.Ok()) {
                // The last chunk carries index length/32 - 1 and the final 32 bytes; for 512 that
                // is index 15 with bytes 480 to 511.
                EXPECT_EQ(rig.midi.chunks.last().index, c.length / 32 - 1);
                EXPECT_EQ(rig.midi.chunks.last().bytes, data.mid(c.length - 32, 32));
            }
        }
    }
}

TEST(TemporarySend, WithoutALinkNothingIsSent)
{
    UpdateRig rig;
    rig.UseNone();
    // With no link chosen the call ends as link_closed, and the checks below show neither fake
    // received anything.
    EXPECT_EQ(rig.link.SendTemporary(512).outcome, Outcome::link_closed);
    EXPECT_TRUE(rig.ftdi.lines.isEmpty());
    EXPECT_TRUE(rig.midi.chunks.isEmpty());
    EXPECT_TRUE(rig.Log().contains("# ERROR: Block transfer failed!"));
}

}  // namespace
}  // namespace kj65::test
