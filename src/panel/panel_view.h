#pragma once
// What the panel's core needs from its window. Every call has a do-nothing default, so the core
// runs in tests without a window; a view that is never shown shows nothing.

#include "panel/control_map.h"
#include "panel/display_rules.h"

#include <QString>

namespace kj65 {

enum class t_manual { upper = 0, lower = 1, pedal = 2 };
inline constexpr int kManuals = 3;

class PanelView {
public:
    virtual ~PanelView() = default;

    // The window is on the screen: the snapshot and the poll show values only then.
    virtual bool PanelShown() const { return false; }
    // Puts value on the control of row c. A slider, track bar, spin edit, check box or tab whose
    // value changes reports the change back as a user change would (a value it cannot show comes
    // back clamped); a combo box does not.
    virtual void ShowControl(const t_panel_control& /*c*/, int /*value*/) {}
    // LabelValue, the value monitor.
    virtual void ShowMonitor(const QString& /*text*/) {}
    virtual void ShowGating(const t_gating_display& /*d*/) {}
    virtual void ShowBusbarEnables(const t_busbar_display& /*d*/) {}
    // ComboBoxGetPreset and ComboBoxSetPreset.
    virtual void SelectPreset(int /*index*/) {}
    // The manual's "Get Voice #" list; the "Store ... to" list too when storeList.
    virtual void SelectVoice(t_manual /*manual*/, int /*index*/, bool /*storeList*/) {}
    // CheckBit0..CheckBit7 from the low 8 bits of mask; sends nothing.
    virtual void ShowPresetMask(int /*mask*/) {}
    virtual void ShowPresetName(const QString& /*name*/) {}
    // LED_busy: on for durationMs, or off at once.
    virtual void SetPanelBusy(bool /*on*/, int /*durationMs*/) {}
    // ComboBoxFKeyAssign.
    virtual void ShowFKeyAssign(int /*index*/) {}
    virtual void ShowLogWindow() {}
    // A warning box with an OK button.
    virtual void Warn(const QString& /*text*/) {}
};

}  // namespace kj65
