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
    const auto [backend, own] = RouteOf(inputCounts_, index);
    return backend && backend->OpenInput(own, std::move(receive));
}

void MidiBackendChain::CloseInput(int index)
{
    if (const auto [backend, own] = RouteOf(inputCounts_, index); backend)
        backend->CloseInput(own);
}

bool MidiBackendChain::OpenOutput(int index)
{
    const auto [backend, own] = RouteOf(outputCounts_, index);
    return backend && backend->OpenOutput(own);
}

void MidiBackendChain::CloseOutput(int index)
{
    if (const auto [backend, own] = RouteOf(outputCounts_, index); backend)
        backend->CloseOutput(own);
}

bool MidiBackendChain::Send(int index, const QByteArray& message)
{
    const auto [backend, own] = RouteOf(outputCounts_, index);
    return backend && backend->Send(own, message);
}

}  // namespace kj65
