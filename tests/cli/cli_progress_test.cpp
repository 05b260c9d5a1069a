/*
 * Tests ProgressLine writing into a QTextStream over a QString. Off a terminal it prints one line
 * per tenth of the transfer and no carriage returns. On a terminal it redraws one line with "\r"
 * and an erase-to-end escape, and ends with a single newline. The last test adds the whole-update
 * time left and the restart countdown.
 */
#include "cli/cli_update_run.h"

#include <gtest/gtest.h>

namespace kj65::cli {
namespace {

// Reports of a 40-block transfer, one after every block.
QString Draw(bool terminal)
{
    QString text;
    QTextStream err(&text);
    ProgressLine line(err, terminal);
    line.SetMaximum(40);
    // 40 blocks of 4096 bytes make 163840 bytes in all.
    constexpr qint64 kTotal = 40 * 4096;
    for (int block = 1; block <= 40; ++block) {
        const qint64 sent = block * 4096;
        // Percent is integer division: block 1 gives 4096*100/163840 = 2. At 8192 bytes/s it shows
        // "8.2 kB/s", and (163840-4096)/8192 = 19.5 s shows as "0:20 left".
        line.Report({sent, kTotal, int(sent * 100 / kTotal), 8192.0, {}, 0});
    }
    // Position 0 after the last report, as at the end of a transfer.
    line.SetPosition(0);
    err.flush();
    return text;
}

TEST(CliProgress, OneLinePerTenthWhenNotATerminal)
{
    const QStringList lines = Draw(false).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Eleven lines: the first report at 2%, then one at each tenth from 10% to 100%.
    ASSERT_EQ(lines.size(), 11) << Draw(false).toStdString();  // 2%, 10%, 20% ... 100%
    EXPECT_EQ(lines.first(), QStringLiteral("  2% 4096/163840 bytes, 8.2 kB/s, 0:20 left"));
    EXPECT_EQ(lines.last(), QStringLiteral("100% 163840/163840 bytes, 8.2 kB/s, 0:00 left"));
    EXPECT_FALSE(Draw(false).contains(QLatin1Char('\r')));
}

TEST(CliProgress, RedrawnInPlaceOnATerminal)
{
    const QString text = Draw(true);
    // One "\r" per report, 40 in all.
    EXPECT_EQ(text.count(QLatin1Char('\r')), 40);
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1);  // only after the last, when the transfer ends
    EXPECT_TRUE(text.endsWith(QStringLiteral("100% 163840/163840 bytes, 8.2 kB/s, 0:00 left\x1b[K\n")))
        << text.toStdString();
}

TEST(CliProgress, TheWholeUpdateAndTheRestartWait)
{
    QString text;
    QTextStream err(&text);
    ProgressLine line(err, false);
    // 4096 of 16384 bytes is 25%; 12288 bytes left at 4096 bytes/s is 3 s ("0:03"), and
    // updateSecondsLeft 125 prints as "2:05".
    t_transfer_progress p{4096, 16384, 25, 4096.0, {}, 0};
    p.updateBytesLeft = 12288 + 65536;
    p.updateSecondsLeft = 125;
    line.Report(p);
    // Off a terminal: the first second of the wait, then every tenth.
    for (int left = 21; left >= 0; --left)
        line.CountDown(QStringLiteral("Reset/Boot..."), left);
    err.flush();
    // Of the countdown from 21 down to 0, only 21, 20 and 10 are printed.
    EXPECT_EQ(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{" 25% 4096/16384 bytes, 4.1 kB/s, 0:03 left; whole update 2:05 left",
                           "Reset/Boot... 21 s left", "Reset/Boot... 20 s left", "Reset/Boot... 10 s left"}));
}

}  // namespace
}  // namespace kj65::cli
