#pragma once
// The tab/drawbar panel as the editor sees it: the values the editor changes reach the panel
// through these calls; a hidden panel shows nothing.

#include "link/link_types.h"

namespace kj65 {

class EditorPanel {
public:
    virtual ~EditorPanel() = default;
    // Keeps the value in PanelValues (1000..1511), shown or not.
    virtual void SetPanelValue(ParamNumber /*n*/, int /*value*/) {}
    virtual void ShowPanelValue(ParamNumber /*n*/, int /*value*/) {}
    virtual void ReadPanelSnapshot() {}
};

}  // namespace kj65
