#include "sim/module_pipe.h"

#include <QThread>

namespace kj65 {

ModulePipe::ModulePipe(SerialModule& module, const WireSettings& wire)
    : module_(module), toModule_(wire), toHost_(wire)
{
    clock_.start();
}

bool ModulePipe::Open()
{
    open_ = !module_.Disconnected();
    return open_;
}

bool ModulePipe::Reset()
{
    inbox_.clear();
    return open_;
}

bool ModulePipe::Write(const QByteArray& bytes)
{
    if (!open_ || module_.Disconnected())
        return false;
    const qint64 now = NowUs();
    for (char b : bytes) {
        // The module answers the moment the byte reaches it; its answer then takes the cable back.
        const qint64 atModule = toModule_.Arrival(now);
        for (char answer : module_.Feed(b, atModule / 1000))
            inbox_.push_back({toHost_.Arrival(atModule), answer});
    }
    return true;
}

QByteArray ModulePipe::ReadAvailable()
{
    QByteArray out;
    const qint64 now = NowUs();
    while (!inbox_.empty() && inbox_.front().arrivalUs <= now) {
        out.append(inbox_.front().byte);
        inbox_.pop_front();
    }
    return out;
}

bool ModulePipe::WaitForInput(int timeoutMs)
{
    if (!open_)
        return false;
    const qint64 now = NowUs();
    const qint64 deadline = now + qint64(qMax(0, timeoutMs)) * 1000;
    if (!inbox_.empty() && inbox_.front().arrivalUs <= deadline) {
        if (inbox_.front().arrivalUs > now)
            QThread::usleep(quint64(inbox_.front().arrivalUs - now));
        return true;
    }
    // Nothing will come: the module only speaks when spoken to.
    if (deadline > now)
        QThread::usleep(quint64(deadline - now));
    return false;
}

QList<FtdiDeviceEntry> ModuleSerialSource::ListDevices()
{
    return {{QString::fromLatin1(kSerialNumber), QString::fromLatin1(kDescription), QString::fromLatin1(kSerialNumber)}};
}

std::unique_ptr<SerialPipe> ModuleSerialSource::CreatePipe(const FtdiDeviceEntry& /*entry*/)
{
    return std::make_unique<ModulePipe>(module_, wire_);
}

}  // namespace kj65
