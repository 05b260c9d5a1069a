// The fault table: every fault a module, a cable or a user's text can bring, on both links, with
// the outcome the caller gets and the line the user sees in the log. docs/fault-table.md is this
// table in words. Nothing may hang, crash or count as success.

#include "link/inprocess_midi_backend.h"
#include "module_stack.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace kj65::test {
namespace {

constexpr int kCommandMs = 500;

// A link over one of the two transports to a fresh in-process module.
struct Bench : ModuleStack {
    explicit Bench(LinkKind kind)
        : ModuleStack(kind == LinkKind::MidiSysEx ? t_rig_link::midi : t_rig_link::serial), kind(kind)
    {
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { lines += l; });
        // A USB-MIDI module that is unplugged takes its ports with it.
        pair.SysEx().SetOnUnplug([this] { MidiPorts().SetPresent(false); });
    }

    InProcessMidiBackend& MidiPorts() { return static_cast<InProcessMidiBackend&>(pair.Backend()); }
    bool Connect()
    {
        link.Connect(true);
        return link.IsConnected();
    }
    // The module is back: plugged in again, no fault left.
    void Restore()
    {
        SetFault(ModuleFault::none);
        serial.Replug();
        pair.SysEx().Replug();
        MidiPorts().SetPresent(true);
    }
    QStringList Log()
    {
        QCoreApplication::processEvents();  // lines logged on the MIDI threads arrive queued
        return lines;
    }
    QByteArray FlashBlock(int block) const
    {
        return module.Flash().mid(qsizetype(block) * VirtualModule::kFlashBlockSize, VirtualModule::kFlashReadSize);
    }
    QByteArray Data(int size) { return ctx.data.Read(0, size); }
    bool EepromIntact() { return Data(VirtualModule::kEepromSize) == module.Eeprom(); }

    LinkKind kind;
    QStringList lines;
};

// One cell: the outcome of the faulty exchange and what the user sees: a line of the log, or
// the outcome's own words where the log stays quiet (kj65 prints those).
struct Cell {
    Outcome outcome;
    QString message;
    // ok also passes, when what was read is exactly what the module holds (a fault that may
    // miss the exchange, like chatter between two reads).
    bool orIntact = false;
};

struct Row {
    const char* name;
    ModuleFault fault;
    bool beforeConnect;  // the fault is there when the link connects
    std::function<LinkResult(Bench&)> act;
    Cell serial;
    Cell midi;
    // What must hold afterwards (the link recovers, the data is right); true when it does.
    std::function<bool(Bench&)> after = {};
};

LinkResult ReadEeprom(Bench& b) { return b.link.Read(t_block_request::eeprom); }
LinkResult QueryAfterConnect(Bench& b)
{
    if (!b.link.IsConnected())
        return b.link.Query(param::FirmwareVersion, kCommandMs);
    return b.link.Command(QStringLiteral("1600?"), kCommandMs);
}
// The link was dropped for good: a connect with the module back works again.
bool ConnectsAgain(Bench& b)
{
    b.Restore();
    return b.Connect() && ReadEeprom(b).Ok() && b.EepromIntact();
}
// The link stays up and the next exchange works.
bool NextExchangeWorks(Bench& b)
{
    b.Restore();
    const LinkResult r = b.link.Command(QStringLiteral("1600?"), kCommandMs);
    return b.link.IsConnected() && r.Ok() && r.reply == QString::number(b.module.Value(1600));
}

const QString kTermination = QStringLiteral("### ERROR: Termination Timeout!");
const QString kSysExTimeout = QStringLiteral("### WARNING: SysEx Response Timeout!");
const QString kChecksum = QStringLiteral("### ERROR: Checksum failed!");
const QString kBlockFailed = QStringLiteral("### ERROR: Block Receive failed!");
const QString kClosed = QStringLiteral("# Connection closed due to errors.");

const Row kRows[] = {
    {"silent module", ModuleFault::silence, true, QueryAfterConnect,
     {Outcome::link_closed, QStringLiteral("### ERROR: Sync failed")},
     {Outcome::link_closed, kClosed}, ConnectsAgain},
    {"module silent after connect", ModuleFault::silent_after_connect, true, QueryAfterConnect,
     {Outcome::no_reply, kTermination},
     {Outcome::no_reply, kSysExTimeout}, NextExchangeWorks},
    {"ERR reply", ModuleFault::err, false, [](Bench& b) { return b.link.Command(QStringLiteral("1600=5"), kCommandMs); },
     {Outcome::module_error, QStringLiteral("module error: 1600=5 ERR injected")},
     {Outcome::module_error, QStringLiteral("module error: 1600=5 ERR injected")}, NextExchangeWorks},
    {"NAK", ModuleFault::nak, false, [](Bench& b) { return b.link.Set(1010, 5, kCommandMs); },
     {Outcome::module_error, QStringLiteral("### ERROR: NAK received!")},
     {Outcome::module_error, QStringLiteral("# Status (SysEx): <1> [ CmdErr ]")}, NextExchangeWorks},
    {"wrong block sum", ModuleFault::bad_sum, false, ReadEeprom,
     {Outcome::module_error, kChecksum},
     {Outcome::module_error, QStringLiteral("### ERROR: SysEx data frame damaged: a byte above 7F at offset 10")},
     NextExchangeWorks},
    {"dropped bytes", ModuleFault::drop, false, ReadEeprom,
     {Outcome::no_reply, kChecksum},
     {Outcome::module_error, kBlockFailed}, NextExchangeWorks},
    {"garbage bytes", ModuleFault::garbage, false, ReadEeprom,
     {Outcome::module_error, kChecksum},
     {Outcome::module_error, QStringLiteral("### ERROR: SysEx data frame damaged:")}, NextExchangeWorks},
    // The line protocol cannot tell chatter from an answer: the block sum catches chatter that
    // falls into a block. Over MIDI the chatter is value events, which answer nothing.
    {"chatty device", ModuleFault::chatty, true, ReadEeprom,
     {Outcome::module_error, QStringLiteral("### WARNING: The serial device keeps sending"), true},
     {Outcome::ok, {}, true}, NextExchangeWorks},
    {"stall in the middle of a block", ModuleFault::stall, false, ReadEeprom,
     {Outcome::no_reply, kChecksum},
     {Outcome::no_reply, kSysExTimeout}, NextExchangeWorks},
    {"unplug in the middle of an exchange", ModuleFault::unplug, false, ReadEeprom,
     {Outcome::link_closed, QStringLiteral("### ERROR: Serial device lost: KJ6SIM01")},
     {Outcome::link_closed, QStringLiteral("### ERROR: MIDI port disappeared: KJ6.5 Virtual Module MIDI Out")},
     ConnectsAgain},
    {"late data frame", ModuleFault::late, false,
     [](Bench& b) { return b.link.Read(t_block_request::flash_block, 801); },
     {Outcome::no_reply, kBlockFailed},
     {Outcome::no_reply, kSysExTimeout},
     [](Bench& b) {
         // The late block 801 must not pass for the answer to the next read.
         return b.link.Read(t_block_request::flash_block, 802).Ok() &&
                b.Data(VirtualModule::kFlashReadSize) == b.FlashBlock(802);
     }},
    {"refused text", ModuleFault::none, false,
     [](Bench& b) { return b.link.Command(QStringLiteral("9800=a\rb"), kCommandMs); },
     {Outcome::refused, QStringLiteral("### ERROR: Command not sent, it holds characters a command line cannot carry: 9800=a?b")},
     {Outcome::refused, QStringLiteral("### ERROR: Command not sent, it holds characters a command line cannot carry: 9800=a?b")},
     [](Bench& b) { return b.module.PresetName(0) != "a\rb" && NextExchangeWorks(b); }},
    // A module that restarts is silent while it boots: the exchange in between fails, the next one
    // after the boot works without a new connect.
    {"module reboot", ModuleFault::silence, false, [](Bench& b) { return b.link.Query(1600, kCommandMs); },
     {Outcome::no_reply, kTermination},
     {Outcome::no_reply, QStringLiteral("no reply")}, NextExchangeWorks},
};

std::string Shown(const QStringList& log) { return log.join(QLatin1Char('\n')).toStdString(); }

class FaultTable : public ::testing::TestWithParam<LinkKind> {};

TEST_P(FaultTable, EveryFaultEndsInItsOutcomeAndMessage)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        Bench b(GetParam());
        if (row.beforeConnect)
            b.SetFault(row.fault);
        const bool connected = b.Connect();
        if (!row.beforeConnect) {
            ASSERT_TRUE(connected) << Shown(b.Log());
            b.SetFault(row.fault);
        }
        const Cell& cell = GetParam() == LinkKind::FtdiSerial ? row.serial : row.midi;
        const LinkResult r = row.act(b);
        if (cell.orIntact && r.Ok()) {
            EXPECT_TRUE(b.EepromIntact());
        } else {
            EXPECT_EQ(OutcomeText(r.outcome), OutcomeText(cell.outcome)) << r.Describe().toStdString() << "\n" << Shown(b.Log());
        }
        const QStringList log = b.Log() << r.Describe();
        const bool shown = std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(cell.message); });
        EXPECT_TRUE(shown) << cell.message.toStdString() << "\n" << Shown(log);
        if (row.after) {
            EXPECT_TRUE(row.after(b)) << Shown(b.Log());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, FaultTable, ::testing::Values(LinkKind::FtdiSerial, LinkKind::MidiSysEx),
                         [](const ::testing::TestParamInfo<LinkKind>& info) {
                             return info.param == LinkKind::FtdiSerial ? std::string("Serial") : std::string("Midi");
                         });

}  // namespace
}  // namespace kj65::test
