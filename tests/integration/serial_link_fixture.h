#pragma once
// A fresh link beside a fresh in-process virtual module, joined by the serial transport.

#include "../support/pass_through_pipe.h"
#include "link/ftdi_transport.h"
#include "link/ftdi_wire.h"
#include "link/link.h"
#include "sim/module_pipe.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>


namespace kj65::test {

// Passes a pipe through and counts the acknowledgements the host writes (single ACK writes).
class AckCountingPipe : public PassThroughPipe {
public:
    AckCountingPipe(std::unique_ptr<SerialPipe> inner, int& acks) : PassThroughPipe(std::move(inner)), acks_(acks) {}
    bool Write(const QByteArray& bytes) override
    {
        if (bytes == QByteArray(1, wire::kAck))
            ++acks_;
        return PassThroughPipe::Write(bytes);
    }

private:
    int& acks_;
};

class AckCountingSource : public SerialDeviceSource {
public:
    AckCountingSource(SerialDeviceSource& inner, int& acks) : inner_(inner), acks_(acks) {}
    QList<FtdiDeviceEntry> ListDevices() override { return inner_.ListDevices(); }
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry& entry) override
    {
        return std::make_unique<AckCountingPipe>(inner_.CreatePipe(entry), acks_);
    }

private:
    SerialDeviceSource& inner_;
    int& acks_;
};

// How often a 10 ms timer of the user-interface thread fired while call ran: none when the call
// held the thread the whole time.
inline int TimerTicksDuring(const std::function<void()>& call)
{
    int ticks = 0;
    bool running = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks += running ? 1 : 0; });
    timer.start();
    running = true;
    call();
    running = false;
    return ticks;
}

class SerialLinkTest : public ::testing::Test {
protected:
    SerialLinkTest()
    {
        link.SetTransports(&ftdi, nullptr);
        link.Choice().useFtdi = true;
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { log += l; });
    }

    bool Connect()
    {
        link.Connect(true);
        return link.IsConnected();
    }
    bool Logged(const QString& line) const { return log.contains(line); }
    // Lets the poll pick up what the module sent on its own.
    void Poll(int turns = 2000)
    {
        for (int i = 0; i < turns; ++i)
            ftdi.FtdiPoll();
    }

    LinkContext ctx;
    VirtualModule module;
    SerialModule serial{module};
    ModuleSerialSource source{serial};
    int hostAcks = 0;
    AckCountingSource counting{source, hostAcks};
    FtdiTransport ftdi{ctx, {&counting}};
    Link link{ctx};
    QStringList log;
};

}  // namespace kj65::test
