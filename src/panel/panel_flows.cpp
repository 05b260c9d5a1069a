/*
 * Carries out the panel's connect, refresh, preset and voice recall and store, and function-key
 * selection as command sequences on the link, telling the view what to show and letting the live
 * core read the panel values. Recalls send "WEN=0" and then the current-preset or current-voice
 * parameter. Stores wrap their store command between "WEN=1" and "WEN=0". The on-screen keyboard's
 * notes go out through the link and are forgotten, without note offs, when the link disconnects.
 * FormKeyDown keeps the last preset or manual letter as the target of later F-keys.
 */
#include "panel/panel_flows.h"

#include "link/link.h"
#include "link/reply_parse.h"
#include "panel/panel_live.h"

#include <Qt>

namespace kj65 {

namespace {

constexpr ParamNumber kStorePreset = 900;
// Example: storing lower voice 4 sends "902=4", since lower is manual 1.
constexpr ParamNumber kStoreVoiceFirst = 901;  // 901..903: upper, lower, pedal

// Indexed by int(t_manual): upper, lower, pedal.
const char* const kManualNames[kManuals] = {"Upper", "Lower", "Pedal"};

}  // namespace

PanelFlows::PanelFlows(Link& link, PanelLive& live, PanelView& view, QObject* parent)
    : QObject(parent),
      link_(link),
      live_(live),
      view_(view),
      notes_([this](int channel, int note, int velocity) { link_.SendNote(channel, note, velocity); })
{
    // A link that went away takes no note offs any more.
    connect(&link_, &Link::connectedChanged, this, [this](bool connected) {
        // Forget rather than AllOff: on a lost link the records are dropped without sending note
        // offs.
        if (!connected)
            notes_.Forget();
    });
}

void PanelFlows::Switch(const QString& command)
{
    // Unconfirmed, the module keeps its mode: the exchanges that follow report the link.
    link_.Command(command, kCommandTimeoutMs);
}

bool PanelFlows::Recall(const QString& command, int timeoutMs, const QString& what)
{
    const LinkResult r = link_.Command(command, timeoutMs);
    if (!r)
        link_.LogLine(QStringLiteral("### ERROR: ") + what + QStringLiteral(" failed: ") + r.Describe());
    return r.Ok();
}

QString PanelFlows::PresetNameQuery(int preset, int timeoutMs)
{
    if (preset < 0 || preset >= kPresets)
        return {};  // no preset selected: 9800 - 1 would be another parameter
    // Unanswered, the name shows empty rather than a text that is not the preset's.
    const LinkResult r = link_.Command(QString::number(param::PresetName + preset) + QLatin1Char('?'), timeoutMs);
    return r ? BracketText(r.reply, 0) : QString();
}

void PanelFlows::Connect(int presetIndex)
{
    // The board info must be read before the firmware check. The snapshot and "9900=1" follow only
    // with valid firmware, and the preset name is queried and shown whether or not the connection
    // succeeded.
    link_.ClearLog();
    link_.Connect(false);
    if (link_.IsConnected() && link_.ReadBoardInfo()) {
        Switch(QStringLiteral("9903=0"));
        if (link_.BoardInfo.FirmwareVersion < kFirmwareFirstValid) {
            view_.ShowLogWindow();
            view_.Warn(QStringLiteral("WARNING: Firmware deprecated, params invalid. Please run KJ6.5 Updater first."));
            link_.LogLine(QStringLiteral("### WARNING: Firmware deprecated, params invalid."));
            link_.LogLine(QStringLiteral("### Please run KJ6.5 Updater first."));
        } else {
            // The busy lamp is switched on for at least 1000 ms before the snapshot read.
            view_.SetPanelBusy(true, 1000);
            live_.ReadPanelSnapshot();
            Switch(QStringLiteral("9900=1"));
        }
    } else {
        view_.ShowLogWindow();
    }
    presetName_ = PresetNameQuery(presetIndex, 1000);
    view_.ShowPresetName(presetName_);
    view_.SetPanelBusy(true, 100);
}

void PanelFlows::Disconnect()
{
    notes_.AllOff();
    link_.Disconnect();
}

void PanelFlows::Refresh(int presetIndex)
{
    // The name is shown both before and after the snapshot read, and the preset item mask is read
    // last.
    Switch(QStringLiteral("9900=1"));
    presetName_ = PresetNameQuery(presetIndex, 500);
    view_.ShowPresetName(presetName_);
    view_.SetPanelBusy(true, 1000);
    live_.ReadPanelSnapshot();
    view_.ShowPresetName(presetName_);
    live_.ReadPresetItemMask();
}

void PanelFlows::RecallPreset(int preset)
{
    // An out-of-range preset is ignored, with nothing logged or shown.
    if (preset < 0 || preset >= kPresets)
        return;
    const QString what = QStringLiteral("Retrieve Overall Preset ") + QString::number(preset);
    link_.LogLine(QStringLiteral("# ") + what);
    presetName_ = PresetNameQuery(preset, 500);
    view_.ShowPresetName(presetName_);
    Switch(QStringLiteral("9900=1"));
    Switch(QStringLiteral("WEN=0"));
    // The preset is written to 1268 with a 1500 ms timeout. A failure is only logged by Recall:
    // the view still selects the preset and the lamp still lights.
    Recall(QString::number(panel::kCurrentPreset) + QLatin1Char('=') + QString::number(preset), 1500, what);
    view_.SelectPreset(preset);
    view_.SetPanelBusy(true, 500);
}

bool PanelFlows::StorePreset(int preset, const QString& name)
{
    if (preset < 0 || preset >= kPresets) {
        link_.LogLine(QStringLiteral("### ERROR: Store to Overall Preset: no preset number selected, nothing stored"));
        return false;
    }
    presetName_ = name;
    view_.SetPanelBusy(true, 200);
    // The name goes first, with a 300 ms timeout. A failure other than refused logs a warning, but
    // the store goes ahead in either case.
    const LinkResult named = link_.Command(QString::number(param::PresetName) + QLatin1Char('=') + name, 300);
    if (!named && named.outcome != Outcome::refused)  // a refused text is logged already
        link_.LogLine(QStringLiteral("### WARNING: Preset name not taken: ") + named.Describe());
    const QString n = QString::number(preset);
    const QString what = QStringLiteral("Store to Overall Preset ") + n;
    link_.LogLine(QStringLiteral("# ") + what);
    return RunStore(QString::number(kStorePreset) + QLatin1Char('=') + n, what);
}

bool PanelFlows::RunStore(const QString& command, const QString& what)
{
    Switch(QStringLiteral("WEN=1"));
    const LinkResult stored = link_.Command(command, kStoreTimeoutMs);
    // "WEN=0" is sent whether or not the store succeeded, so write-enable is switched off at the
    // end of every RunStore.
    Switch(QStringLiteral("WEN=0"));
    if (!stored) {
        link_.LogLine(QStringLiteral("### ERROR: ") + what + QStringLiteral(" failed: ") + stored.Describe());
        return false;
    }
    link_.LogLine(QStringLiteral("# Done!"));
    return true;
}

void PanelFlows::RecallVoice(t_manual manual, int voice)
{
    if (voice < 0 || voice >= kVoicesRecall)
        return;
    const int m = int(manual);
    view_.SetPanelBusy(true, 200);
    view_.SelectVoice(manual, voice, true);
    const QString n = QString::number(voice);
    const QString what = QStringLiteral("Retrieve %1 Voice ").arg(QLatin1String(kManualNames[m])) + n;
    link_.LogLine(QStringLiteral("# ") + what);
    Switch(QStringLiteral("9900=1"));
    Switch(QStringLiteral("WEN=0"));
    // The current-voice parameter is kCurrentUpper + manual: upper 1269, lower 1270, pedal 1271.
    Recall(QString::number(panel::kCurrentUpper + m) + QLatin1Char('=') + n, 500, what);
}

bool PanelFlows::StoreVoice(t_manual manual, int voice)
{
    const int m = int(manual);
    // The store range (kVoicesStore) is checked separately from the recall range (kVoicesRecall).
    if (voice < 0 || voice >= kVoicesStore) {
        link_.LogLine(QStringLiteral("### ERROR: Store %1 Voice: no voice number (0..15) selected, nothing stored")
                          .arg(QLatin1String(kManualNames[m])));
        return false;
    }
    view_.SetPanelBusy(true, 200);
    const QString n = QString::number(voice);
    const QString what = QStringLiteral("Store to Voice ") + n;
    link_.LogLine(QStringLiteral("# ") + what);
    return RunStore(QString::number(kStoreVoiceFirst + m) + QLatin1Char('=') + n, what);
}

// Space, C and O target presets, and U, L and P target a manual; Escape means 0 and F1..F12 mean
// 1..12. Example: after U, F3 selects upper voice 3. After Space, Escape selects and recalls
// preset 0.
bool PanelFlows::FormKeyDown(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Space:
    case Qt::Key_C:
    case Qt::Key_O:
        assign_ = t_fkey_assign::preset;
        break;
    case Qt::Key_U:
        assign_ = t_fkey_assign::upper;
        break;
    case Qt::Key_L:
        assign_ = t_fkey_assign::lower;
        break;
    case Qt::Key_P:
        assign_ = t_fkey_assign::pedal;
        break;
    default: {
        int number = -1;
        if (qtKey == Qt::Key_Escape)
            number = 0;
        else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
            number = qtKey - Qt::Key_F1 + 1;
        if (number < 0)
            return false;
        if (assign_ == t_fkey_assign::preset) {
            view_.SelectPreset(number);
            RecallPreset(number);
        } else {
            // The manual is int(assign_) - 1, so each manual value of t_fkey_assign must be
            // exactly one above its t_manual value; an F-key here only selects a voice in the
            // view.
            view_.SelectVoice(t_manual(int(assign_) - 1), number, true);
        }
        return true;
    }
    }
    // Only the assignment letters reach this point; the view shows the new target.
    view_.ShowFKeyAssign(int(assign_));
    return false;  // letters are still typed
}

}  // namespace kj65
