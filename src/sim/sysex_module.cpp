/*
 * Plays the module's end of a SysEx link. MidiFromHost takes one whole message under the frame
 * lock, and Handle drops it while a fault or a boot keeps the module quiet. Short messages go to
 * the note record, and frames are dispatched by their command byte, first to the block requests,
 * then to the handler table, otherwise answered with CmdErr. Each frame that reaches a handler is
 * followed by the values the module changed meanwhile. Every outgoing frame goes through Send,
 * where the byte faults act, to the host sink, while a separate thread sends chatter under the
 * chatty fault.
 */
#include "sim/sysex_module.h"

#include "link/sysex_codec.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace kj65 {

using namespace sysex;

namespace {

constexpr char kGarbage = 0x25;     // a stray data byte: a status byte would end the frame on a wire
constexpr quint8 kChunkError = UpdateErr;  // a chunk whose check byte does not match
// Highest chunk number that still fits the chunk buffer: chunk n lands at n * kChunkSourceBytes,
// so the last index is the buffer size over the chunk size, less one.
constexpr int kMaxChunk = VirtualModule::kFlashBlockSize / kChunkSourceBytes - 1;
// The first chunks of the buffer that together make one edit page; AdoptTemporaryPreset waits for
// one bit per chunk of these.
constexpr int kPresetChunks = VirtualModule::kEditPageSize / kChunkSourceBytes;  // 16

// Block requests, the block the module hands out for them and the frame that carries it.
struct BlockKind {
    Command request;
    ModuleBlock block;
    Command data;
};
// Searched both ways: Handle finds a row by its request command, SendBlock by the block kind a
// command line asks for, to get the data command of the reply frame.
constexpr BlockKind kBlockKinds[] = {
    {RequestFlashBlock, ModuleBlock::flash_block, FlashBlockData},
    {RequestEeprom, ModuleBlock::eeprom, EepromData},
    {RequestEditPages, ModuleBlock::edit_page, EditPagesData},
    {RequestCcPages, ModuleBlock::cc_pages, CcPagesData},
};

// The pair at index i of body, false when body is too short.
bool PairAt(const QByteArray& body, int i, int& value)
{
    // Pair i uses body bytes 2i and 2i+1, so i = 1 needs at least four bytes; a three-byte body
    // gives false and leaves value untouched.
    if (2 * i + 1 >= body.size())
        return false;
    value = ReadPair(body, 2 * i);
    return true;
}

}  // namespace

// One table row: the command byte and the member function Handle calls with the frame body.
struct SysExModule::Handler {
    Command command;
    void (SysExModule::*handle)(const QByteArray& body);
};

// Searched only after kBlockKinds; a command in neither table gets CmdErr.
const SysExModule::Handler SysExModule::kHandlers[] = {
    {StatusRequest, &SysExModule::OnStatusRequest},
    {CmdString, &SysExModule::OnCommandString},
    {RequestParamText, &SysExModule::OnRequestParamText},
    {SetValue, &SysExModule::OnSetValues},
    {RequestGroup, &SysExModule::OnRequestGroup},
    {DataChunk, &SysExModule::OnDataChunk},
    {WriteBlock, &SysExModule::OnWriteBlock},
};

// The stop flag is set under chatterMutex_ so that the chatter thread cannot miss it between its
// predicate check and its wait; join then waits out any frame it is sending.
SysExModule::~SysExModule()
{
    {
        std::lock_guard<std::mutex> lock(chatterMutex_);
        chatterStop_ = true;
    }
    chatterWake_.notify_all();
    if (chatter_.joinable())
        chatter_.join();
}

// The fault and its armed flags change together under the frame lock, so a frame being handled
// sees either the old set or the new one.
void SysExModule::SetFault(ModuleFault fault)
{
    {
        QMutexLocker lock(&mutex_);
        fault_ = fault;
        lateArmed_ = fault == ModuleFault::late;
        silenced_ = false;
    }
    // The chatter thread starts the first time chatty is set and keeps running after the fault
    // changes, sending nothing; the joinable check sits under chatterMutex_ so that concurrent
    // calls start only one thread.
    std::lock_guard<std::mutex> lock(chatterMutex_);
    if (fault == ModuleFault::chatty && !chatter_.joinable())
        chatter_ = std::thread([this] { Chatter(); });
}

void SysExModule::Replug()
{
    QMutexLocker lock(&mutex_);
    unplugged_ = false;
    unplugStruck_ = false;
}

void SysExModule::SetOnUnplug(std::function<void()> onUnplug)
{
    QMutexLocker lock(&mutex_);
    onUnplug_ = std::move(onUnplug);
}

void SysExModule::SetOnRestart(std::function<void(int bootMs)> onRestart)
{
    QMutexLocker lock(&mutex_);
    onRestart_ = std::move(onRestart);
}

void SysExModule::SetLateMs(int ms)
{
    QMutexLocker lock(&mutex_);
    // Negative delays count as 0, which SendBlock reads as using the per-kind defaults.
    lateMs_ = std::max(0, ms);
}

void SysExModule::Chatter()
{
    std::unique_lock<std::mutex> wait(chatterMutex_);
    // wait_for returns true only once chatterStop_ is set, so each timeout sends one frame.
    // chatterMutex_ is held while mutex_ is taken; SetFault releases mutex_ before taking
    // chatterMutex_, so the two never wait on each other in a cycle.
    while (!chatterWake_.wait_for(wait, std::chrono::milliseconds(kChatterEveryMs), [this] { return chatterStop_; })) {
        QMutexLocker lock(&mutex_);
        // Checked on every tick, since the thread outlives the chatty fault.
        if (fault_ == ModuleFault::chatty && !disconnected_ && !unplugged_)
            Send(ValueEventFrame(kChatterParam, module_.Value(kChatterParam)));
    }
}

void SysExModule::SetHostSink(HostSink sink)
{
    QMutexLocker lock(&mutex_);
    sink_ = std::move(sink);
}

void SysExModule::SetWire(const WireSettings& wire)
{
    // No lock: both fields are atomics read through WireTiming by the pair; 31250 baud gives 3125
    // bytes per second, and 2 ms gives 2000 us.
    wireLatencyUs_ = wire.latencyMs * 1000;
    wireBytesPerSecond_ = wire.baud / 10;  // ten bit times per byte
}

// The late fault raises the latency for the one frame it holds back; the pair then delivers that
// frame late and every later one after it.
MidiWireTiming SysExModule::WireTiming() const { return {wireLatencyUs_ + lateUs_, wireBytesPerSecond_}; }

QByteArray SysExModule::ChunkBuffer() const
{
    // A copy taken under the lock, so a test can read it while frames are handled.
    QMutexLocker lock(&mutex_);
    return chunks_;
}

void SysExModule::MidiFromHost(const QByteArray& message)
{
    // The hooks are copied under the lock and called after it is released, so a hook that closes
    // ports or reaches other threads never runs while mutex_ is held.
    std::function<void()> onUnplug;
    std::function<void(int)> onRestart;
    int bootMs = 0;
    {
        QMutexLocker lock(&mutex_);
        const int restarts = module_.Restarts();
        Handle(message);
        if (std::exchange(unplugStruck_, false))
            onUnplug = onUnplug_;
        // A restart is detected by the module's restart counter changing across Handle.
        if (module_.Restarts() != restarts) {
            onRestart = onRestart_;
            bootMs = module_.BootMs();
        }
    }
    if (onUnplug)
        onUnplug();
    if (onRestart)
        onRestart(bootMs);
}

void SysExModule::Handle(const QByteArray& message)
{
    // While any of these holds, every message is dropped without an answer, short note messages
    // too.
    if (disconnected_ || unplugged_ || silenced_ || fault_ == ModuleFault::silence || module_.Booting())
        return;
    if (!message.isEmpty() && quint8(message[0]) != kStart) {
        notes_.Take(message);
        module_.NoteMidiMessage(message);  // a short message, as from a keyboard
        return;
    }
    const qsizetype end = message.indexOf(char(kEnd));
    // The status request is the one host frame of just seven bytes (header, 01, F7).
    const bool forModule = message.startsWith(Frame(StatusRequest).left(kCommandOffset));
    // end is -1 when F7 is missing, which this check also catches.
    if (!forModule || end < kBodyOffset)
        return;  // not for this module, or cut short
    const QByteArray body = message.mid(kBodyOffset, end - kBodyOffset);
    const quint8 command = quint8(message[kCommandOffset]);
    // The first frame that is not a connect silences the module until SetFault is called again;
    // connect frames before it are still answered.
    if (fault_ == ModuleFault::silent_after_connect && !IsConnectFrame(command, body)) {
        silenced_ = true;
        return;
    }
    for (const BlockKind& k : kBlockKinds) {
        if (k.request == command) {
            OnRequestBlock(k.block, body);
            SendChangedValues();
            return;
        }
    }
    for (const Handler& h : kHandlers) {
        if (h.command == command) {
            (this->*h.handle)(body);
            SendChangedValues();
            return;
        }
    }
    // SendStatus also stores CmdErr in status_, which the next status request reports.
    SendStatus(CmdErr);
}

bool SysExModule::IsConnectFrame(quint8 command, const QByteArray& body) const
{
    switch (command) {
    case StatusRequest:
        return true;
    case CmdString:
        return IsConnectLine(body.left(body.indexOf('\0')));
    case RequestParamText: {
        int n = 0;
        // A parameter text request counts as a connect when its line form "n?" does.
        return PairAt(body, 0, n) && IsConnectLine(QByteArray::number(n) + '?');
    }
    default:
        return false;
    }
}

// Only marks the strike; MidiFromHost calls the hook once the lock is released.
void SysExModule::Unplug()
{
    unplugged_ = true;
    unplugStruck_ = true;
}

void SysExModule::ReportChanges()
{
    QMutexLocker lock(&mutex_);
    SendChangedValues();
}

void SysExModule::ChangeOnOrgan(ParamNumber n, int value)
{
    // Under the lock, so the report cannot fall inside the handling of a host frame.
    QMutexLocker lock(&mutex_);
    module_.ChangeOnOrgan(n, value);
    SendChangedValues();
}

// ---- Frames from the host ---------------------------------------------------------------------

void SysExModule::OnStatusRequest(const QByteArray&) { SendStatus(status_); }

void SysExModule::OnCommandString(const QByteArray& body)
{
    const qsizetype nul = body.indexOf('\0');
    // Without a NUL the whole body is the line.
    RunLine(nul < 0 ? body : body.left(nul));
}

void SysExModule::OnRequestParamText(const QByteArray& body)
{
    int n = 0;
    if (!PairAt(body, 0, n)) {
        SendStatus(CmdErr);
        return;
    }
    // Run as the command line "n?": pair value 42 becomes "42?".
    RunLine(QByteArray::number(n) + '?');
}

void SysExModule::AdoptTemporaryPreset()
{
    // One bit per preset chunk. A later chunk sets bit 31, so the mask differs and a buffer filled
    // for a flash write is never taken as a preset.
    constexpr quint32 kAllPresetChunks = (1u << kPresetChunks) - 1;
    if (presetChunks_ != kAllPresetChunks)
        return;
    module_.SetTemporaryPreset(chunks_.left(VirtualModule::kEditPageSize));
    // Mask and buffer are reset so that the same chunks are not adopted again.
    presetChunks_ = 0;
    chunks_.fill(char(0xFF));
}

void SysExModule::RunLine(const QByteArray& line)
{
    // Adoption comes before the line runs, so the line sees the preset in place.
    AdoptTemporaryPreset();
    if (fault_ == ModuleFault::err || (fault_ == ModuleFault::refuse_activation && IsActivationLine(line))) {
        Send(ParamTextFrame(line + " ERR injected"));
        return;
    }
    const CommandResult result = module_.Execute(line);
    if (result.expectRawBytes > 0) {  // bare bytes need the serial cable
        // Kept for a later status request, which then reports the refusal.
        status_ = CmdErr;
        Send(ParamTextFrame(line + " ERR serial only"));
        return;
    }
    if (result.sendBlock != ModuleBlock::none) {
        // A line asking for a block gets the data frame instead of text, and status_ stays as it
        // was.
        SendBlock(result.sendBlock, result.sendBlockNumber);
        return;
    }
    // Any reply containing "ERR" gives CmdErr, otherwise 0.
    status_ = result.reply.contains("ERR") ? CmdErr : 0;
    if (result.reply.isEmpty())
        SendStatus(status_);
    else
        Send(ParamTextFrame(result.reply));
}

void SysExModule::OnSetValues(const QByteArray& body)
{
    // The unplug fault strikes on value sets, group requests and block sends, and leaves them
    // unanswered.
    if (fault_ == ModuleFault::unplug) {
        Unplug();
        return;
    }
    if (fault_ == ModuleFault::nak) {
        SendStatus(CmdErr);
        return;
    }
    quint8 status = 0;
    int n = 0;
    int value = 0;
    // Pairs are taken two at a time as parameter and value: eight body bytes make two sets, six
    // bytes one set with the odd pair ignored. A set that fails makes the status CmdErr, but later
    // sets still run.
    for (int i = 0; PairAt(body, i, n) && PairAt(body, i + 1, value); i += 2) {
        const CommandResult result = module_.Execute(QByteArray::number(n) + '=' + QByteArray::number(value));
        if (result.reply.contains("ERR"))
            status = CmdErr;
    }
    SendStatus(status);
}

void SysExModule::OnRequestGroup(const QByteArray& body)
{
    if (fault_ == ModuleFault::unplug) {
        Unplug();
        return;
    }
    int start = 0;
    int count = 0;
    if (fault_ == ModuleFault::nak || !PairAt(body, 0, start) || !PairAt(body, 1, count)) {
        SendStatus(CmdErr);
        return;
    }
    // The range is clipped to the parameter count: start = kParamCount - 2 with count 10 gives two
    // values, while a start at or past the end, or a count of 0 or less, gives CmdErr.
    const int last = std::min(start + count, VirtualModule::kParamCount);
    if (last <= start) {
        SendStatus(CmdErr);
        return;
    }
    QList<int> values;
    for (int p = start; p < last; ++p)
        values.append(module_.Value(p));
    SendValueBlocks(start, values);
}

void SysExModule::OnRequestBlock(ModuleBlock kind, const QByteArray& body)
{
    int block = 0;
    if (!PairAt(body, 0, block)) {
        SendStatus(CmdErr);
        return;
    }
    SendBlock(kind, block);  // the module hands out its block whatever length was asked for
}

void SysExModule::SendBlock(ModuleBlock kind, int number)
{
    const auto it = std::find_if(std::begin(kBlockKinds), std::end(kBlockKinds),
                                 [kind](const BlockKind& k) { return k.block == kind; });
    const QByteArray data = module_.BlockBytes(kind, number);
    // An unknown kind, or a block the module returns no bytes for, gets CmdErr.
    if (it == std::end(kBlockKinds) || data.isEmpty()) {
        SendStatus(CmdErr);
        return;
    }
    QByteArray frame = DataFrame(it->data, data);
    if (fault_ == ModuleFault::bad_sum)
        frame[kDataOffset] = char(frame[kDataOffset] | 0x80);  // no sum to break: a byte no data byte may be
    // Neither fault sends anything. Disconnect also marks the module gone, so Handle drops every
    // later frame, while stall keeps answering later frames.
    if (fault_ == ModuleFault::stall || fault_ == ModuleFault::disconnect) {
        // The frame stops half way and never ends; a MIDI driver hands out nothing without F7.
        disconnected_ = fault_ == ModuleFault::disconnect;
        return;
    }
    if (fault_ == ModuleFault::unplug) {
        Unplug();
        return;
    }
    // exchange disarms the fault, so only the first block after SetFault is late. lateUs_ is
    // raised only while Send runs, where WireTiming reads it: a flash block with lateMs_ 0 adds
    // 2,500,000 us.
    if (fault_ == ModuleFault::late && std::exchange(lateArmed_, false)) {
        const int ms = lateMs_ > 0 ? lateMs_ : kind == ModuleBlock::flash_block ? kLateFlashBlockMs : kLatePageMs;
        lateUs_ = ms * 1000;
        Send(frame);
        lateUs_ = 0;
        return;
    }
    Send(frame);
}

void SysExModule::OnDataChunk(const QByteArray& body)
{
    constexpr int kChunkBodySize = 1 + kChunkEncodedBytes + 1;  // number, bytes, check byte
    if (body.size() != kChunkBodySize) {
        SendStatus(CmdErr);
        return;
    }
    const int chunk = quint8(body[0]);
    const QByteArray encoded = body.mid(1, kChunkEncodedBytes);
    // Checked before the nak fault, so a broken or out-of-range chunk is reported as a chunk error
    // even under nak; the number is one byte, never negative.
    if (CheckByte(encoded) != quint8(body.back()) || chunk > kMaxChunk) {
        SendStatus(kChunkError);
        return;
    }
    if (fault_ == ModuleFault::nak) {
        SendStatus(CmdErr);
        return;
    }
    const QByteArray bytes = DecodeBytes(encoded);
    // Chunk n overwrites from n * kChunkSourceBytes on; chunks may come in any order and repeat.
    chunks_.replace(qsizetype(chunk) * kChunkSourceBytes, kChunkSourceBytes, bytes);
    module_.TakeCcChunk(chunk, bytes);
    presetChunks_ |= chunk < kPresetChunks ? 1u << chunk : 1u << 31;
    SendStatus(0);
}

void SysExModule::OnWriteBlock(const QByteArray& body)
{
    int block = 0;
    int length = 0;
    // Flash block length and number must fit the module; a bad frame gets CmdErr | FlashErr, while
    // a valid one under nak gets just CmdErr.
    const bool valid = PairAt(body, 0, block) && PairAt(body, 1, length) && block >= 0 &&
                       block < VirtualModule::kFlashBlocks && length > 0 && length <= VirtualModule::kFlashBlockSize;
    if (!valid || fault_ == ModuleFault::nak) {
        SendStatus(valid ? quint8(CmdErr) : quint8(CmdErr | FlashErr));
        return;
    }
    // Only the first length bytes are written; afterwards the buffer and the preset mask are
    // reset, so the next block starts blank.
    module_.WriteFlashBlock(block, chunks_.left(length));
    chunks_.fill(char(0xFF));
    presetChunks_ = 0;
    // Under no_store_answer the flash is still written but no status goes out, and status_ keeps
    // its old value.
    if (fault_ != ModuleFault::no_store_answer)
        SendStatus(0);
}

// ---- Frames to the host -----------------------------------------------------------------------

void SysExModule::SendStatus(quint8 status)
{
    status_ = status;
    Send(StatusFrame(status));
}

void SysExModule::SendChangedValues()
{
    // A run of one value goes out as a value event, a longer run as value blocks.
    for (const ValueRun& run : module_.TakeChangedValues()) {
        if (run.values.size() == 1)
            Send(ValueEventFrame(run.start, run.values.front()));
        else
            SendValueBlocks(run.start, QList<int>(run.values.begin(), run.values.end()));
    }
}

void SysExModule::SendValueBlocks(ParamNumber start, const QList<int>& values)
{
    // With at most 122 values per block, 300 values become blocks of 122, 122 and 56 starting at
    // start, start + 122 and start + 244.
    for (qsizetype i = 0; i < values.size(); i += kValueBlockMaxValues)
        Send(ValueBlockFrame(start + int(i), values.mid(i, kValueBlockMaxValues)));
}

void SysExModule::Send(const QByteArray& frame)
{
    // Without a sink the frame is dropped before the byte faults see it.
    if (!sink_)
        return;
    sink_(ApplyByteFault(fault_, frame, faultCount_, kGarbage));
}

}  // namespace kj65
