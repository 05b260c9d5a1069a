#pragma once
// One manual's page of the panel (upper, lower or pedal), laid out from the control map: the
// drawbars with the busbar enables and EG drawbars under them, the envelope, the GM layers and
// the manual's voice recall and store.

#include "panel/control_map.h"
#include "panel/panel_view.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace kj65 {

class PanelControls;

class ManualSection : public QWidget {
    Q_OBJECT
public:
    ManualSection(t_manual manual, PanelControls& controls, QWidget* parent = nullptr);

    QComboBox* ComboBoxGet = nullptr;    // ComboBoxGetUpper ...: "Get Voice #"
    QPushButton* BtnStore = nullptr;     // BtnStoreUpper ...: "Store Upper DB to"
    QComboBox* ComboBoxSet = nullptr;    // ComboBoxSetUpper ...
    // Upper: LabelEnableBits1/2 and LabelPercussionDrawbars; lower: LabelLowerEnableBits.
    QLabel* LabelEnable1 = nullptr;
    QLabel* LabelEnable2 = nullptr;
    QLabel* LabelPercussion = nullptr;
    QLabel* LabelLowerEnableBits = nullptr;

private:
    QWidget* BuildDrawbars(t_panel_place place, PanelControls& controls);
    QWidget* BuildEnvelope(t_panel_place place, PanelControls& controls);
    QWidget* BuildGm(t_panel_place place, PanelControls& controls);
    QWidget* BuildVoices(t_manual manual);
};

}  // namespace kj65
