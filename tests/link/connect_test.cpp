// Connect, Disconnect and VerifyLink against scripted transports.

#include "fake_transports_fixture.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

using test::HealthyModule;
using test::LinkFixture;

// Answers the port dialog with a fixed choice and records the error boxes.
struct PortAnswers : LinkPrompter {
    bool accept = false;
    bool useFtdi = false;
    PortChoice seen;
    QStringList errors;
    // Records the choice as offered, changes only useFtdi, and returns accept as the dialog's
    // result; the check marks pass through untouched.
    bool ChoosePorts(PortChoice& choice) override
    {
        seen = choice;
        choice.useFtdi = useFtdi;
        return accept;
    }
    void ShowError(const QString& text) override { errors << text; }
};

// The prompter declines by default, so Connect ends as after a failure, with a blank line and the
// closing message, yet no error box is shown.
TEST(Connect, CancelledDialogEndsClosedDueToErrors)
{
    LinkFixture f;
    PortAnswers prompter;
    f.link.SetPrompter(&prompter);
    f.link.Connect(false);
    EXPECT_FALSE(f.link.IsConnected());
    EXPECT_EQ(f.link.Kind(), LinkKind::None);
    EXPECT_EQ(f.log.mid(f.log.size() - 2), (QStringList{"", "# Connection closed due to errors."}));
    EXPECT_TRUE(prompter.errors.isEmpty());
}

// Of two module inputs the later one, "KJ6.5 B", is checked, and with two FTDI devices no cable
// row is selected; the dialog is declined, so only what it was offered is checked.
TEST(Connect, PreselectsTheLastModulePortAndDeselectsTheCable)
{
    LinkFixture f;
    f.midi.inputs = {"KJ6.5 A", "Synth", "KJ6.5 B", "Other"};
    f.ftdi.devices.append({"KJ000002", "second", {}});
    PortAnswers prompter;
    f.link.SetPrompter(&prompter);
    f.link.Connect(false);
    EXPECT_EQ(prompter.seen.inputChecked, (QList<bool>{false, false, true, false}));
    EXPECT_EQ(prompter.seen.outputChecked, (QList<bool>{false, true}));
    EXPECT_EQ(prompter.seen.ftdiSelectedRow, -1);
    EXPECT_EQ(prompter.seen.ftdiDevices.size(), 2);
}

TEST(Connect, OverMidiOpensTheCheckedPortsAndVerifies)
{
    bool signalled = false;  // before the fixture, whose teardown may close the link
    LinkFixture f;
    f.midi.replies = HealthyModule();
    QObject::connect(&f.link, &Link::connectedChanged, [&](bool c) { signalled = c; });
    // Connect(true) runs without a prompter here and uses the stored choice; the first frame sent
    // is the 9995=1 command.
    f.link.Connect(true);
    EXPECT_TRUE(f.link.IsConnected());
    EXPECT_TRUE(signalled);
    EXPECT_EQ(f.link.Kind(), LinkKind::MidiSysEx);
    EXPECT_EQ(f.midi.openedInput, 1);
    EXPECT_EQ(f.midi.frames.first(), QStringLiteral("cmd 9995=1"));
    EXPECT_TRUE(f.log.contains(QStringLiteral("# MIDI connection opened")));

    f.link.Disconnect();
    EXPECT_FALSE(f.link.IsConnected());
    EXPECT_EQ(f.log.last(), QStringLiteral("# MIDI connection closed."));
}

// With no module input nothing is checked, so accepting the dialog is an invalid selection: it is
// logged with "### " and shown in a box without that prefix.
TEST(Connect, InvalidMidiSelectionIsReported)
{
    LinkFixture f;
    f.midi.inputs = {"Synth"};  // nothing to pre-select
    PortAnswers prompter;
    prompter.accept = true;
    f.link.SetPrompter(&prompter);
    f.link.Connect(false);
    EXPECT_TRUE(f.log.contains(QStringLiteral("### ERROR: MIDI port selection invalid!")));
    EXPECT_EQ(prompter.errors, QStringList{"ERROR: MIDI port selection invalid!"});
    EXPECT_FALSE(f.link.IsConnected());
    EXPECT_EQ(f.link.Choice().LastCheckedOutput(), -1);  // every check mark removed
}

// useFtdi is set both in the prompter's answer and in the stored choice before connecting.
TEST(Connect, OverFtdi)
{
    LinkFixture f;
    f.ftdi.replies = HealthyModule();
    PortAnswers prompter;
    prompter.accept = true;
    prompter.useFtdi = true;
    f.link.SetPrompter(&prompter);
    f.link.Choice().useFtdi = true;

    f.midi.inputs.clear();  // no module port, so row 0 stays selected
    f.link.Connect(false);
    EXPECT_EQ(f.link.Kind(), LinkKind::FtdiSerial);
    EXPECT_TRUE(f.link.IsConnected());

    // A second connect closes the open device first, then opens it again.
    f.link.Connect(false);
    EXPECT_TRUE(f.link.IsConnected());

    f.link.Disconnect();
    EXPECT_EQ(f.log.last(), QStringLiteral("# FTDI device connection closed."));
}

// An empty device list fails before any exchange; a failed sync logs both errors and leaves the
// device closed.
TEST(Connect, FtdiFailures)
{
    {
        LinkFixture f;
        f.ftdi.devices.clear();
        f.link.Choice().useFtdi = true;
        f.link.Connect(true);
        EXPECT_TRUE(f.log.contains(QStringLiteral("### ERROR: No FTDI device found!")));
        EXPECT_FALSE(f.link.IsConnected());
    }
    {
        LinkFixture f;
        f.ftdi.syncWorks = false;
        f.midi.inputs.clear();
        f.link.Choice().useFtdi = true;
        f.link.Connect(true);
        EXPECT_TRUE(f.log.contains(QStringLiteral("### ERROR: Sync failed")));
        EXPECT_TRUE(f.log.contains(QStringLiteral("### ERROR: No response from KJ6.5!")));
        EXPECT_FALSE(f.ftdi.open);
    }
}

// The reply to 254? stays wrong for three retries after the first try, four sends in all, yet
// VerifyLink succeeds; the 1511? reply of 12 then sets the magic flag with no warning logged over
// FTDI.
TEST(VerifyLink, FtdiRetriesThenChecksTheEepromMagic)
{
    LinkFixture f;
    f.OpenFtdi();
    f.ftdi.replies = {{"254?", "no module here"}, {"1511?", "12"}};
    EXPECT_TRUE(f.link.VerifyLink(3));  // the prompt came, so the cable works
    EXPECT_EQ(f.log, (QStringList{"# Communication verify, retry #1", "# Communication verify, retry #2",
                                  "# Communication verify, retry #3"}));
    EXPECT_TRUE(f.ctx.state.EepromMagicInvalid);
    EXPECT_EQ(f.ftdi.lines.count(QStringLiteral("254?")), 4);
}

// Over MIDI a 1511? reply of 0 sets the same flag and also logs a warning, which the FTDI path
// does not.
TEST(VerifyLink, MidiWarnsAboutTheEepromMagic)
{
    LinkFixture f;
    f.OpenMidi();
    f.midi.replies = {{"254?", "5.625 KJ6"}, {"1511?", "0"}};
    EXPECT_TRUE(f.link.VerifyLink(3));
    EXPECT_TRUE(f.log.contains(QStringLiteral("# WARNING: EEPROM magic flag invalid.")));
    EXPECT_TRUE(f.ctx.state.EepromMagicInvalid);
}

}  // namespace
}  // namespace kj65
