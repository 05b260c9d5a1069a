// The in-process serial device: what the host's pipe sees of the module's faults over time.
#include "link/ftdi_wire.h"
#include "sim/module_pipe.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace kj65 {
namespace {

const QByteArray kBlockMark("\x55\xAA\x02", 3);

class ModulePipeTest : public ::testing::Test {
protected:
    // Reads until want bytes came (or a generous deadline passed), as a host would.
    static QByteArray ReadBytes(SerialPipe& pipe, int want)
    {
        QByteArray in;
        QDeadlineTimer deadline(5000);
        while (in.size() < want && !deadline.hasExpired()) {
            pipe.WaitForInput(int(qMax<qint64>(1, deadline.remainingTime())));
            in += pipe.ReadAvailable();
        }
        return in;
    }

    VirtualModule module;
    SerialModule serial{module};
    ModulePipe pipe{serial, {}};
};

TEST_F(ModulePipeTest, ChattyKeepsSendingBetweenCorrectAnswers)
{
    serial.SetFault(ModuleFault::chatty);
    ASSERT_TRUE(pipe.Open());
    // Nothing was asked, yet bytes keep coming: a wait wakes for each one.
    EXPECT_EQ(ReadBytes(pipe, 3).left(3), "xxx");
    EXPECT_TRUE(pipe.WaitForInput(5000));
    EXPECT_TRUE(pipe.ReadAvailable().startsWith('x'));

    pipe.Write("1081?\r");
    QByteArray reply = pipe.ReadAvailable();
    while (!reply.contains('>'))
        reply += ReadBytes(pipe, 1);
    reply.replace('x', "");
    EXPECT_EQ(reply, "50\r\n>");

    serial.SetFault(ModuleFault::none);
    pipe.ReadAvailable();
    EXPECT_FALSE(pipe.WaitForInput(30));  // quiet again
}

TEST_F(ModulePipeTest, UnplugFailsThePipeUntilTheModuleIsPluggedInAgain)
{
    serial.SetFault(ModuleFault::unplug);
    ModulePipe second(serial, {});
    ASSERT_TRUE(pipe.Open());
    ASSERT_TRUE(second.Open());
    pipe.Write("254?\r");
    EXPECT_EQ(pipe.ReadAvailable(), "5.625 KJ6.5 firmware\r\n>");
    EXPECT_FALSE(pipe.Failed());

    pipe.Write("8702=5\r");
    EXPECT_EQ(pipe.ReadAvailable(), kBlockMark + module.BlockBytes(ModuleBlock::flash_block, 5).left(1));
    pipe.Write(QByteArray(2, wire::kAck));
    EXPECT_EQ(pipe.ReadAvailable().size(), 255);  // half the block, then nothing
    EXPECT_TRUE(pipe.Failed());
    EXPECT_TRUE(second.Failed());
    pipe.Write("254?\r");
    EXPECT_EQ(pipe.ReadAvailable(), "");
    pipe.Close();
    EXPECT_FALSE(pipe.Open());

    serial.Replug();
    serial.SetFault(ModuleFault::none);
    EXPECT_TRUE(second.Failed());  // a handle from before the unplug stays dead
    second.Write("254?\r");
    EXPECT_EQ(second.ReadAvailable(), "");
    ASSERT_TRUE(pipe.Open());
    EXPECT_FALSE(pipe.Failed());
    pipe.Write("\r254?\r");
    EXPECT_EQ(pipe.ReadAvailable(), ">5.625 KJ6.5 firmware\r\n>");
}

TEST_F(ModulePipeTest, LateBlockArrivesAfterTheDelayAndLaterAnswersQueueBehindIt)
{
    serial.SetFault(ModuleFault::late);
    serial.SetLateMs(300);
    ASSERT_TRUE(pipe.Open());
    const QByteArray page = module.EditPage();

    pipe.Write("8703=0\r");
    EXPECT_EQ(pipe.ReadAvailable(), "");
    pipe.Write("\r");  // the host gave up and syncs: its prompt comes after the late bytes
    EXPECT_EQ(pipe.ReadAvailable(), "");
    EXPECT_FALSE(pipe.WaitForInput(50));
    EXPECT_EQ(ReadBytes(pipe, 5), kBlockMark + page.left(1) + '>');

    pipe.Write("8703=0\r");  // the next block read is on time
    EXPECT_EQ(pipe.ReadAvailable(), kBlockMark + page.left(1));
}

}  // namespace
}  // namespace kj65
