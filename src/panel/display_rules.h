#pragma once
// What the gating mode and the "Perc ON" and "Ena Dry" tabs make the panel show: which labels
// are shown with which text and which controls take input.

#include <QString>

namespace kj65 {

inline constexpr int kGatingStates = 5;  // B3, H100, EG Mode, EG Perc, EG Time

struct t_gating_display {
    bool percussionLabelShown = false;
    QString percussionLabel;  // LabelPercussionDrawbars
    bool lowerEnableLabelShown = false;  // LabelLowerEnableBits
    bool egDrawbarsEnabled = false;  // 1096..1107
    bool envelopeEnabled = false;    // upper 1048..1052, lower 1056..1060
    bool mixturesEnabled = false;    // upper 1009..1011, lower 1025..1027
};

struct t_busbar_display {
    bool boxesEnabled = false;  // the 24 busbar boxes of both manuals
    QString label1;             // LabelEnableBits1
    QString label2;             // LabelEnableBits2; empty: hidden
};

// state 0..4; any other state gives the display of 0.
t_gating_display GatingDisplay(int state);
t_busbar_display BusbarDisplay(int state, bool percOn, bool enaDry);

}  // namespace kj65
