// What the module sends over the serial cable: any bytes as the device's input while the serial
// transport runs a sequence of exchanges (reply lines, value frames, data blocks with their
// marks and checksum, the poll). The first bytes choose the exchanges; the device is gone once
// its input is used up, so no wait lasts. The reply parsers run on every reply text.
#include "fuzz_support.h"
#include "link/data_buffer.h"
#include "link/ftdi_transport.h"
#include "link/link_context.h"
#include "link/reply_parse.h"
#include "link/serial_pipe.h"

using namespace kj65;

namespace {

class FuzzPipe : public SerialPipe {
public:
    explicit FuzzPipe(QByteArray input) : input_(std::move(input)) {}
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Reset() override { return true; }
    bool SetLine(int) override { return true; }
    bool Write(const QByteArray&) override { return open_; }
    // The input in pieces of up to 61 bytes, as a USB-serial adapter hands it over.
    QByteArray ReadAvailable() override
    {
        const QByteArray piece = input_.mid(pos_, 61);
        pos_ += piece.size();
        return piece;
    }
    bool WaitForInput(int) override { return pos_ < input_.size(); }
    bool Failed() const override { return pos_ >= input_.size(); }

private:
    QByteArray input_;
    qsizetype pos_ = 0;
    bool open_ = false;
};

class FuzzSource : public SerialDeviceSource {
public:
    explicit FuzzSource(QByteArray input) : input_(std::move(input)) {}
    QList<FtdiDeviceEntry> ListDevices() override
    {
        FtdiDeviceEntry entry;
        entry.portName = QStringLiteral("ttyFUZZ");
        return {entry};
    }
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry&) override { return std::make_unique<FuzzPipe>(input_); }

private:
    QByteArray input_;
};

void Replied(const LinkResult& result)
{
    ReplyInt(result.reply);
    ReplyFloat(result.reply);
    BracketText(result.reply, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    constexpr size_t kSteps = 4;
    if (size < kSteps)
        return 0;
    LinkContext ctx;
    ctx.state.DebugMessages = true;
    FuzzSource source(fuzz::Bytes(data + kSteps, size - kSteps));
    FtdiTransport ftdi(ctx, {&source});
    ftdi.FtdiListDevices();
    ftdi.FtdiOpen(0);
    for (size_t step = 0; step < kSteps && ftdi.FtdiIsOpen(); ++step) {
        const int n = data[step] >> 3;  // 0..31
        switch (data[step] & 7) {
        case 0:
            Replied(ftdi.FtdiExchange(QStringLiteral("254?"), 50));
            break;
        case 1:
            Replied(ftdi.FtdiAwaitPrompt(50));
            break;
        case 2:
            ftdi.FtdiReceiveBlock(QStringLiteral("GDF800"), n * 128);
            break;
        case 3:
            ftdi.FtdiRequestValues(1000 + n, n * 4);
            break;
        case 4:
            ftdi.FtdiSendValues(1000, n);
            break;
        case 5:
            ftdi.FtdiSendBlock(n * 64);
            break;
        case 6:
            ftdi.FtdiSync();
            break;
        default:
            ftdi.FtdiPoll();
            break;
        }
    }
    ftdi.FtdiClose();
    QCoreApplication::processEvents();
    return 0;
}
