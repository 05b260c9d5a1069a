/*
 * Gives each ModuleFault a command-line name and help text from one table, tells which command
 * lines a connect or an activation consists of, and applies the byte-level drop and garbage faults
 * to outgoing bytes. Both lookups walk the table linearly, and FaultNames and FaultHelp list the
 * faults in table order. ApplyByteFault carries its count across calls in the caller's counter, so
 * the strike pattern spans frames and blocks.
 */
#include "sim/module_fault.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kj65 {

namespace {
struct FaultEntry {
    ModuleFault fault;
    const char* name;
    const char* help;
};
// Table order is the order of FaultNames and FaultHelp; a fault missing here has an empty name.
const FaultEntry kNames[] = {
    {ModuleFault::none, "none", "no fault"},
    {ModuleFault::silence, "silence", "answers nothing"},
    {ModuleFault::err, "err", "every command line is answered with ERR"},
    {ModuleFault::nak, "nak", "value frames and blocks are refused"},
    {ModuleFault::bad_sum, "bad-sum", "every frame and block sent carries a wrong sum"},
    {ModuleFault::drop, "drop", "every 50th byte of frames and blocks sent is lost"},
    {ModuleFault::garbage, "garbage", "a stray byte follows every 50th byte of frames and blocks sent"},
    {ModuleFault::stall, "stall", "a block sent stops half way"},
    {ModuleFault::disconnect, "disconnect", "the module disappears half way through a block it sends"},
    {ModuleFault::chatty, "chatty", "sends on its own every 5 ms (serial 'x', SysEx a value event of 1000)"},
    {ModuleFault::unplug, "unplug", "the device vanishes at the first block read or value frame"},
    {ModuleFault::late, "late", "the first block read comes after the host's wait (see --late-ms)"},
    {ModuleFault::silent_after_connect, "silent-after-connect",
     "answers the connect and board information reads, then nothing"},
    {ModuleFault::refuse_activation, "refuse-activation", "the firmware and EEPROM activations are answered with ERR"},
    {ModuleFault::no_store_answer, "no-store-answer", "a block is written to flash, but the write is not answered"},
};
}  // namespace}  // namespace

// An empty string for a fault not in the table.
QString FaultName(ModuleFault fault)
{
    for (const FaultEntry& e : kNames)
        if (e.fault == fault)
            return QString::fromLatin1(e.name);
    return {};
}

// Exact, case-sensitive match: "Bad-Sum" gives nullopt.
std::optional<ModuleFault> FaultFromName(const QString& name)
{
    for (const FaultEntry& e : kNames)
        if (name == QLatin1String(e.name))
            return e.fault;
    return std::nullopt;
}

QStringList FaultNames()
{
    QStringList names;
    for (const FaultEntry& e : kNames)
        names << QString::fromLatin1(e.name);
    return names;
}

// A width of -20 left-aligns each name in 20 columns; the last newline is chopped.
QString FaultHelp()
{
    QString text;
    for (const FaultEntry& e : kNames)
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(e.name), -20).arg(QString::fromLatin1(e.help));
    text.chop(1);
    return text;
}

bool IsConnectLine(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    // The sync (empty line) and "9995=" with any value count as connect lines.
    if (text.isEmpty() || text.startsWith("9995="))
        return true;
    if (!text.endsWith('?'))
        return false;
    bool ok = false;
    // Only a numeric query counts; "abc?" is false.
    const int n = text.chopped(1).toInt(&ok);
    if (!ok)
        return false;
    static const int kBoardInfo[] = {3, 242, 254, 8204, 8500, 8501, 8529, 9800, 9940, 9941, 9990};
    return (n >= 1496 && n <= 1511) || std::find(std::begin(kBoardInfo), std::end(kBoardInfo), n) != std::end(kBoardInfo);
}

bool IsActivationLine(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    // Only the prefix is checked; the value is not parsed.
    return text.startsWith("8500=") || text.startsWith("8501=");
}

QByteArray ApplyByteFault(ModuleFault fault, const QByteArray& bytes, int& counter, char stray)
{
    // Other faults return the bytes unchanged and leave counter untouched.
    if (fault != ModuleFault::drop && fault != ModuleFault::garbage)
        return bytes;
    QByteArray out;
    for (char b : bytes) {
        // The counter is raised before the test, so from 0 the 50th byte strikes; after 30 bytes
        // in one call, byte 20 of the next call strikes. Drop omits it, garbage keeps it and adds
        // stray after it.
        const bool strikes = ++counter % kFaultEvery == 0;
        if (!(strikes && fault == ModuleFault::drop))
            out.append(b);
        if (strikes && fault == ModuleFault::garbage)
            out.append(stray);
    }
    return out;
}

}  // namespace kj65
