/*
 * Tests ParseCommandLine by giving it argument lists behind a program name and checking the
 * ParsedCommandLine it returns: the command, its positional arguments, the options struct and the
 * error text. The cases cover options placed anywhere, options that belong to one command only,
 * negative numbers and "--" as plain arguments, and usage errors that leave a non-empty error.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace kj65::cli {
namespace {

// Prepends "kj65" as the program name, so each test list holds only what a user types after it.
ParsedCommandLine Parse(const QStringList& args) { return ParseCommandLine(QStringList{"kj65"} + args); }

TEST(CliOptions, OptionsMayStandAnywhere)
{
    // Options before the command, between its arguments and after them all end up in options, so
    // only "800" is left as an argument.
    const ParsedCommandLine p = Parse({"--serial", "/dev/pts/4", "read-block", "800", "-o", "b.bin", "--debug"});
    EXPECT_TRUE(p.error.isEmpty());
    EXPECT_EQ(p.command, QStringLiteral("read-block"));
    EXPECT_EQ(p.arguments, QStringList{"800"});
    EXPECT_EQ(p.options.serialDevice, QStringLiteral("/dev/pts/4"));
    EXPECT_EQ(p.options.outputFile, QStringLiteral("b.bin"));
    EXPECT_TRUE(p.options.debug);

    // "--midi=KJ6" is the joined form of an option value; "--virtual-module" is a flag, so the "3"
    // after it stays an argument and is not taken as its value.
    const ParsedCommandLine q = Parse({"get", "--midi=KJ6", "254", "--log", "x.log", "--virtual-module", "3"});
    EXPECT_EQ(q.arguments, (QStringList{"254", "3"}));
    EXPECT_EQ(q.options.midiName, QStringLiteral("KJ6"));
    EXPECT_EQ(q.options.logFile, QStringLiteral("x.log"));
    EXPECT_TRUE(q.options.virtualModule);
}

TEST(CliOptions, CommandOptionsGoWithTheirCommand)
{
    // "--no" sets answer to Answer::no, and the global --serial is still accepted after the
    // command's own options.
    const ParsedCommandLine p = Parse({"run-script", "s.ini", "--no", "--serial", "x", "--updates", "u", "--shadow"});
    EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_EQ(p.arguments, QStringList{"s.ini"});
    EXPECT_EQ(p.options.answer, Answer::no);
    EXPECT_EQ(p.options.updatesFolder, QStringLiteral("u"));
    EXPECT_EQ(p.options.shadow, ShadowChoice::on);
    EXPECT_EQ(p.options.serialDevice, QStringLiteral("x"));

    // --answer takes one KEY=VALUE each time, the script stays an argument; --no-shadow goes direct.
    const ParsedCommandLine a = Parse({"run-script", "--answer", "load-presets=no", "s.ini", "--answer",
                                       "init-presets=yes", "--no-shadow"});
    EXPECT_TRUE(a.error.isEmpty()) << a.error.toStdString();
    EXPECT_EQ(a.arguments, QStringList{"s.ini"});
    EXPECT_EQ(a.options.answers, (QStringList{"load-presets=no", "init-presets=yes"}));
    EXPECT_EQ(a.options.shadow, ShadowChoice::off);
    // With neither flag given, shadow stays automatic; giving both flags is an error.
    EXPECT_EQ(Parse({"upload", "fpga", "f.bin"}).options.shadow, ShadowChoice::automatic);
    EXPECT_FALSE(Parse({"upload", "fpga", "f.bin", "--shadow", "--no-shadow"}).error.isEmpty());

    const ParsedCommandLine q = Parse({"save-ini", "--group=1002", "-o", "a.ini", "--table", "t.kj6"});
    EXPECT_TRUE(q.error.isEmpty()) << q.error.toStdString();
    EXPECT_EQ(q.options.group, QStringLiteral("1002"));
    EXPECT_EQ(q.options.outputFile, QStringLiteral("a.ini"));
    EXPECT_EQ(q.options.tablePath, QStringLiteral("t.kj6"));
    // With no answer option given, answer stays Answer::none.
    EXPECT_EQ(q.options.answer, Answer::none);

    // An option of one command is unknown to the others, and before any command.
    for (const QStringList& args : {QStringList{"info", "--shadow"}, QStringList{"--yes", "run-script", "s.ini"},
                                    QStringList{"get", "254", "-o", "x"}})
        EXPECT_FALSE(Parse(args).error.isEmpty()) << args.join(' ').toStdString();
}

TEST(CliOptions, NegativeValuesAreArgumentsAndDoubleDashEndsOptions)
{
    // "-5" counts as an argument, not an option, and after "--" even "--debug" is an argument, so
    // debug stays false.
    const ParsedCommandLine p = Parse({"set", "-5", "--", "--debug"});
    EXPECT_TRUE(p.error.isEmpty());
    EXPECT_EQ(p.arguments, (QStringList{"-5", "--debug"}));
    EXPECT_FALSE(p.options.debug);
}

TEST(CliOptions, UsageErrors)
{
    // Each list must leave a non-empty error.
    const QList<QStringList> bad{
        {"--bogus", "info"},
        {"info", "--serial"},                          // a value is missing
        {"--serial", "x", "--midi", "KJ6", "info"},    // two links at once
        {"--debug=yes", "info"},                       // a flag takes no value
    };
    for (const QStringList& args : bad)
        EXPECT_FALSE(Parse(args).error.isEmpty()) << args.join(' ').toStdString();
}

}  // namespace
}  // namespace kj65::cli
