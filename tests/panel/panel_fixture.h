#pragma once
// A panel core connected over MIDI to a fresh in-process virtual module, with a view that
// records what the core shows and answers like the widgets do, and a trace of what went out.

#include "module_link_fixture.h"
#include "panel/panel_flows.h"
#include "panel/panel_live.h"
#include "panel/panel_view.h"

#include <QStringList>

#include <map>
#include <optional>

namespace kj65::test {

// Records what the core shows. Like a widget, a slider, track bar or spin edit reports a value
// it took (clamped to its range) back as a change; tabs and combo boxes report nothing.
class PanelRecordingView : public PanelView {
public:
    bool PanelShown() const override { return shown; }
    void ShowControl(const t_panel_control& c, int value) override;
    void ShowGating(const t_gating_display& d) override { gating = d; }
    void ShowBusbarEnables(const t_busbar_display& d) override { busbars = d; }
    void SelectPreset(int index) override { preset = index; }
    void SelectVoice(t_manual manual, int index, bool storeList) override;
    void ShowPresetMask(int m) override { mask = m; }
    void ShowPresetName(const QString& name) override { presetName = name; }
    void ShowFKeyAssign(int index) override { fkeyAssign = index; }
    void Warn(const QString& text) override { warnings << text; }

    PanelLive* live = nullptr;
    bool shown = true;
    std::map<ParamNumber, int> controls;  // what each control holds
    std::optional<t_gating_display> gating;
    std::optional<t_busbar_display> busbars;
    int preset = -2;
    int voiceGet[kManuals] = {-2, -2, -2};
    int voiceSet[kManuals] = {-2, -2, -2};
    int mask = -2;
    QString presetName;
    int fkeyAssign = -1;
    QStringList warnings;
};

// Connected at once, with the trace of what goes out running.
struct PanelRig : ModuleLink {
    PanelRig();
    // The log lines so far (not the traces).
    QStringList LogLines() const;
    // Runs events until the mirror holds value for param (a value the module sent on its own).
    bool AwaitMirror(ParamNumber param, int value);

    PanelRecordingView view;
    PanelLive live{link, view};
    PanelFlows flows{link, live, view};
};

}  // namespace kj65::test
