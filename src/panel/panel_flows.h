#pragma once
// The panel window's commands: connect and refresh, recall and store of presets and voices,
// the preset name, the F-key shortcuts and the keyboard's notes.

#include "panel/keyboard_notes.h"
#include "panel/panel_view.h"

#include <QObject>
#include <QString>

namespace kj65 {

class Link;
class PanelLive;

// What F1..F12 and ESC select.
enum class t_fkey_assign { preset = 0, upper = 1, lower = 2, pedal = 3 };

class PanelFlows : public QObject {
    Q_OBJECT
public:
    static constexpr int kPresets = 100;
    static constexpr int kVoicesRecall = 40;  // 16..39 are the factory's
    static constexpr int kVoicesStore = 16;
    static constexpr double kFirmwareFirstValid = 5.56;

    PanelFlows(Link& link, PanelLive& live, PanelView& view, QObject* parent = nullptr);

    // Connects (with the port dialog), reads the panel and the preset name of presetIndex.
    void Connect(int presetIndex);
    // Ends every note, then closes the link.
    void Disconnect();
    void Refresh(int presetIndex);

    void RecallPreset(int preset);
    // preset -1: no destination selected; nothing is sent. True when the module stored it.
    bool StorePreset(int preset, const QString& name);
    void RecallVoice(t_manual manual, int voice);
    // voice -1: no destination selected; nothing is sent. True when the module stored it.
    bool StoreVoice(t_manual manual, int voice);

    // "9800" + preset + "?": the name between the brackets of the reply.
    QString PresetNameQuery(int preset, int timeoutMs);
    const QString& CurrentPresetName() const { return presetName_; }
    void SetCurrentPresetName(const QString& name) { presetName_ = name; }

    t_fkey_assign FKeyAssign() const { return assign_; }
    void SetFKeyAssign(t_fkey_assign assign) { assign_ = assign; }
    // A key the window saw before its controls; true when it is consumed (ESC, F1..F12).
    bool FormKeyDown(int qtKey);

    KeyboardNotes& Notes() { return notes_; }

private:
    static constexpr int kCommandTimeoutMs = 200;
    static constexpr int kStoreTimeoutMs = 500;
    // A mode switch (9900, 9903, WEN).
    void Switch(const QString& command);
    // A recall command; "### ERROR: <what> failed: ..." when the module did not take it.
    bool Recall(const QString& command, int timeoutMs, const QString& what);
    // The store command with writing enabled around it; "# Done!" only when the module took it,
    // else "### ERROR: <what> failed: ...".
    bool RunStore(const QString& command, const QString& what);

    Link& link_;
    PanelLive& live_;
    PanelView& view_;
    QString presetName_ = QStringLiteral("(undefined)");
    t_fkey_assign assign_ = t_fkey_assign::preset;
    KeyboardNotes notes_;
};

}  // namespace kj65
