#pragma once
// Several MIDI systems as one: the ports of the first, then those of the next. The programs list
// the operating system's ports and, with --virtual-module, the in-process module's pair after them.

#include "link/midi_backend.h"

#include <QList>

#include <map>
#include <utility>

namespace kj65 {

class MidiBackendChain : public MidiBackend {
public:
    // The backends must outlive the chain.
    explicit MidiBackendChain(QList<MidiBackend*> backends) : backends_(std::move(backends)) {}

    QString Name() const override;
    QStringList InputNames() override;
    QStringList OutputNames() override;
    bool OpenInput(int index, Receive receive) override;
    void CloseInput(int index) override;
    bool OpenOutput(int index) override;
    void CloseOutput(int index) override;
    bool Send(int index, const QByteArray& message) override;

private:
    // Which backend owns port index of the last enumeration, and its own index there.
    using Route = std::pair<MidiBackend*, int>;
    QStringList Enumerate(QStringList (MidiBackend::*names)(), QList<int>& counts);
    Route RouteOf(const QList<int>& counts, int index) const;

    // Open ports keep the route they were opened by: listing again (to see whether a port is
    // still there) may shift the indexes of the later backends.

    QList<MidiBackend*> backends_;
    QList<int> inputCounts_;
    QList<int> outputCounts_;
    std::map<int, Route> openInputs_;
    std::map<int, Route> openOutputs_;
};

}  // namespace kj65
