#include "panel/panel_live.h"

#include "link/event_wait.h"
#include "link/link.h"
#include "link/reply_parse.h"
#include "panel/display_rules.h"
#include "panel/panel_view.h"

namespace kj65 {

namespace {
constexpr int kEditPageBytes = param::EditPageLast - param::EditPageFirst + 1;
constexpr int kSnapshotBusyMs = 200;

bool InEditPage(ParamNumber n) { return n >= param::EditPageFirst && n <= param::EditPageLast; }
bool Sendable(ParamNumber n) { return n >= panel::kSendFirst && n <= panel::kSendLast; }
}  // namespace

PanelLive::PanelLive(Link& link, PanelView& view, QObject* parent) : QObject(parent), link_(link), view_(view) {}

int PanelLive::PanelValue(ParamNumber param) const
{
    return param >= 0 && param <= param::EditPageLast ? values_[size_t(param)] : 0;
}

void PanelLive::SetPanelValue(ParamNumber param, int value)
{
    if (InEditPage(param))
        values_[size_t(param)] = value;
}

void PanelLive::ControlChanged(const t_panel_control& c, int value)
{
    switch (c.kind) {
    case t_panel_kind::spin:
        if (value < panel::kGmValueLimit)
            SendPanelValue(c.param, value);
        break;
    case t_panel_kind::combo:
        if (value >= 0)  // a combo box without a selection has nothing to send
            SendPanelValue(c.param, value);
        break;
    case t_panel_kind::tab:
        SendPanelValue(c.param, value);
        if (c.param == panel::kPercOn || c.param == panel::kEnaDry)
            ShowPanelValue(c.param, value);
        break;
    default:
        SendPanelValue(c.param, value);
        break;
    }
}

void PanelLive::SendPanelValue(ParamNumber param, int value)
{
    view_.ShowMonitor(QString::number(param) + QStringLiteral(": ") + QString::number(value));
    link_.Context().mirror.Set(param, quint8(value & 0xFF));
    if (!Sendable(param))
        return;
    if (sending_) {
        waiting_[param] = value;
        return;
    }
    if (value != values_[size_t(param)])
        Transmit(param, value);
}

// Sends value and then whatever came in meanwhile. The pacing wait and the reply wait both run
// the event loop, so a drag goes on moving the control; its latest position waits here and goes
// out once the module has answered the one before.
void PanelLive::Transmit(ParamNumber param, int value)
{
    sending_ = true;
    waiting_[param] = value;
    while (!waiting_.empty()) {
        const ParamNumber n = waiting_.begin()->first;
        if (lastSend_.isValid() && lastSend_.elapsed() < kPaceMs)
            PumpDelay(int(kPaceMs - lastSend_.elapsed()));
        const auto it = waiting_.find(n);  // the latest value, should it have changed meanwhile
        const int v = it->second;
        waiting_.erase(it);
        if (v == values_[size_t(n)])
            continue;
        lastSend_.start();
        // A refused or unanswered value is in the log (the set and the transport write it); the
        // control keeps the user's position, and the next move sends anew.
        link_.Set(n, v, kSetTimeoutMs);
        values_[size_t(n)] = v;
    }
    sending_ = false;
}

void PanelLive::ShowPanelValue(ParamNumber param, int value)
{
    if (!Sendable(param))
        return;
    values_[size_t(param)] = value;
    switch (param) {
    case panel::kGatingMode:
        if (value >= 0 && value < kGatingStates) {
            gatingState_ = value;
            view_.ShowGating(GatingDisplay(value));
        }
        ShowGatingAndBusbars();
        return;
    case panel::kCurrentPreset:
        view_.SelectPreset(value);
        return;
    case panel::kCurrentUpper:
    case panel::kCurrentUpper + 1:
    case panel::kCurrentUpper + 2:
        view_.SelectVoice(t_manual(param - panel::kCurrentUpper), value, false);
        return;
    default:
        break;
    }
    if (param == panel::kPercOn)
        percOn_ = value > 0;
    if (param == panel::kEnaDry)
        enaDry_ = value > 0;
    if (param == panel::kPercOn || param == panel::kEnaDry)
        ShowGatingAndBusbars();
    if (const t_panel_control* c = ControlFor(param))
        view_.ShowControl(*c, value);
}

void PanelLive::ShowGatingAndBusbars() { view_.ShowBusbarEnables(BusbarDisplay(gatingState_, percOn_, enaDry_)); }

void PanelLive::ShowChanged(ParamNumber first, ParamNumber last, ParamNumber shownLast)
{
    const ParamMirror& mirror = link_.Context().mirror;
    for (ParamNumber n = first; n <= last; ++n) {
        const int v = mirror.Get(n);
        if (v == values_[size_t(n)])
            continue;
        if (n <= shownLast)
            ShowPanelValue(n, v);  // stores it before the control moves
        else
            values_[size_t(n)] = v;
    }
}

bool PanelLive::ReadPanelSnapshot()
{
    if (!view_.PanelShown())
        return false;
    view_.SetPanelBusy(true, kSnapshotBusyMs);
    link_.LogLine(QStringLiteral("# Get Panel/Drawbar Snaphot from KJ6.5"));
    const bool ok = link_.Read(t_block_request::edit_pages).Ok();
    if (ok) {
        const QByteArray page = link_.Context().data.Read(0, kEditPageBytes);
        for (int i = 0; i < page.size(); ++i)
            link_.Context().mirror.Set(param::EditPageFirst + i, quint8(page[i]));
    }
    ShowChanged(param::EditPageFirst, panel::kSendLast, panel::kSendLast);
    return ok;
}

void PanelLive::Poll()
{
    // A send in progress owns its parameters' entries until the module has answered.
    if (!view_.PanelShown() || sending_)
        return;
    ShowChanged(param::EditPageFirst, param::EditPageLast, panel::kSendLast);
}

int PanelLive::ReadPresetItemMask()
{
    int mask = link_.Context().mirror.Get(panel::kPresetItemMask);
    if (link_.IsConnected()) {
        const LinkResult r = link_.Command(QString::number(panel::kPresetItemMask) + QLatin1Char('?'), kMaskTimeoutMs);
        if (r)
            mask = ReplyInt(r.reply);
        else  // an error reply carries other numbers, a missing one none: keep the last value known
            link_.LogLine(QStringLiteral("### ERROR: Preset item mask not read: ") +
                          (r.reply.isEmpty() ? r.Describe() : r.reply));
    }
    view_.ShowPresetMask(mask);
    return mask;
}

bool PanelLive::WritePresetItemMask(int mask)
{
    LinkResult result = link_.Command(QStringLiteral("WEN=1"), kMaskTimeoutMs);
    if (result)
        result = link_.Command(QString::number(panel::kPresetItemMask) + QLatin1Char('=') + QString::number(mask),
                               kMaskTimeoutMs);
    link_.Command(QStringLiteral("WEN=0"), kMaskTimeoutMs);
    if (!result) {
        link_.LogLine(QStringLiteral("### ERROR: Preset item mask not written: ") + result.Describe());
        ReadPresetItemMask();
        return false;
    }
    link_.Context().mirror.Set(panel::kPresetItemMask, quint8(mask & 0xFF));
    return true;
}

}  // namespace kj65
