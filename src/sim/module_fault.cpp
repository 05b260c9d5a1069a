#include "sim/module_fault.h"

#include <iterator>
#include <utility>

namespace kj65 {

namespace {
const std::pair<ModuleFault, const char*> kNames[] = {
    {ModuleFault::none, "none"},         {ModuleFault::silence, "silence"},
    {ModuleFault::err, "err"},           {ModuleFault::nak, "nak"},
    {ModuleFault::bad_sum, "bad-sum"},   {ModuleFault::drop, "drop"},
    {ModuleFault::garbage, "garbage"},   {ModuleFault::stall, "stall"},
    {ModuleFault::disconnect, "disconnect"},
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
