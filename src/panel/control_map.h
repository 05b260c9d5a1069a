#pragma once
// The panel's control map: every bound control of the tab/drawbar panel as one row (where it sits,
// what kind it is, its parameter, range, default, caption and hint). The window builds its widgets
// from these rows; the live core finds a parameter's control here.

#include "link/link_types.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kj65 {

enum class t_panel_kind { slider, trackbar, spin, check, tab, combo };

// Where a control sits: the tab strip and the knobs above the pages, one of the three manual
// sections, or the "Volumes" page.
enum class t_panel_place { tabs, knobs, upper, lower, pedal, volumes };

// What a control does inside its place; a manual section lays its controls out by role.
enum class t_panel_role {
    tab,
    knob,
    drawbar,       // the nine footages
    mixture,
    envelope,      // A D S R and harmonics decay
    busbar,        // busbar enable boxes
    eg_drawbar,    // the upper EG drawbars
    pedal_b3,      // the pedal's B3/H100 drawbars
    gm,            // a GM layer control
    volume,
    extra_output,
    equalizer,
    equalizer_mode,
    swell,
};

// The colour convention of a drawbar: sub-octaves brown, octaves white, mutations black; every
// other slider has its own.
enum class t_drawbar_colour { brown, white, black, red, grey, blue };

struct t_panel_control {
    QString name;  // object name of the widget
    t_panel_kind kind = t_panel_kind::slider;
    t_panel_place place = t_panel_place::tabs;
    t_panel_role role = t_panel_role::tab;
    QString group;  // the caption of the group box or page part it belongs to
    ParamNumber param = 0;
    int min = 0;
    int max = 0;
    int def = 0;
    QString caption;
    QString hint;
    QStringList items;  // combo box items
    t_drawbar_colour colour = t_drawbar_colour::grey;
};

namespace panel {
inline constexpr ParamNumber kSendFirst = 1000;
inline constexpr ParamNumber kSendLast = 1497;  // the panel sends and shows 1000..1497
inline constexpr ParamNumber kPercOn = 1128;
inline constexpr ParamNumber kEnaDry = 1158;
inline constexpr ParamNumber kVibratoKnob = 1264;
inline constexpr ParamNumber kOrganType = 1266;
inline constexpr ParamNumber kGatingMode = 1267;
inline constexpr ParamNumber kCurrentPreset = 1268;
inline constexpr ParamNumber kCurrentUpper = 1269;  // 1270 lower, 1271 pedal
inline constexpr ParamNumber kPresetItemMask = 1498;
inline constexpr ParamNumber kSwell = 1600;
inline constexpr int kSliderMax = 127;
inline constexpr int kTabOn = 255;
inline constexpr int kGmValueLimit = 128;  // a GM spin edit sends values below this only
}  // namespace panel

// Every bound control, in the order the window builds them.
const QList<t_panel_control>& ControlMap();
// The row of param, or null when no control is bound to it.
const t_panel_control* ControlFor(ParamNumber param);
// The rows of one place, in table order.
QList<const t_panel_control*> ControlsAt(t_panel_place place);

// The eight check boxes of the preset item mask ("CheckBit0".."CheckBit7"), bit 0 first.
const QStringList& PresetMaskCaptions();

}  // namespace kj65
