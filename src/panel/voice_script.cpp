/*
 * Checks a voice backup script line by line before a restore sends any of it. VoiceManuals
 * supplies each manual's select number, store number and drawbar ranges. The check keeps the
 * manual and voice of the latest select line and uses them to judge every later drawbar and store
 * line. It stops at the first offending line and reports its 1-based number; a file that passes
 * reports how many store lines it holds.
 */
#include "panel/voice_script.h"

#include "common/text_file.h"
#include "presetformat/preset_block_file.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kj65 {

namespace {

constexpr int kVoicesPerManual = 16;
constexpr int kMaxValue = 255;  // a parameter value is one byte
constexpr int kShownChars = 60;  // of an offending line in a message

// The line as a message shows it: control characters escaped, cut when long.
QString Shown(const QString& line)
{
    // The cut is measured on the raw line, so the "..." is added only when the line itself is
    // longer than 60 characters, not when escaping lengthens it.
    const QString escaped = preset::EscapedName(line.left(kShownChars));
    return line.size() > kShownChars ? escaped + QStringLiteral("...") : escaped;
}

bool IsDrawbar(const t_voice_manual& m, ParamNumber n)
{
    // Ranges are half-open: the Pedal manual accepts 1032..1043 and 1072..1075.
    for (const t_param_range& r : m.drawbars)
        if (n >= r.first && n < r.first + r.count)
            return true;
    return false;
}

}  // namespace

const QList<t_voice_manual>& VoiceManuals()
{
    // Built once on first use. The list order is the manual index k that a check records for a
    // select line, and the order in which the backup reads the manuals.
    static const QList<t_voice_manual> manuals{
        {"Upper", 1269, 901, {{1000, 12}}},
        {"Lower", 1270, 902, {{1016, 12}}},
        {"Pedal", 1271, 903, {{1032, 12}, {1072, 4}}},  // 16' .. mixtures, then the B3/H100 drawbars
    };
    return manuals;
}

t_voice_script_check CheckVoiceScript(const QString& path)
{
    // A path that is not a regular file, such as a folder, is treated like a file that cannot be
    // read.
    const std::optional<QStringList> lines = QFileInfo(path).isFile() ? ReadTextLines(path) : std::nullopt;
    if (!lines)
        return {false, 0, 0, QStringLiteral("cannot be read")};
    // Only digits, one to five on each side of "=", with optional surrounding whitespace; noValue
    // picks out "n=" lines so their message can name the missing reply.
    static const QRegularExpression command(QStringLiteral("^\\s*(\\d{1,5})=(\\d{1,5})\\s*$"));
    static const QRegularExpression noValue(QStringLiteral("^\\s*\\d{1,5}=\\s*$"));
    const QList<t_voice_manual>& manuals = VoiceManuals();
    int manual = -1;  // the manual and voice the last select line chose
    int voice = -1;
    int stores = 0;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QString& line = lines->at(i);
        // A "/" counts as a comment only in the first column; an indented "/" line fails the
        // command match below.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;  // comments and blank lines are never sent
        const int number = int(i + 1);
        const auto refuse = [&](const QString& why) {
            return t_voice_script_check{false, 0, number,
                                        QStringLiteral("line %1 \"%2\" %3").arg(number).arg(Shown(line), why)};
        };
        const QRegularExpressionMatch m = command.match(line);
        if (!m.hasMatch())
            return refuse(noValue.match(line).hasMatch() ? QStringLiteral("has no value (the backup got no reply for it)")
                                                         : QStringLiteral("is not a line a voice backup writes"));
        const ParamNumber n = m.captured(1).toInt();
        const int v = m.captured(2).toInt();
        bool known = false;
        // One number may be the select or the store of a manual; the loop stops at the first
        // manual it matches.
        for (int k = 0; k < manuals.size() && !known; ++k) {
            const t_voice_manual& mk = manuals[k];
            if (n == mk.select) {
                if (v >= kVoicesPerManual)
                    return refuse(QStringLiteral("selects a voice outside 0..%1").arg(kVoicesPerManual - 1));
                manual = k;
                voice = v;
                known = true;
            } else if (n == mk.store) {
                // A store must repeat the latest select exactly: "1270=3" then "902=3" passes, but
                // "901=3" after it is refused. Repeated stores of the same select all pass and all
                // count.
                if (manual != k || voice != v)
                    return refuse(QStringLiteral("stores a voice the script did not select before it"));
                ++stores;
                known = true;
            }
        }
        if (known)
            continue;
        // A drawbar line is judged only against the manual of the latest select, so an Upper
        // drawbar after a Lower select is refused.
        if (manual < 0 || !IsDrawbar(manuals[manual], n))
            return refuse(manual < 0 ? QStringLiteral("sets a value before any voice is selected")
                                     : QStringLiteral("is not a drawbar of the %1 voice").arg(QLatin1String(manuals[manual].name)));
        if (v > kMaxValue)
            return refuse(QStringLiteral("sets a value above %1").arg(kMaxValue));
    }
    // Selects and drawbars with no store line are refused as a whole file, with line number 0.
    if (stores == 0)
        return {false, 0, 0, QStringLiteral("holds no voice")};
    return {true, stores, 0, {}};
}

}  // namespace kj65
