#pragma once
// A fresh link over the scripted transports, the module silent to what its script lacks.

#include "fake_transports.h"
#include "link/link.h"

#include <QStringList>

namespace kj65::test {

// A fresh context, link and both fakes; the log is collected as lines.
struct LinkFixture {
    LinkContext ctx;
    FakeFtdi ftdi{ctx};
    FakeMidi midi{ctx};
    Link link{ctx};
    QStringList log;

    LinkFixture()
    {
        link.SetTransports(&ftdi, &midi);
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
    }
    // Opens the chosen transport directly, as a successful Connect leaves it.
    void OpenFtdi() { ftdi.open = true; }
    void OpenMidi() { midi.open = true; }
};

// A module that answers everything ReadBoardInfo and VerifyLink ask.
Script HealthyModule();

}  // namespace kj65::test
