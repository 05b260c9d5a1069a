#include "panel_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <algorithm>

namespace kj65::test {

void RecordingView::ShowControl(const t_panel_control& c, int value)
{
    const bool reports = c.kind == t_panel_kind::slider || c.kind == t_panel_kind::trackbar ||
                         c.kind == t_panel_kind::spin;
    const int held = reports ? std::clamp(value, c.min, c.max) : value;
    const auto before = controls.find(c.param);
    const bool changed = before == controls.end() || before->second != held;
    controls[c.param] = held;
    if (reports && changed && live)
        live->ControlChanged(c, held);
}

void RecordingView::SelectVoice(t_manual manual, int index, bool storeList)
{
    voiceGet[int(manual)] = index;
    if (storeList)
        voiceSet[int(manual)] = index < PanelFlows::kVoicesStore ? index : -1;
}

PanelRig::PanelRig()
{
    view.live = &live;
    link.SetTransports(nullptr, &midi);
    link.SetPrompter(&prompter);
    QObject::connect(&ctx.log, &LinkLog::linesAppended, [this](const QStringList& l) { lines << l; });
    link.Connect(true);
    ctx.state.DebugMessages = true;  // the trace of what goes out
    QCoreApplication::processEvents();
    lines.clear();
    taken_ = 0;
}

QStringList PanelRig::TakeSent()
{
    QCoreApplication::processEvents();
    static const QRegularExpression command(QStringLiteral("^(WEN=\\d|\\d+[=?].*)$"));
    static const QRegularExpression set(QStringLiteral("^\\* SysEx (SetVal \\d+ to -?\\d+)$"));
    QStringList sent;
    const QStringList fresh = lines.mid(taken_);
    taken_ = int(lines.size());
    for (const QString& line : fresh) {
        if (command.match(line).hasMatch())
            sent << line;
        else if (const auto m = set.match(line); m.hasMatch())
            sent << m.captured(1);
    }
    return sent;
}

QStringList PanelRig::LogLines() const
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("# ")) || l.startsWith(QLatin1String("### ")))
            out << l;
    return out;
}

bool PanelRig::AwaitMirror(ParamNumber param, int value)
{
    const QDeadlineTimer deadline(3000);
    while (ctx.mirror.Get(param) != value && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ctx.mirror.Get(param) == value;
}

}  // namespace kj65::test
