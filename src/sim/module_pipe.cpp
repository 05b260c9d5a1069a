#include "sim/module_pipe.h"

#include "link/event_wait.h"

#include <QCoreApplication>
#include <QThread>

namespace kj65 {

ModulePipe::ModulePipe(SerialModule& module, const WireSettings& wire)
    : module_(module), toModule_(wire), toHost_(wire)
{
    clock_.start();
    noticeTimer_.setSingleShot(true);
    noticeTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&noticeTimer_, &QTimer::timeout, [this] {
        if (notice_ && open_)
            notice_();
    });
}

namespace {
constexpr qint64 kChatterEveryUs = qint64(kChatterEveryMs) * 1000;
// Sleeps shorter than a timer tick still let the events through this often (a 4 KB block at
// 57600 baud arrives byte by byte for 0.7 s).
constexpr qint64 kPumpEveryUs = 5000;
}  // namespace

void ModulePipe::SetInputNotice(const std::function<void()>& notice)
{
    notice_ = notice;
    ArmNotice();
}

qint64 ModulePipe::NextArrivalUs() const
{
    if (!inbox_.empty())
        return inbox_.front().arrivalUs;
    return nextChatterUs_;
}

void ModulePipe::ArmNotice()
{
    const qint64 next = notice_ && open_ ? NextArrivalUs() : -1;
    if (next < 0) {
        noticeTimer_.stop();
        return;
    }
    // Rounded up: the byte is there when the timer fires.
    noticeTimer_.start(int(qMax<qint64>(0, (next - NowUs() + 999) / 1000)));
}

void ModulePipe::PumpUntil(qint64 untilUs)
{
    const qint64 wholeMs = (untilUs - NowUs()) / 1000;
    if (wholeMs > 0) {
        PumpDelay(int(wholeMs));
        lastPumpUs_ = NowUs();
    } else if (NowUs() - lastPumpUs_ >= kPumpEveryUs) {
        QCoreApplication::processEvents();
        lastPumpUs_ = NowUs();
    }
    const qint64 rest = untilUs - NowUs();
    if (rest > 0 && rest < 1000)
        QThread::usleep(quint64(rest));
}

bool ModulePipe::Open()
{
    open_ = !module_.Gone();
    unplugsAtOpen_ = module_.Unplugs();
    nextChatterUs_ = -1;
    Chatter(NowUs());  // a chattering module starts its clock now, so the notice hears it
    ArmNotice();
    return open_;
}

void ModulePipe::Close()
{
    open_ = false;
    noticeTimer_.stop();
}

bool ModulePipe::Failed() const
{
    return module_.Gone() || (open_ && module_.Unplugs() != unplugsAtOpen_);
}

void ModulePipe::Chatter(qint64 untilUs)
{
    if (!open_ || Failed() || !module_.Chatters()) {
        nextChatterUs_ = -1;
        return;
    }
    if (nextChatterUs_ < 0)
        nextChatterUs_ = NowUs() + kChatterEveryUs;
    for (; nextChatterUs_ <= untilUs; nextChatterUs_ += kChatterEveryUs)
        inbox_.push_back({toHost_.Arrival(nextChatterUs_), SerialModule::kChatterByte});
}

bool ModulePipe::Reset()
{
    inbox_.clear();
    ArmNotice();
    return open_;
}

bool ModulePipe::Write(const QByteArray& bytes)
{
    if (!open_ || Failed())
        return false;  // the bytes go nowhere
    const qint64 now = NowUs();
    for (char b : bytes) {
        // The module answers the moment the byte reaches it; its answer then takes the cable back,
        // unless the late fault holds it back first. The cable keeps everything in order.
        const qint64 atModule = toModule_.Arrival(now);
        Chatter(atModule);
        const QByteArray answer = module_.Feed(b, atModule / 1000);
        const qint64 sent = atModule + module_.TakeDelayMs() * 1000;
        for (char a : answer)
            inbox_.push_back({toHost_.Arrival(sent), a});
    }
    ArmNotice();
    return true;
}

QByteArray ModulePipe::ReadAvailable()
{
    QByteArray out;
    const qint64 now = NowUs();
    Chatter(now);
    while (!inbox_.empty() && inbox_.front().arrivalUs <= now) {
        out.append(inbox_.front().byte);
        inbox_.pop_front();
    }
    ArmNotice();
    return out;
}

bool ModulePipe::WaitForInput(int timeoutMs)
{
    if (!open_)
        return false;
    const qint64 deadline = NowUs() + qint64(qMax(0, timeoutMs)) * 1000;
    for (;;) {
        const qint64 now = NowUs();
        Chatter(now);
        // The next byte on its way, or the next one the module will send on its own.
        qint64 next = inbox_.empty() ? -1 : inbox_.front().arrivalUs;
        if (next < 0 && nextChatterUs_ >= 0)
            next = nextChatterUs_;
        if (next >= 0 && next <= now)
            return true;
        if (next < 0 || next > deadline) {
            // Nothing comes in time.
            if (deadline > now)
                PumpUntil(deadline);
            return open_ && !inbox_.empty() && inbox_.front().arrivalUs <= deadline;
        }
        PumpUntil(next);
        if (!open_)
            return false;
    }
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
