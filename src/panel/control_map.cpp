/*
 * Builds the panel's control rows from a compact table of runs. Each run becomes one row per
 * object name, with consecutive parameter numbers, split captions, a per-control or shared colour
 * letter and optional combo items. Build runs once, on the first call to ControlMap, which keeps
 * the list in a function-local static that never changes afterwards. ControlFor and ControlsAt
 * hand out pointers into that one list, so their results stay valid for the life of the program.
 * ControlFor's index is also built only once, from ControlMap, on its own first call. A row's hint
 * comes from ParamHint, and the run's hint is used only when ParamHint gives none.
 */
#include "panel/control_map.h"

#include <map>

namespace kj65 {

namespace {

using K = t_panel_kind;
using P = t_panel_place;
using R = t_panel_role;

// One run of controls with consecutive parameters. names and captions are separated by blanks
// and "|"; colours has one letter per control or one for all (b brown, w white, k black, r red,
// g grey, u blue). An empty hint gets the parameter hint of its place.
struct t_run {
    P place;
    R role;
    K kind;
    const char* group;
    // Parameter of the run's first control; the control at position i of names gets first + i.
    ParamNumber first;
    // Split on single blanks, so names must be separated by exactly one blank; the number of names
    // sets how many rows the run yields.
    const char* names;
    // Split on "|"; a control with no caption at its position gets an empty caption through
    // QStringList::value.
    const char* captions;
    int min;
    int max;
    int def;
    // A single letter applies to every control of the run; otherwise letter i goes to control i,
    // so a longer string needs at least as many letters as there are names.
    const char* colours;
    const char* hint;
    // An empty string for every run but the combo boxes; Build splits it only when it is
    // non-empty, so other rows keep an empty item list.
    const char* items;
};

// Nine captions for the nine drawbar names of each manual's drawbar run.
constexpr const char* kFootages = "16|5.3|8|4|2.3|2|1.5|1.3|1";
constexpr const char* kFootageColours = "bbwwkwkkw";
constexpr const char* kEnvelope = "A|D|S|R|HDcy";
// Twelve captions (nine footages and three "M" mixtures), matching the twelve busbar boxes and
// twelve EG drawbars of a run.
constexpr const char* kBusbarCaptions = "16|5.3|8|4|2.3|2|1.5|1.3|1|M|M|M";

// Expands to seven one-control runs on first..first+6: program, level and harmonic of layer 1,
// then program, level, harmonic and detune of layer 2. For the upper layer, first = 1224 gives
// 1224..1230; lower and pedal take 1232..1238 and 1240..1246. Detune alone is centred, with range
// 0..14 and default 7.
#define GM_RUNS(place, group, first, n1, n2, n3, n4, n5, n6, n7)                                                    \
    {place, R::gm, K::spin, group, first, n1, "GM Voice Layer 1", 0, 126, 0, "g", "GM program of layer 1", ""},  \
        {place, R::gm, K::trackbar, group, (first) + 1, n2, "Level Layer 1", 0, 127, 0, "g", "Level of GM layer 1", ""}, \
        {place, R::gm, K::spin, group, (first) + 2, n3, "Harmonic", 0, 15, 1, "g", "Harmonic transpose of GM layer 1", ""}, \
        {place, R::gm, K::spin, group, (first) + 3, n4, "GM Voice Layer 2", 0, 126, 0, "g", "GM program of layer 2", ""}, \
        {place, R::gm, K::trackbar, group, (first) + 4, n5, "Level Layer 2", 0, 127, 0, "g", "Level of GM layer 2", ""}, \
        {place, R::gm, K::spin, group, (first) + 5, n6, "Harmonic", 0, 15, 1, "g", "Harmonic transpose of GM layer 2", ""}, \
    {                                                                                                               \
        place, R::gm, K::trackbar, group, (first) + 6, n7, "Detune Layer 2", 0, 14, 7, "g", "Detune of GM layer 2", "" \
    }

// Table order is the order of ControlMap and of ControlsAt. Example: the first tab run starts at
// 1128 (panel::kPercOn) with eight names, so "Perc ON" is 1128 and "FAST" is 1135, and the next
// run starts at 1136. Object names are not in parameter order; for example, the pedal drawbars
// skip ScrollBar46, which is the reverb volume. Swell is the only row outside
// kSendFirst..kSendLast.
const t_run kRuns[] = {
    // Tabs and knobs above the pages.
    {P::tabs, R::tab, K::tab, "Hammond B3 Tabs", 1128, "TabPanel Panel2 Panel3 Panel4 Panel5 Panel6 Panel7 Panel8",
     "Perc ON|Perc Soft|Perc Fast|Perc 3rd|Vib Upr|Vib Lwr|Rotry ON|FAST", 0, 255, 0, "g", "", ""},
    {P::tabs, R::tab, K::tab, "Effects Routing / Bypass", 1136,
     "Panel9 Panel10 Panel11 Panel12 Panel13 Panel14 Panel15 Panel64",
     "TubeByp|SpkrByp|PhR Upr|PhR Lwr|Rev 1|Rev 2|SeparPed|Split ON", 0, 255, 0, "g", "", ""},
    {P::tabs, R::tab, K::tab, "WersiVoice / B\u00f6hm Phasing Rotor 78", 1144,
     "Panel17 Panel18 Panel19 Panel20 Panel21 Panel22 Panel23 Panel24",
     "We/B\u00f6|Ensemble|Celeste|Fading|Weak|Deep|Fast|Ramp Up", 0, 255, 0, "g", "", ""},
    {P::tabs, R::tab, K::tab, "Contact Gating Mode (all off: B3)", 1152, "PanelH100 PanelEGenable Panel62 PanelCombo",
     "H100|EG Mode|EG Perc|EG Time", 0, 255, 0, "g", "", ""},
    {P::tabs, R::tab, K::tab, "H100 Organ Control", 1156, "Panel2ndVoice Panel63", "2nd Voice|Harp Sust", 0, 255, 0,
     "g", "", ""},
    {P::tabs, R::tab, K::tab, "EG Option", 1158, "Panel32", "Ena Dry", 0, 255, 0, "g", "", ""},
    {P::tabs, R::tab, K::tab, "Equalizer", 1159, "PanelSNG", "Equ OFF", 0, 255, 0, "g", "", ""},
    {P::knobs, R::knob, K::combo, "Vibrato Knob", 1264, "ComboBoxVibratoKnob", "Vibrato Knob", 0, 5, 5, "g",
     "Vibrato and chorus setting", "V1|C1|V2|C2|V3|C3"},
    {P::knobs, R::knob, K::combo, "Generator", 1266, "ComboBoxOrganType", "Generator", 0, 7, 0, "g",
     "Tone generator model",
     "B3 Default|B3 Old|M3/M100|H100|LSI Sine|LSI Square|Single Note Gen|Cheesy Combo"},

    // Upper manual.
    {P::upper, R::drawbar, K::slider, "Upper Drawbars", 1000,
     "ScrollBar1 ScrollBar2 ScrollBar3 ScrollBar4 ScrollBar5 ScrollBar6 ScrollBar7 ScrollBar8 ScrollBar9", kFootages,
     0, 127, 0, kFootageColours, "", ""},
    {P::upper, R::mixture, K::slider, "Upper Drawbars", 1009, "ScrollBar10 ScrollBar11 ScrollBar12", "M|M|M", 0, 127,
     0, "r", "", ""},
    {P::upper, R::envelope, K::slider, "Envelope", 1048, "ScrollBar30 ScrollBar31 ScrollBar32 ScrollBar33 ScrollBar34",
     kEnvelope, 0, 127, 0, "g", "", ""},
    {P::upper, R::busbar, K::check, "H100 Perc/ADSR Mask", 1160,
     "CheckBox1 CheckBox2 CheckBox3 CheckBox4 CheckBox5 CheckBox6 CheckBox7 CheckBox8 CheckBox9 CheckBox10 CheckBox11 "
     "CheckBox12",
     kBusbarCaptions, 0, 255, 0, "g", "", ""},
    {P::upper, R::eg_drawbar, K::slider, "EG Drawbars", 1096,
     "ScrollBar69 ScrollBar70 ScrollBar71 ScrollBar72 ScrollBar73 ScrollBar74 ScrollBar75 ScrollBar76 ScrollBar77 "
     "ScrollBar78 ScrollBar79 ScrollBar80",
     kBusbarCaptions, 0, 127, 0, "u", "Upper EG drawbar: percussion level or ADSR time modifier of its busbar", ""},
    GM_RUNS(P::upper, "Upper GM Layer", 1224, "SpinEdit1", "TrackBar1", "SpinEdit2", "SpinEdit3", "TrackBar3",
            "SpinEdit4", "TrackBar4"),

    // Lower manual.
    {P::lower, R::drawbar, K::slider, "Lower Drawbars", 1016,
     "ScrollBar13 ScrollBar14 ScrollBar15 ScrollBar16 ScrollBar17 ScrollBar18 ScrollBar19 ScrollBar20 ScrollBar21",
     kFootages, 0, 127, 0, kFootageColours, "", ""},
    {P::lower, R::mixture, K::slider, "Lower Drawbars", 1025, "ScrollBar22 ScrollBar23 ScrollBar24", "M|M|M", 0, 127,
     0, "r", "", ""},
    {P::lower, R::envelope, K::slider, "Envelope", 1056, "ScrollBar35 ScrollBar36 ScrollBar37 ScrollBar38 ScrollBar39",
     kEnvelope, 0, 127, 0, "g", "", ""},
    {P::lower, R::busbar, K::check, "EG ADSR Enables", 1176,
     "CheckBox13 CheckBox14 CheckBox15 CheckBox16 CheckBox17 CheckBox18 CheckBox19 CheckBox20 CheckBox21 CheckBox22 "
     "CheckBox23 CheckBox24",
     kBusbarCaptions, 0, 255, 0, "g", "", ""},
    GM_RUNS(P::lower, "Lower GM Layer", 1232, "SpinEdit5", "TrackBar6", "SpinEdit6", "SpinEdit7", "TrackBar2",
            "SpinEdit8", "TrackBar5"),

    // Pedal.
    {P::pedal, R::drawbar, K::slider, "Pedal Drawbars", 1032,
     "ScrollBar40 ScrollBar41 ScrollBar42 ScrollBar43 ScrollBar44 ScrollBar45 ScrollBar47 ScrollBar48 ScrollBar49",
     kFootages, 0, 127, 0, kFootageColours, "", ""},
    {P::pedal, R::mixture, K::slider, "Pedal Drawbars", 1041, "ScrollBar50 ScrollBar51 ScrollBar54", "M|M|M", 0, 127,
     0, "r", "", ""},
    {P::pedal, R::envelope, K::slider, "Envelope", 1064, "ScrollBar55 ScrollBar56 ScrollBar57 ScrollBar58 ScrollBar59",
     kEnvelope, 0, 127, 0, "g", "", ""},
    {P::pedal, R::pedal_b3, K::slider, "B3/H100 Drawbars (if enabled by System Init Param 1506) ", 1072,
     "ScrollBar62 ScrollBar63 ScrollBar64 ScrollBar65", "1|2|3|4", 0, 127, 0, "b", "", ""},
    GM_RUNS(P::pedal, "Pedal GM Layer", 1240, "SpinEdit9", "TrackBar9", "SpinEdit10", "SpinEdit11", "TrackBar7",
            "SpinEdit12", "TrackBar8"),

    // The "Volumes" page.
    {P::volumes, R::volume, K::slider, "Volumes", 1080, "ScrollBar25 ScrollBar26", "Master Volume|TubeAmp", 0, 127,
     120, "u", "", ""},
    {P::volumes, R::volume, K::slider, "Volumes", 1082, "ScrollBar27 ScrollBar28 ScrollBar53", "Upr|Lwr|Ped", 0, 127,
     120, "u", "", ""},
    {P::volumes, R::volume, K::slider, "Volumes", 1085, "ScrollBar29", "Perc/Dry", 0, 127, 120, "u", "", ""},
    {P::volumes, R::volume, K::slider, "Volumes", 1086, "ScrollBar46", "Reverb", 0, 127, 120, "u", "", ""},
    {P::volumes, R::volume, K::slider, "Volumes", 1087, "ScrollBar60", "AO28 Tone", 0, 127, 120, "u", "", ""},
    {P::volumes, R::extra_output, K::slider, "(Orvelon Module only)", 1091, "ScrollBar86 ScrollBar87 ScrollBar88",
     "(Reverb)|(Efx)|(Rear)", 0, 127, 120, "g", "", ""},
    {P::volumes, R::equalizer, K::slider, "Equ Bass", 1112, "ScrollBar52 ScrollBar61 ScrollBar66", "Val|Frq|Q", 0, 127,
     120, "k", "", ""},
    {P::volumes, R::equalizer, K::slider, "Equ Mid", 1115, "ScrollBar67 ScrollBar68 ScrollBar81", "Val|Frq|Q", 0, 127,
     120, "k", "", ""},
    {P::volumes, R::equalizer, K::slider, "Equ Treble", 1118, "ScrollBar82 ScrollBar83 ScrollBar84", "Val|Frq|Q", 0,
     127, 120, "k", "", ""},
    {P::volumes, R::equalizer_mode, K::check, "EQUALIZER", 1121, "CheckBox25", "Full parametric Bass&&Treble", 0, 255,
     0, "g", "Bass and treble as fully parametric bands", ""},
    {P::volumes, R::swell, K::slider, "Swell", panel::kSwell, "ScrollBar85", "Swell", 0, 127, 120, "u", "", ""},
};

#undef GM_RUNS

// Any letter other than b, w, k, r and u, including 'g', gives grey.
t_drawbar_colour Colour(char letter)
{
    switch (letter) {
    case 'b':
        return t_drawbar_colour::brown;
    case 'w':
        return t_drawbar_colour::white;
    case 'k':
        return t_drawbar_colour::black;
    case 'r':
        return t_drawbar_colour::red;
    case 'u':
        return t_drawbar_colour::blue;
    default:
        return t_drawbar_colour::grey;
    }
}

// The hint that names a control's parameter; empty for the controls that keep their own.
QString ParamHint(const t_panel_control& c)
{
    const char* text = nullptr;
    // The order of the tests decides the hint: tabs first, then busbar boxes by manual, then
    // sliders by place. EG drawbar sliders, spins, trackbars, combos and the other check boxes get
    // no text here and so keep their run's hint. Example: ScrollBar1 (upper, 1000) gets "Send
    // Upper Drawbar, Param #1000".
    if (c.kind == K::tab)
        text = "Send Tab, Param #";
    else if (c.role == R::busbar)
        text = c.place == P::upper ? "Send H100 Perc/ADSR Mask Tab, Param #" : "Send ADSR Enable Tab, Param #";
    else if (c.kind == K::slider && c.role != R::eg_drawbar) {
        switch (c.place) {
        case P::upper:
            text = "Send Upper Drawbar, Param #";
            break;
        case P::lower:
            text = "Send Lower Drawbar, Param #";
            break;
        case P::pedal:
            text = "Send Pedal Drawbar, Param #";
            break;
        case P::volumes:
            text = "Send Volumes Drawbar, Param #";
            break;
        // Sliders in the tabs or knobs place would land here and get no parameter hint.
        default:
            break;
        }
    }
    // An empty result tells Build to fall back to the run's own hint.
    return text ? QString::fromLatin1(text) + QString::number(c.param) : QString();
}

QList<t_panel_control> Build()
{
    QList<t_panel_control> rows;
    for (const t_run& run : kRuns) {
        // Each run is re-parsed on every build; with the static in ControlMap, that happens only
        // once.
        const QStringList names = QString::fromLatin1(run.names).split(QLatin1Char(' '));
        const QStringList captions = QString::fromUtf8(run.captions).split(QLatin1Char('|'));
        const QString colours = QString::fromLatin1(run.colours);
        for (int i = 0; i < names.size(); ++i) {
            t_panel_control c;
            c.name = names[i];
            c.kind = run.kind;
            c.place = run.place;
            c.role = run.role;
            c.group = QString::fromUtf8(run.group);
            // Consecutive numbering is the table's rule: a run never leaves gaps between its
            // controls.
            c.param = run.first + i;
            c.min = run.min;
            c.max = run.max;
            c.def = run.def;
            c.caption = captions.value(i);
            // A one-letter colour string always reads index 0; otherwise position i.
            c.colour = Colour(colours.at(colours.size() == 1 ? 0 : i).toLatin1());
            // Tests the first character, so "" leaves items empty.
            if (*run.items)
                c.items = QString::fromLatin1(run.items).split(QLatin1Char('|'));
            c.hint = ParamHint(c);
            // For example, the equalizer mode box, a non-busbar check, gets "Bass and treble as
            // fully parametric bands" from its run.
            if (c.hint.isEmpty())
                c.hint = QString::fromLatin1(run.hint);
            rows.append(c);
        }
    }
    return rows;
}

}  // namespace

const QList<t_panel_control>& ControlMap()
{
    // A function-local static is initialised once, and that initialisation is thread-safe; because
    // the list is never modified, the addresses of its rows stay fixed.
    static const QList<t_panel_control> rows = Build();
    return rows;
}

const t_panel_control* ControlFor(ParamNumber param)
{
    // Built on the first call from the same static list, so the stored pointers are the rows of
    // ControlMap; if two rows ever shared a parameter, emplace would keep the earlier one.
    static const std::map<ParamNumber, const t_panel_control*> byParam = [] {
        std::map<ParamNumber, const t_panel_control*> m;
        for (const t_panel_control& c : ControlMap())
            m.emplace(c.param, &c);
        return m;
    }();
    const auto it = byParam.find(param);
    // Parameters with no row, such as panel::kGatingMode (1267) or kCurrentPreset (1268), give
    // null.
    return it == byParam.end() ? nullptr : it->second;
}

// A linear scan on every call; for example, P::knobs yields the two rows of the vibrato knob and
// the generator.
QList<const t_panel_control*> ControlsAt(t_panel_place place)
{
    QList<const t_panel_control*> out;
    for (const t_panel_control& c : ControlMap())
        if (c.place == place)
            out.append(&c);
    return out;
}

const QStringList& PresetMaskCaptions()
{
    // Index i is the caption of bit i of the preset item mask.
    static const QStringList captions = {
        QStringLiteral("All Tabs/Knobs, ADSR values, EG Drawbars"),
        QStringLiteral("All GM Voices, GM Levels, GM Harmonics"),
        QStringLiteral("Volumes/Equalizer/TrimPots"),
        QStringLiteral("Vibrato/Generator/Percussion Params"),
        QStringLiteral("Keyboard/Contact Settings"),
        QStringLiteral("Split Point, Split Mode, Local Enables"),
        QStringLiteral("Rotary Live Control Params"),
        QStringLiteral("Upper/Lower/Pedal Drawbars"),
    };
    return captions;
}

}  // namespace kj65
