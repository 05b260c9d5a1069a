#include "sim/module_fault.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kj65 {

namespace {
const std::pair<ModuleFault, const char*> kNames[] = {
    {ModuleFault::none, "none"},         {ModuleFault::silence, "silence"},
    {ModuleFault::err, "err"},           {ModuleFault::nak, "nak"},
    {ModuleFault::bad_sum, "bad-sum"},   {ModuleFault::drop, "drop"},
    {ModuleFault::garbage, "garbage"},   {ModuleFault::stall, "stall"},
    {ModuleFault::disconnect, "disconnect"}, {ModuleFault::chatty, "chatty"},
    {ModuleFault::unplug, "unplug"},         {ModuleFault::late, "late"},
    {ModuleFault::silent_after_connect, "silent-after-connect"},
};
}  // namespace

QString FaultName(ModuleFault fault)
{
    for (const auto& [f, name] : kNames)
        if (f == fault)
            return QString::fromLatin1(name);
    return {};
}

std::optional<ModuleFault> FaultFromName(const QString& name)
{
    for (const auto& [f, n] : kNames)
        if (name == QLatin1String(n))
            return f;
    return std::nullopt;
}

QStringList FaultNames()
{
    QStringList names;
    for (const auto& entry : kNames)
        names << QString::fromLatin1(entry.second);
    return names;
}

bool IsConnectLine(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (text.isEmpty() || text.startsWith("9995="))
        return true;
    if (!text.endsWith('?'))
        return false;
    bool ok = false;
    const int n = text.chopped(1).toInt(&ok);
    if (!ok)
        return false;
    static const int kBoardInfo[] = {3, 242, 254, 8204, 8500, 8501, 8529, 9800, 9940, 9941, 9990};
    return (n >= 1496 && n <= 1511) || std::find(std::begin(kBoardInfo), std::end(kBoardInfo), n) != std::end(kBoardInfo);
}

QByteArray ApplyByteFault(ModuleFault fault, const QByteArray& bytes, int& counter, char stray)
{
    if (fault != ModuleFault::drop && fault != ModuleFault::garbage)
        return bytes;
    QByteArray out;
    for (char b : bytes) {
        const bool strikes = ++counter % kFaultEvery == 0;
        if (!(strikes && fault == ModuleFault::drop))
            out.append(b);
        if (strikes && fault == ModuleFault::garbage)
            out.append(stray);
    }
    return out;
}

}  // namespace kj65
