// What the module sends over MIDI: any sequence of messages through the SysEx receiver, with an
// exchange open that any frame may answer, and the codec's decoders on each message. Encoding
// any bytes in groups and decoding them gives the bytes back.
#include "fuzz_support.h"
#include "link/data_buffer.h"
#include "link/event_wait.h"
#include "link/link_context.h"
#include "link/sysex_codec.h"
#include "link/sysex_receiver.h"

using namespace kj65;
using namespace kj65::sysex;

namespace {

// Messages are separated by the byte FF (never part of a message from the module's port).
QList<QByteArray> Messages(const QByteArray& bytes) { return bytes.split(char(0xFF)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    if (size < 4)
        return 0;
    const QByteArray bytes = fuzz::Bytes(data, size);
    LinkContext ctx;
    ctx.state.DebugMessages = data[0] & 1;
    ResponseFlag response;
    SysExReceiver receiver(ctx, response);
    t_expected_answer expected;
    expected.commands = ~quint64(0);  // every frame answers: every handler runs
    expected.groupStart = 1000 + data[1] * 40;
    expected.groupCount = data[2];
    receiver.BeginExchange(expected);
    if (data[3] & 1)
        receiver.GiveUpExchange();  // the late path
    for (const QByteArray& message : Messages(bytes.mid(4))) {
        if (!message.isEmpty() && quint8(message[0]) == kStart) {
            receiver.OnSysExData(message);
        } else if (message.size() >= 3) {
            receiver.OnMidiData(QStringLiteral("port"), quint8(message[0]), quint8(message[1]), quint8(message[2]));
        }
        DataBuffer buffer;
        if (message.size() > kDataOffset)
            DecodeGroups(message, kDataOffset, ReadPair(message, kDataLengthOffset), buffer);
        DecodeBytes(message);
        fuzz::Check(DecodeBytes(EncodeGroups(message)) == message, "DecodeBytes undoes EncodeGroups");
        receiver.Exchange();
    }
    receiver.EndExchanges();
    QCoreApplication::processEvents();  // the values handed to the mirror's owner
    return 0;
}
