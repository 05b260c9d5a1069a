/*
 * Gives the MIDI tests their shared helpers. LogRecorder gathers the lines a LinkLog emits,
 * ScriptedPeer plays the module at the far end of an in-process backend and answers through that
 * backend, and OpenPair opens a transport on the ports matching "KJ6".
 */
#include "midi_fixture.h"

namespace kj65::test {

LogRecorder::LogRecorder(LinkLog& log)
{
    // receiver_ is the connection's context object, so the connection ends when the recorder is
    // destroyed; lines emitted on another thread arrive as queued calls.
    QObject::connect(&log, &LinkLog::linesAppended, &receiver_, [this](const QStringList& lines) { lines_ += lines; });
}

QStringList LogRecorder::Lines()
{
    // Runs pending events first, so lines queued from the input thread are in lines_ before it is
    // returned.
    QCoreApplication::processEvents();
    return lines_;
}

void LogRecorder::Clear()
{
    // Delivers queued lines before clearing, so older lines cannot land in the list afterwards.
    QCoreApplication::processEvents();
    lines_.clear();
}

void ScriptedPeer::MidiFromHost(const QByteArray& message)
{
    Reply reply;
    {
        QMutexLocker lock(&mutex_);
        received_.append(message);
        // The reply is copied under the lock and called outside it, so SetReply from the test
        // thread never races the call and ToHost runs unlocked.
        reply = reply_;
    }
    if (reply && backend)
        for (const QByteArray& frame : reply(message))
            backend->ToHost(frame);
}

void ScriptedPeer::SetReply(Reply reply)
{
    QMutexLocker lock(&mutex_);
    reply_ = std::move(reply);
}

QList<QByteArray> ScriptedPeer::Received()
{
    QMutexLocker lock(&mutex_);
    return received_;
}

void OpenPair(MidiSysExTransport& midi)
{
    PortChoice choice;
    choice.SetInputs(midi.MidiInputPorts());
    choice.SetOutputs(midi.MidiOutputPorts());
    choice.PreselectPorts(QStringLiteral("KJ6"));
    midi.MidiOpen(choice);
}

}  // namespace kj65::test
