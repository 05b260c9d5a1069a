#include "cli/cli_commands.h"
#include "cli/cli_completion.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kj65::cli {
namespace {

// What bash offers after the words typed (the last one is the word being completed), with the
// completion script kj65 installs, in a folder holding one file "fw.bin".
class Kj65Completion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(scriptDir_.isValid());
        QFile script(scriptDir_.filePath(QStringLiteral("kj65")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(BashCompletion().toUtf8());
        script.close();
        QFile file(dir_.filePath(QStringLiteral("fw.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The words offered, sorted, one string: gtest shows it whole when a case fails.
    std::string Offered(const QStringList& typed)
    {
        QString words;
        for (const QString& w : typed)
            words += QStringLiteral(" '%1'").arg(w);
        const QString run = QStringLiteral("source '%1' && COMP_WORDS=(%2) && COMP_CWORD=%3; _kj65; "
                                           "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                .arg(scriptDir_.filePath(QStringLiteral("kj65")), words)
                                .arg(typed.size() - 1);
        QProcess bash;
        bash.setWorkingDirectory(dir_.path());
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), run});
        EXPECT_TRUE(bash.waitForFinished(10000));
        EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
        QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        offered.sort();
        return offered.join(QLatin1Char(' ')).toStdString();
    }

    QTemporaryDir dir_;
    QTemporaryDir scriptDir_;
};

std::string Sorted(QStringList list)
{
    list.sort();
    return list.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Kj65Completion, OffersEveryCommandOfTheTable)
{
    QStringList commands{QStringLiteral("help")};
    for (const Command& c : Commands())
        commands << QLatin1String(c.name);
    EXPECT_EQ(Offered({"kj65", ""}), Sorted(commands));
    // Global options before the command, with and without a value, are stepped over.
    EXPECT_EQ(Offered({"kj65", "--serial", "/dev/pts/4", "--debug", ""}), Sorted(commands));
}

TEST_F(Kj65Completion, OffersWhatTheCommandTakes)
{
    const QStringList global{"--debug", "--help", "--log", "--midi", "--serial", "--version", "--virtual-module"};
    const struct {
        QStringList typed;
        std::string offered;
    } cases[] = {
        {{"kj65", "cc-send", "--"}, Sorted(global + QStringList{"--force", "--rows", "--store", "--try-out"})},
        {{"kj65", "--log", "x.log", "info", "--"}, Sorted(global)},
        {{"kj65", "get", "--a"}, ""},
        {{"kj65", "save-ini", "--gr"}, "--group"},
        {{"kj65", "upload", ""},
         Sorted({"firmware", "eeprom", "fpga", "scan", "waveset", "taper", "fir", "presets", "ccset", "wavesets",
                 "taperings", "standard-ccsets"})},
        {{"kj65", "upload", "firmware", ""}, "fw.bin"},  // after the kind: files
        {{"kj65", "read-block", "-o", ""}, "fw.bin"},    // the value of an option: a file
        {{"kj65", "--serial", "f"}, "fw.bin"},
        {{"kj65", "help", "read-"}, "read-block read-cc-set read-edit-page read-eeprom"},
        {{"kj65", "info", ""}, "fw.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Offered(c.typed), c.offered) << c.typed.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace kj65::cli
