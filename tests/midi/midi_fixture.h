#pragma once
// What the MIDI tests share: a log recorder and a host transport over an in-process port pair.

#include "link/inprocess_midi_backend.h"
#include "link/link.h"
#include "link/midi_sysex_transport.h"
#include "test_waits.h"

#include <QCoreApplication>
#include <QMutex>
#include <QStringList>

#include <functional>

namespace kj65::test {

// Collects the lines the link logs; lines from the input thread arrive once events run. Lines
// logged after the recorder is gone (a link closing as its rig is torn down) go nowhere.
class LogRecorder {
public:
    explicit LogRecorder(LinkLog& log);
    QStringList Lines();
    bool Contains(const QString& line) { return Lines().contains(line); }
    void Clear();

private:
    QStringList lines_;
    QObject receiver_;  // ends the connection with the recorder
};

// The far end of the pair played by the test: records what the host sent and answers with
// whatever the reply function gives.
class ScriptedPeer : public MidiPeer {
public:
    using Reply = std::function<QList<QByteArray>(const QByteArray& fromHost)>;

    void MidiFromHost(const QByteArray& message) override;
    void SetReply(Reply reply);
    QList<QByteArray> Received();

    InProcessMidiBackend* backend = nullptr;

private:
    QMutex mutex_;
    QList<QByteArray> received_;
    Reply reply_;
};

// Opens the only port pair of backend.
void OpenPair(MidiSysExTransport& midi);

}  // namespace kj65::test
