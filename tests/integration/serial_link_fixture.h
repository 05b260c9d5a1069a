#pragma once
// A fresh link beside a fresh in-process virtual module, joined by the serial transport.

#include "../support/module_stack.h"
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

// The module's serial side reached through a tap that counts the acknowledgements the host writes.
struct AckTap {
    SerialDeviceSource& Source(SerialModule& serial)
    {
        direct = std::make_unique<ModuleSerialSource>(serial);
        counting = std::make_unique<AckCountingSource>(*direct, acks);
        return *counting;
    }
    t_assembly_parts Parts()
    {
        t_assembly_parts parts;
        parts.moduleSerialSource = [this](SerialModule& serial) -> SerialDeviceSource& { return Source(serial); };
        return parts;
    }

    int acks = 0;
    std::unique_ptr<ModuleSerialSource> direct;
    std::unique_ptr<AckCountingSource> counting;
};

class SerialLinkTest : public ::testing::Test {
protected:
    SerialLinkTest()
    {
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

    AckTap tap;
    ModuleStack stack{t_rig_link::serial, tap.Parts()};
    LinkContext& ctx = stack.ctx;
    VirtualModule& module = stack.module;
    SerialModule& serial = stack.serial;
    int& hostAcks = tap.acks;
    FtdiTransport& ftdi = stack.assembly.SerialTransport();
    Link& link = stack.link;
    QStringList log;
};

}  // namespace kj65::test
