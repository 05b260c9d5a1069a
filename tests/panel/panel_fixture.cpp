/*
 * The view records each value the panel core shows. For sliders, track bars and spin edits it also
 * clamps the value and reports a changed one back to the live panel, as the widgets would. The rig
 * wires view, live panel and flows to one link and connects at construction. A test can then poll
 * the mirror for values the module sends unasked.
 */
#include "panel_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>

namespace kj65::test {

void PanelRecordingView::ShowControl(const t_panel_control& c, int value)
{
    const bool reports = c.kind == t_panel_kind::slider || c.kind == t_panel_kind::trackbar ||
                         c.kind == t_panel_kind::spin;
    // Only reporting kinds are clamped. A 0..127 drawbar shown 200 holds 127, and since that
    // differs from what it held, it reports 127 back.
    const int held = reports ? std::clamp(value, c.min, c.max) : value;
    const auto before = controls.find(c.param);
    // A control shown for the first time counts as changed.
    const bool changed = before == controls.end() || before->second != held;
    controls[c.param] = held;
    // Re-showing a value the control already holds reports nothing, so an unchanged snapshot sends
    // nothing back.
    if (reports && changed && live)
        live->ControlChanged(c, held);
}

void PanelRecordingView::SelectVoice(t_manual manual, int index, bool storeList)
{
    voiceGet[int(manual)] = index;
    // Indices at or beyond the store list's length leave no store destination (-1), as factory
    // voice 20 does in the flows test.
    if (storeList)
        voiceSet[int(manual)] = index < PanelFlows::kVoicesStore ? index : -1;
}

PanelRig::PanelRig()
{
    // Without this pointer the view's reports would reach no one.
    view.live = &live;
    link.Connect(true);
    StartTrace();
}

QStringList PanelRig::LogLines() const
{
    QStringList out;
    // Keeps log lines ("# ") and warnings or errors ("### "); every other line is a trace.
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("# ")) || l.startsWith(QLatin1String("### ")))
            out << l;
    return out;
}

bool PanelRig::AwaitMirror(ParamNumber param, int value)
{
    // Events run 10 ms at a time for up to three seconds so the link can carry the module's
    // messages into the mirror. The final re-read counts a value that lands just as the deadline
    // passes.
    const QDeadlineTimer deadline(3000);
    while (ctx.mirror.Get(param) != value && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ctx.mirror.Get(param) == value;
}

}  // namespace kj65::test
