#include "link/midi_ports.h"

#include <algorithm>
#include <cstring>

namespace kj65 {

namespace {
constexpr quint8 kSysExStart = 0xF0;
constexpr int kShortMessageSize = 3;
}  // namespace

void TMidiDevices::CloseAll()
{
    const QList<int> ports = open_.values();
    for (int port : ports)
        Close(port);
}

// ---- Input ------------------------------------------------------------------------------------

TMidiInput::~TMidiInput() { CloseAll(); }

bool TMidiInput::Open(int aDeviceIndex)
{
    if (!InList(aDeviceIndex) || IsOpen(aDeviceIndex))
        return IsOpen(aDeviceIndex);
    {
        QMutexLocker lock(&handlerLock_);
        buffers_[aDeviceIndex] = std::make_unique<TSysExData>();
    }
    if (!backend_.OpenInput(aDeviceIndex, [this, aDeviceIndex](const QByteArray& m) { Received(aDeviceIndex, m); })) {
        QMutexLocker lock(&handlerLock_);
        buffers_.erase(aDeviceIndex);
        return false;
    }
    open_.insert(aDeviceIndex);
    return true;
}

void TMidiInput::Close(int aDeviceIndex)
{
    if (!open_.remove(aDeviceIndex))
        return;
    backend_.CloseInput(aDeviceIndex);
    QMutexLocker lock(&handlerLock_);
    buffers_.erase(aDeviceIndex);
}

void TMidiInput::SetHandlers(MidiDataHandler onMidiData, SysExHandler onSysExData)
{
    QMutexLocker lock(&handlerLock_);
    OnMidiData = std::move(onMidiData);
    OnSysExData = std::move(onSysExData);
}

void TMidiInput::Received(int port, const QByteArray& message)
{
    if (message.isEmpty())
        return;
    QMutexLocker lock(&handlerLock_);
    const auto it = buffers_.find(port);
    if (it == buffers_.end())
        return;
    const quint8 status = static_cast<quint8>(message[0]);
    if (status != kSysExStart) {
        if (OnMidiData) {
            const QByteArray m = message.leftJustified(kShortMessageSize, '\0');
            OnMidiData(port, status, static_cast<quint8>(m[1]), static_cast<quint8>(m[2]));
        }
        return;
    }
    // The buffer goes back to the driver after each fill, so a long message arrives in pieces,
    // each handed over and handled on its own.
    TSysExData& data = *it->second;
    for (qsizetype at = 0; at < message.size(); at += TSysExData::kBufferSize) {
        data.SysExHeader = int(std::min<qsizetype>(TSysExData::kBufferSize, message.size() - at));
        std::memcpy(data.SysExData.data(), message.constData() + at, size_t(data.SysExHeader));
        data.SysExStream.append(data.SysExData.data(), data.SysExHeader);
        if (OnSysExData)
            OnSysExData(port, data.SysExStream);
        data.SysExStream.clear();
    }
}

// ---- Output -----------------------------------------------------------------------------------

bool TMidiOutput::Open(int aDeviceIndex)
{
    if (!InList(aDeviceIndex) || IsOpen(aDeviceIndex))
        return IsOpen(aDeviceIndex);
    if (!backend_.OpenOutput(aDeviceIndex))
        return false;
    open_.insert(aDeviceIndex);
    return true;
}

void TMidiOutput::Close(int aDeviceIndex)
{
    if (open_.remove(aDeviceIndex))
        backend_.CloseOutput(aDeviceIndex);
}

void TMidiOutput::Send(int aDeviceIndex, quint8 aStatus, quint8 aData1, quint8 aData2)
{
    if (IsOpen(aDeviceIndex))
    {
        const char message[kShortMessageSize] = {char(aStatus), char(aData1), char(aData2)};
        backend_.Send(aDeviceIndex, QByteArray(message, kShortMessageSize));
    }
}

void TMidiOutput::SendSysEx(int aDeviceIndex, const QByteArray& frame)
{
    if (IsOpen(aDeviceIndex))
        backend_.Send(aDeviceIndex, frame);
}

}  // namespace kj65
