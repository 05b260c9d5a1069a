// Serial waits run the event loop: a timer of the user-interface thread keeps firing while a
// transfer waits for the module, and the poll of unasked values never takes an exchange's bytes.
// (The same over the operating system's serial port: pty_link_test.)
#include "serial_link_fixture.h"
#include "test_waits.h"

namespace kj65::test {
namespace {

// The in-process module on a wire model at the cable's speed, so every read really waits.
class PacedSerialLinkTest : public ::testing::Test {
protected:
    PacedSerialLinkTest() { link.Connect(true); }
    t_assembly_parts Paced()
    {
        t_assembly_parts parts;
        parts.moduleSerialSource = [this](SerialModule& serial) -> SerialDeviceSource& {
            paced = std::make_unique<ModuleSerialSource>(serial, WireSettings{57600, 1});
            return *paced;
        };
        return parts;
    }

    std::unique_ptr<ModuleSerialSource> paced;
    ModuleStack stack{t_rig_link::serial, Paced()};
    LinkContext& ctx = stack.ctx;
    VirtualModule& module = stack.module;
    SerialModule& serial = stack.serial;
    Link& link = stack.link;
};

// Each call waits for the module while the event loop runs; the link listens for unasked input
// all the while, and its poll must not take the bytes the call waits for (the call would fail).
TEST_F(PacedSerialLinkTest, TimersFireWhileAReadWaitsAndTheReadKeepsItsBytes)
{
    ASSERT_TRUE(link.IsConnected());
    // Each call waits longer than the timer's interval (a burst of short exchanges together).
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool succeeds;
    };
    const auto times = [](int n, const std::function<bool()>& call) {
        return [n, call] {
            bool all = true;
            for (int i = 0; i < n; ++i)
                all = call() && all;
            return all;
        };
    };
    const Case cases[] = {
        {"an EEPROM read (4096 bytes, 0.7 s on the cable)",
         [&] { return link.Read(t_block_request::eeprom).Ok() && ctx.data.Read(0, VirtualModule::kEepromSize) == module.Eeprom(); }, true},
        {"50 queries", times(50, [&] { return link.Query(1080, 500).reply == QString::number(module.Value(1080)); }),
         true},
        {"10 value groups sent", times(10, [&] { return bool(link.SendValues(1010, 32)); }), true},
        {"a query the module does not answer",
         [&] {
             serial.SetFault(ModuleFault::silence);
             return bool(link.Query(1080, 300));
         },
         false},
    };
    for (const Case& c : cases) {
        bool result = !c.succeeds;
        EXPECT_GT(TimerTicksDuring([&] { result = c.call(); }), 0) << c.what;
        EXPECT_EQ(result, c.succeeds) << c.what;
    }
}

}  // namespace
}  // namespace kj65::test
