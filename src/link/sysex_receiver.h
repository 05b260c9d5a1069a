#pragma once
// What the host does with the messages the module sends: SysEx frames become reply texts,
// stored values and data blocks, and raise the response flag; short messages are only traced.
// Runs on the MIDI input thread.

#include "link/link_context.h"

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <QString>

namespace kj65 {

class ResponseFlag;

class SysExReceiver {
public:
    SysExReceiver(LinkContext& ctx, ResponseFlag& response) : ctx_(ctx), response_(response) {}

    // One piece of SysEx (at most one receive buffer); serialised by the receive lock.
    void OnSysExData(const QByteArray& stream);
    // A short message from the input port named portName.
    void OnMidiData(const QString& portName, quint8 status, quint8 data1, quint8 data2);

    // Bytes the last data frame delivered, -1 since ForgetBlock.
    int ReceivedBlockBytes() const { return blockBytes_.load(); }
    void ForgetBlock() { blockBytes_.store(-1); }

private:
    void HandleStatus(const QByteArray& frame);
    void HandleParamText(const QByteArray& frame);
    void HandleValueEvent(const QByteArray& frame);
    void HandleValueBlock(const QByteArray& frame);
    void HandleDataBlock(const QByteArray& frame);
    void Store(ParamNumber param, int value);

    LinkContext& ctx_;
    ResponseFlag& response_;
    QMutex receiveLock_;
    std::atomic<int> blockBytes_{-1};
};

}  // namespace kj65
