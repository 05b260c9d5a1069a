/*
 * Turns the gating mode state and the "Perc ON" and "Ena Dry" tab values into display settings.
 * Both functions work from their arguments alone and return a new struct on each call.
 */
#include "panel/display_rules.h"

namespace kj65 {

namespace {
const QString kInvalid = QStringLiteral("(invalid)");
}

t_gating_display GatingDisplay(int state)
{
    t_gating_display d;
    // The ranges nest: state 1 enables the mixtures only, 2 adds the envelope, and 3 and 4 add the
    // EG drawbars; 0 and any out-of-range state leave everything off.
    d.mixturesEnabled = state >= 1 && state <= 4;
    d.envelopeEnabled = state >= 2 && state <= 4;
    d.lowerEnableLabelShown = d.envelopeEnabled;
    d.egDrawbarsEnabled = state == 3 || state == 4;
    d.percussionLabelShown = d.egDrawbarsEnabled;
    if (state == 3)
        d.percussionLabel = QStringLiteral("Percussion Levels");
    else if (state == 4)
        d.percussionLabel = QStringLiteral("ADSR Time Modifiers");
    return d;
}

t_busbar_display BusbarDisplay(int state, bool percOn, bool enaDry)
{
    // label1 starts as "(invalid)" and keeps it for state 0, for out-of-range states, for state 3
    // without Ena Dry and for states 2 and 4 with both tabs off.
    t_busbar_display d{false, kInvalid, {}};
    switch (state) {
    case 1:
        d.boxesEnabled = percOn;
        d.label1 = QStringLiteral("H100 Percussion");
        break;
    case 3:
        d.boxesEnabled = enaDry;
        if (enaDry)
            d.label1 = QStringLiteral("Drawbar to Dry");
        break;
    case 2:
    case 4:
        d.boxesEnabled = percOn || enaDry;
        if (percOn && enaDry) {
            d.label1 = QStringLiteral("Drawbar to Dry +");
            d.label2 = QStringLiteral("Dry Percussion");
        } else if (enaDry) {
            d.label1 = QStringLiteral("Drawbar to Dry");
        } else if (percOn) {
            d.label1 = QStringLiteral("Dry Percussion");
        }
        break;
    default:
        break;
    }
    return d;
}

}  // namespace kj65
