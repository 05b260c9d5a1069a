/*
 * Gives each parameterized test the link arguments and environment that reach its module target,
 * and runs kj65 through them. One JackServer per suite is created in SetUpTestSuite and deleted in
 * TearDownTestSuite. StartModule must run before RunOnTarget or Expect, since both prepend link_
 * and pass env_, which StartModule sets. Pty and Jack start a SimProcess held in sim_, while the
 * in-process targets only choose kj65 options. Kj65TargetName turns the parameter into the suffix
 * of each test's name.
 */
#include "kj65_target_fixture.h"

#include <QCoreApplication>

namespace kj65::test {

// Shared by every test of the suite; null before SetUpTestSuite and after TearDownTestSuite.
JackServer* Kj65TargetTest::jack_ = nullptr;

// Serves as the name generator of INSTANTIATE_TEST_SUITE_P; "?" is returned only for a value
// outside the four enumerators.
std::string Kj65TargetName(const ::testing::TestParamInfo<Kj65Target>& info)
{
    switch (info.param) {
    case Kj65Target::Pty:
        return "Pty";
    case Kj65Target::Jack:
        return "Jack";
    case Kj65Target::InProcess:
        return "InProcess";
    case Kj65Target::InProcessMidi:
        return "InProcessMidi";
    }
    return "?";
}

void Kj65TargetTest::SetUpTestSuite() { jack_ = new JackServer; }

void Kj65TargetTest::TearDownTestSuite()
{
    delete jack_;
    jack_ = nullptr;
}

void Kj65TargetTest::StartModule(const QStringList& simArgs, const QString& tagStem)
{
    // Reset on each call so that the JACK environment of an earlier call does not carry over to
    // another target.
    env_ = QProcessEnvironment::systemEnvironment();
    switch (GetParam()) {
    case Kj65Target::InProcess:
        // The module runs inside kj65 itself, so no process is started, and simArgs and tagStem go
        // unused.
        link_ = {QStringLiteral("--virtual-module")};
        return;
    case Kj65Target::InProcessMidi:
        link_ = {QStringLiteral("--virtual-module"), QStringLiteral("--midi"), QStringLiteral("Virtual Module MIDI")};
        return;
    case Kj65Target::Pty:
        sim_ = std::make_unique<SimProcess>();
        ASSERT_TRUE(sim_->Start(simArgs)) << sim_->Problem().toStdString();
        // kj65 reaches kj65-sim through the pseudo-terminal device that the process reports.
        link_ = {QStringLiteral("--serial"), sim_->DevicePath()};
        return;
    case Kj65Target::Jack:
        // Jack leaves the switch and continues below; every other case has already returned.
        break;
    }
    QString problem;
    // GTEST_SKIP returns from StartModule only, so the calling test has to check IsSkipped()
    // itself.
    if (!jack_->Ensure(problem))
        GTEST_SKIP() << problem.toStdString();
    // The process id keeps the port names of concurrent test processes apart; for example,
    // "safety" with pid 4321 gives "safety4321".
    const QString tag = tagStem + QString::number(QCoreApplication::applicationPid());
    sim_ = std::make_unique<SimProcess>();
    ASSERT_TRUE(sim_->Start(simArgs, tag)) << sim_->Problem().toStdString();
    // Replaced only after kj65-sim has started, so only the later kj65 runs get the JACK
    // environment.
    env_ = JackEnvironment();
    link_ = {QStringLiteral("--midi"), tag};
}

Kj65Run Kj65TargetTest::RunOnTarget(const QStringList& args) const
{
    // Link arguments come before the command, for example {"--midi", tag} followed by args.
    const QStringList all = link_ + args;
    const Kj65Run run = RunKj65(all, env_);
    // EXPECT rather than ASSERT: a hung run is reported, but the Kj65Run still goes back to the
    // caller for its own checks.
    EXPECT_TRUE(run.finished) << Describe(all, run);
    return run;
}

Kj65Run Kj65TargetTest::Expect(const QStringList& args, int exitCode) const
{
    const Kj65Run run = RunOnTarget(args);
    // The description shows the full argument list, link arguments included, as kj65 received it.
    EXPECT_EQ(run.exitCode, exitCode) << Describe(link_ + args, run);
    return run;
}

}  // namespace kj65::test
