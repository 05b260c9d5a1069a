/*
 * Joins several MIDI backends into a single port list. Each enumeration concatenates the backends'
 * names and records how many ports each one gave. A chain index is mapped back to a backend and
 * its own index by subtracting those counts in order. Open ports keep their route in a map keyed
 * by chain index, so closing and sending use that stored route rather than a new mapping. Opening
 * depends on the counts from the latest enumeration.
 */
#include "link/midi_backend_chain.h"

namespace kj65 {

QString MidiBackendChain::Name() const
{
    QStringList names;
    for (MidiBackend* b : backends_)
        names << b->Name();
    return names.join(QStringLiteral(" + "));
}

QStringList MidiBackendChain::Enumerate(QStringList (MidiBackend::*names)(), QList<int>& counts)
{
    QStringList all;
    counts.clear();
    for (MidiBackend* b : backends_) {
        const QStringList own = (b->*names)();
        counts << int(own.size());
        all += own;
    }
    return all;
}

QStringList MidiBackendChain::InputNames() { return Enumerate(&MidiBackend::InputNames, inputCounts_); }

QStringList MidiBackendChain::OutputNames() { return Enumerate(&MidiBackend::OutputNames, outputCounts_); }

// For example, with counts {3, 2}, index 4 passes the first backend, becomes 1, and routes to the
// second backend's port 1. Index 5 or a negative index gives a null route.
MidiBackendChain::Route MidiBackendChain::RouteOf(const QList<int>& counts, int index) const
{
    if (index < 0)
        return {nullptr, -1};
    for (int i = 0; i < counts.size() && i < backends_.size(); ++i) {
        if (index < counts[i])
            return {backends_[i], index};
        index -= counts[i];
    }
    return {nullptr, -1};
}

bool MidiBackendChain::OpenInput(int index, Receive receive)
{
    const Route route = RouteOf(inputCounts_, index);
    if (!route.first || !route.first->OpenInput(route.second, std::move(receive)))
        return false;
    openInputs_[index] = route;
    return true;
}

void MidiBackendChain::CloseInput(int index)
{
    const auto it = openInputs_.find(index);
    if (it == openInputs_.end())
        return;
    // The stored route is used, so this stays correct after a later enumeration has shifted the
    // indexes.
    it->second.first->CloseInput(it->second.second);
    openInputs_.erase(it);
}

bool MidiBackendChain::OpenOutput(int index)
{
    const Route route = RouteOf(outputCounts_, index);
    if (!route.first || !route.first->OpenOutput(route.second))
        return false;
    openOutputs_[index] = route;
    return true;
}

void MidiBackendChain::CloseOutput(int index)
{
    const auto it = openOutputs_.find(index);
    if (it == openOutputs_.end())
        return;
    it->second.first->CloseOutput(it->second.second);
    openOutputs_.erase(it);
}

bool MidiBackendChain::Send(int index, const QByteArray& message)
{
    const auto it = openOutputs_.find(index);
    return it != openOutputs_.end() && it->second.first->Send(it->second.second, message);
}

}  // namespace kj65
