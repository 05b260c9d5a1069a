#pragma once
// A test of kj65 on one module target, the parameter of the test: kj65-sim on a pseudo-terminal
// or on JACK ports, or the module inside kj65 over its serial device or its MIDI pair.

#include "kj65_process_fixture.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kj65::test {

// Pty and Jack: kj65-sim, which keeps its state from one kj65 run to the next. InProcess and
// InProcessMidi: the module inside kj65, new for every run.
enum class Kj65Target { Pty, Jack, InProcess, InProcessMidi };

std::string Kj65TargetName(const ::testing::TestParamInfo<Kj65Target>& info);

class Kj65TargetTest : public ::testing::TestWithParam<Kj65Target> {
protected:
    // One JACK server for the suite: started when none runs, stopped after the suite.
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // Starts this test's module: kj65-sim with simArgs for Pty and Jack (its JACK port names end
    // in tagStem and the process id), nothing for the in-process targets, which take no
    // simArgs. Skips the test when no JACK server can run; callers return on IsSkipped() or
    // HasFatalFailure().
    void StartModule(const QStringList& simArgs, const QString& tagStem);
    // Stops kj65-sim, so that StartModule can start it again with other arguments.
    void StopModule() { sim_.reset(); }
    bool OwnState() const { return GetParam() == Kj65Target::Pty || GetParam() == Kj65Target::Jack; }

    // kj65 with this target's link arguments and args; a run that hangs fails the test.
    Kj65Run RunOnTarget(const QStringList& args) const;
    // The same, expecting exitCode.
    Kj65Run Expect(const QStringList& args, int exitCode) const;

    std::unique_ptr<SimProcess> sim_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
    QStringList link_;  // how kj65 reaches the module: "--serial <device>", "--midi <tag>", ...

private:
    static JackServer* jack_;
};

}  // namespace kj65::test
