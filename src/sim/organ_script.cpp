/*
 * Parses and plays timed parameter changes. ParseOrganScript turns text into t_organ_change
 * entries, and DemoOrganScript gives a fixed list of them. OrganScriptPlayer walks a list with one
 * single-shot timer, calling apply for each entry. Each delay counts from the change before it,
 * not from Start, so a delay of 0 applies right after the previous change.
 */
#include "sim/organ_script.h"

#include <QRegularExpression>

namespace kj65 {

std::optional<QList<t_organ_change>> ParseOrganScript(const QString& text, QString* error)
{
    // One to six digits of delay, one to four of parameter and one to three of value, with spaces
    // allowed around "=": "250 1000=127" matches, "250 1000=1270" does not.
    static const QRegularExpression line(QStringLiteral("^(\\d{1,6})\\s+(\\d{1,4})\\s*=\\s*(\\d{1,3})$"));
    QList<t_organ_change> changes;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString l = lines[i].trimmed();
        if (l.isEmpty() || l.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch()) {
            if (error)
                *error = QStringLiteral("line %1: \"%2\" is not \"<ms> <parameter>=<value>\"").arg(i + 1).arg(l);
            return std::nullopt;
        }
        changes.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    return changes;
}

QList<t_organ_change> DemoOrganScript()
{
    return {
        {4000, 1000, 127}, {300, 1001, 127}, {300, 1002, 127},  // 888 on the upper manual
        {800, 1128, 255},  {400, 1131, 255},                    // percussion on, third
        {800, 1132, 255},  {600, 1134, 255}, {1500, 1135, 255}, // vibrato upper, rotary fast
        {1500, 1135, 0},   {800, 1005, 96},  {300, 1008, 127},  // slow again, 2' and 1'
        {800, 1267, 1},                                         // H100 gating
        {1200, 1016, 64},  {300, 1018, 96},                     // lower manual
        {1500, 1080, 100},                                      // master volume
        // and everything back, so that the demonstration can start again
        {3000, 1267, 0},   {300, 1128, 0},   {0, 1131, 0},     {0, 1132, 0}, {0, 1134, 0},
        {300, 1000, 0},    {0, 1001, 0},     {0, 1002, 0},     {0, 1005, 0}, {0, 1008, 0},
        {300, 1016, 0},    {0, 1018, 0},     {300, 1080, 120},
    };
}

OrganScriptPlayer::OrganScriptPlayer(QList<t_organ_change> changes, Apply apply, QObject* parent)
    : QObject(parent), changes_(std::move(changes)), apply_(std::move(apply))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &OrganScriptPlayer::Next);
}

void OrganScriptPlayer::Start()
{
    next_ = 0;
    if (changes_.isEmpty()) {
        emit finished();
        return;
    }
    // Calling Start again begins from the first change, and restarting the timer drops any shot
    // still pending.
    timer_.start(changes_.first().delayMs);
}

void OrganScriptPlayer::Next()
{
    const t_organ_change& c = changes_[next_++];
    apply_(c.param, c.value);
    if (next_ < changes_.size())
        timer_.start(changes_[next_].delayMs);
    else
        emit finished();
}

}  // namespace kj65
