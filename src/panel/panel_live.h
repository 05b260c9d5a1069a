#pragma once
// The live side of the tab/drawbar panel: the values the panel last showed or sent, the gating
// mode and the two tab flags that drive the display, the one path by which a control's value
// goes to the module, the path that puts a module value on its control, the snapshot, the 100 ms
// poll of the parameter mirror and the preset item mask.

#include "link/link_types.h"
#include "panel/control_map.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <map>

namespace kj65 {

class Link;
class PanelView;

class PanelLive : public QObject {
    Q_OBJECT
public:
    static constexpr int kSetTimeoutMs = 500;
    static constexpr int kPaceMs = 20;  // at least this long between two sends
    static constexpr int kMaskTimeoutMs = 200;

    PanelLive(Link& link, PanelView& view, QObject* parent = nullptr);

    // PanelValues entry of param (0 outside 0..1511).
    int PanelValue(ParamNumber param) const;
    int GatingState() const { return gatingState_; }
    bool PercOn() const { return percOn_; }
    bool EnaDry() const { return enaDry_; }

    // A control of the map changed (by the user, or by a value shown on it): the kind's rule
    // decides what goes to the module.
    void ControlChanged(const t_panel_control& c, int value);

    // The monitor and the mirror always; to the module only for 1000..1497 and a value that
    // differs from PanelValues. One send at a time: a value that arrives while a send waits for
    // its reply or for its pacing is kept, the latest per parameter, and sent when that send is
    // done.
    void SendPanelValue(ParamNumber param, int value);
    // Puts a value on its control without sending it (1000..1497).
    void ShowPanelValue(ParamNumber param, int value);
    // Keeps the value in PanelValues only (1000..1511).
    void SetPanelValue(ParamNumber param, int value);
    // Reads the edit page and shows every value that differs; nothing while the panel is hidden.
    // False when the page did not arrive (the table's values are shown then).
    bool ReadPanelSnapshot();
    // The 100 ms poll: shows what changed in the mirror since it was last shown.
    void Poll();
    // True while a send is under way (the poll waits for it).
    bool Sending() const { return sending_; }

    // "1498?" when connected, else the mirror; shown on the mask boxes. -1 for a reply that is no number.
    int ReadPresetItemMask();
    // Writes the mask with writing enabled around it; a refused write is logged and the mask is
    // read back, so the boxes show what the module holds. True when the module took it.
    bool WritePresetItemMask(int mask);

private:
    void Transmit(ParamNumber param, int value);
    void ShowGatingAndBusbars();
    void ShowChanged(ParamNumber first, ParamNumber last, ParamNumber shownLast);

    Link& link_;
    PanelView& view_;
    std::array<int, param::EditPageLast + 1> values_{};  // PanelValues
    int gatingState_ = 0;
    bool percOn_ = false;
    bool enaDry_ = false;
    bool sending_ = false;
    std::map<ParamNumber, int> waiting_;  // values that came while a send ran, the latest each
    QElapsedTimer lastSend_;
};

}  // namespace kj65
