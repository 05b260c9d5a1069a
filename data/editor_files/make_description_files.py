#!/usr/bin/env python3
"""Writes and checks the description files of the KJ6.5 editor.

    python3 make_description_files.py            write the files beside this script
    python3 make_description_files.py --out DIR  write them into DIR instead
    python3 make_description_files.py --check    check the files beside this script

The files:

    KJ65_EditArrDesc.kj6   the parameter description table (one row per parameter)
    KJ65_DropDowns.kj6     item texts of the drop-down editor
    KJ65_ButtonAssign.kj6  code list of the button-assign editor
    KJ65_AnalogAssign.kj6  code list of the analog-assign editor
    KJ65_CustomCCfunction.csv  the CC set editor's function rows 1000..1699

They are written as the editor's own "Save Table" writes a table: every cell followed by a
comma, a cell that holds a blank between double quotes, Windows-1252, CR LF after every line.
What each row says comes from the fact tables below; each table names the window or behaviour
of the tools its facts come from. A parameter whose meaning is not described gets a neutral
row ("Parameter 1234") whose help says so. Python 3 standard library only.
"""

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ENCODING = "cp1252"
EOL = "\r\n"

DESC_FILE = "KJ65_EditArrDesc.kj6"
DROPDOWN_FILE = "KJ65_DropDowns.kj6"
BUTTON_FILE = "KJ65_ButtonAssign.kj6"
ANALOG_FILE = "KJ65_AnalogAssign.kj6"
CC_FILE = "KJ65_CustomCCfunction.csv"

EDIT_PAGE = range(1000, 1512)          # the 512 parameters a preset stores
SYSTEM_INITS = range(1496, 1512)

# The 28 jump buttons of the editor window, in the order of the button panel.
JUMP_KEYS = [
    "Upper DB", "Lower DB", "Pedal DB",
    "Tabs", "Tabs ADSR", "Knobs", "Volume Pots",
    "Perc Setup", "Keybed Params", "Rotary Control", "Reverb Setup", "Organ Setup",
    "MIDI Setup", "ScanVib Setup", "PHR Setup", "Rotary Setup", "GM/H100 Setup",
    "Busbar Levels", "Busbar Offsets", "Pedal Factors", "Mixture Setup",
    "Analog Remap", "Switch Remap", "Menu Enables", "System Inits", "Advanced Routing Bits",
    "Temp Values", "Preset Number",
]

# Numbers whose writing makes the module do something (recall, store, read a block, copy an
# image into place, switch a mode of the link). None of them may lie in a section that
# "Store all Values" sends, because that command writes every number of every section.
#   900..903     store preset / upper / lower / pedal voice (panel "Store to #", voice stores)
#   1268..1271   recall preset / upper / lower / pedal voice (panel "Recall #", "Get Voice #")
#   4000..4699   one row of the temp CC array (CC set editor, single-row update)
#   4800..4999   retrieve / store / activate CC sets (CC set editor)
#   8500, 8501   activate firmware / EEPROM with their checksums (update window)
#   8520, 8521   copy a shadow image into place (upload engine)
#   8600..8699   block follows, try out / store the temporary preset (preset mover)
#   8701..8704   block reads (EEPROM, flash block, edit page, CC pages)
#   9800..9899   preset name (panel store, preset-name query)
#   9900, 9903, 9995  sent by the tools on connecting, quitting and for the serial monitor
ACTION_NUMBERS = (
    set(range(900, 904)) | set(range(1268, 1272)) | set(range(4000, 4700))
    | set(range(4800, 5000)) | {8500, 8501, 8520, 8521} | set(range(8600, 8700))
    | set(range(8701, 8705)) | set(range(9800, 9900)) | {9900, 9903, 9995}
)

# Editor keywords of column 5 and the destination tags of column 3.
EDITORS = ["Track", "Button", "Bits", "DropDown", "DropDownBtn", "DropDownADC", "None"]
TAG_UPPER = "voice_valid_upper"     # stored with the upper voice
TAG_LOWER = "voice_valid_lower"
TAG_PEDAL = "voice_valid_pedal"
TAG_INIT = "init_valid"             # system inits
TAG_PAGE = "edit_page_valid"        # edit-page value whose destination is not described
TAG_NAME = "preset_name_valid"      # preset name bytes of the preset record
TAG_TEMP = "temp_value"             # live value, never stored by the table


def preset_tag(bit):
    return "preset_valid_%d" % bit


# Preset item mask 1498: bit captions of the panel's "Presets" page.
MASK_BITS = [
    "All Tabs/Knobs, ADSR values, EG Drawbars",
    "All GM Voices, GM Levels, GM Harmonics",
    "Volumes/Equalizer/TrimPots",
    "Vibrato/Generator/Percussion Params",
    "Keyboard/Contact Settings",
    "Split Point, Split Mode, Local Enables",
    "Rotary Live Control Params",
    "Upper/Lower/Pedal Drawbars",
]


class Row:
    """One row of the description table: the 8 columns."""

    def __init__(self, num, desc, value, tag, maximum, editor, help_text, remark):
        self.num = num
        self.cells = [str(num), desc, value, tag, str(maximum), editor, help_text, remark]


def header(title, key, help_text):
    row = Row(0, title, "", key, "", "", help_text, "")
    row.num = None
    row.cells[0] = "#"
    row.cells[4] = ""
    return row


# ---------------------------------------------------------------------------------------------
# Fact tables. Each entry: number -> (description, default value, tag, max, editor, help, source)
# ---------------------------------------------------------------------------------------------

FACTS = {}


def fact(num, desc, value, tag, maximum, editor, help_text, source):
    assert num not in FACTS, num
    FACTS[num] = (desc, value, tag, maximum, editor, help_text, source)


# Tab/drawbar panel, "Upper" page: the nine drawbar sliders (footages as the panel names them)
# and the three mixture sliders; voice store and the voice backup file (upper voice = 1000..1011).
UPPER_FOOTAGES = ["16'", "5 1/3'", "8'", "4'", "2 2/3'", "2'", "1 3/5'", "1 1/3'", "1'"]
SRC_UPPER = "Tab/drawbar panel, Upper page; voice backup file"
for i, foot in enumerate(UPPER_FOOTAGES):
    fact(1000 + i, "Upper drawbar " + foot, "0", TAG_UPPER, 127, "Track",
         "Upper manual drawbar " + foot + ", 0..127 (0 = Min at the top of the panel slider). "
         "Part of the upper voice (voice store 901, voice backup); in presets covered by mask bit 7.",
         SRC_UPPER)
for i in range(3):
    fact(1009 + i, "Upper mixture drawbar %d" % (i + 1), "0", TAG_UPPER, 127, "Track",
         "Upper manual mixture drawbar %d (panel caption M), 0..127. Part of the upper voice; "
         "the panel enables it in every gating mode except B3." % (i + 1), SRC_UPPER)

# Tab/drawbar panel, "Lower" page: nine drawbar and three mixture sliders (the panel names no
# footages for this manual); voice backup file (lower voice = 1016..1027).
SRC_LOWER = "Tab/drawbar panel, Lower page; voice backup file"
for i in range(9):
    fact(1016 + i, "Lower drawbar %d" % (i + 1), "0", TAG_LOWER, 127, "Track",
         "Lower manual drawbar %d of 9 in panel order, 0..127. Part of the lower voice "
         "(voice store 902, voice backup); in presets covered by mask bit 7." % (i + 1), SRC_LOWER)
for i in range(3):
    fact(1025 + i, "Lower mixture drawbar %d" % (i + 1), "0", TAG_LOWER, 127, "Track",
         "Lower manual mixture drawbar %d, 0..127. Part of the lower voice; the panel enables "
         "it in every gating mode except B3." % (i + 1), SRC_LOWER)

# Tab/drawbar panel, "Pedal" page: nine drawbar and three mixture sliders and the four
# B3/H100 drawbars; voice backup file (pedal voice = 1032..1043 and 1072..1075).
SRC_PEDAL = "Tab/drawbar panel, Pedal page; voice backup file"
for i in range(9):
    fact(1032 + i, "Pedal drawbar %d" % (i + 1), "0", TAG_PEDAL, 127, "Track",
         "Pedal drawbar %d of 9 in panel order, 0..127. Part of the pedal voice "
         "(voice store 903, voice backup); in presets covered by mask bit 7." % (i + 1), SRC_PEDAL)
for i in range(3):
    fact(1041 + i, "Pedal mixture drawbar %d" % (i + 1), "0", TAG_PEDAL, 127, "Track",
         "Pedal mixture drawbar %d, 0..127. Part of the pedal voice." % (i + 1), SRC_PEDAL)
for i in range(4):
    fact(1072 + i, "Pedal B3/H100 drawbar %d" % (i + 1), "0", TAG_PEDAL, 127, "Track",
         "Pedal B3/H100 drawbar %d, 0..127; the panel labels these drawbars as used when "
         "enabled by system init 1506. Part of the pedal voice (voice backup)." % (i + 1),
         SRC_PEDAL)

# Tab/drawbar panel: envelope sliders A D S R and HDcy (harmonics decay) of the three manuals;
# gating display (enabled in the modes EG Mode, EG Perc, EG Time); preset mask bit 0.
ADSR = [("A", "attack"), ("D", "decay"), ("S", "sustain"), ("R", "release")]
for base, manual in ((1048, "Upper"), (1056, "Lower"), (1064, "Pedal")):
    src = "Tab/drawbar panel, %s page, envelope sliders" % manual
    gating = ("" if manual == "Pedal" else
              " The panel enables it in the gating modes EG Mode, EG Perc and EG Time.")
    for i, (letter, word) in enumerate(ADSR):
        fact(base + i, "%s envelope %s (%s)" % (manual, letter, word), "0", preset_tag(0), 127,
             "Track", "%s manual envelope slider %s, 0..127. Preset mask bit 0 (ADSR values).%s"
             % (manual, letter, gating), src)
    fact(base + 4, "%s harmonics decay (HDcy)" % manual, "0", preset_tag(0), 127, "Track",
         "%s manual harmonics decay slider HDcy, 0..127. Preset mask bit 0 (ADSR values).%s"
         % (manual, gating), src)

# Tab/drawbar panel, "Volumes" page: volume sliders (default 120, TubeAmp 50) and the three
# extra outputs of the Orvelon module; preset mask bit 2.
SRC_VOL = "Tab/drawbar panel, Volumes page"
for num, desc, value, caption in (
        (1080, "Master volume", "120", "Master Volume"),
        (1081, "Tube amp", "50", "TubeAmp"),
        (1082, "Upper volume", "120", "Upr"),
        (1083, "Lower volume", "120", "Lwr"),
        (1084, "Pedal volume", "120", "Ped"),
        (1085, "Perc/Dry volume", "120", "Perc/Dry"),
        (1086, "Reverb volume", "120", "Reverb"),
        (1087, "AO28 tone", "120", "AO28 Tone")):
    fact(num, desc, value, preset_tag(2), 127, "Track",
         "Volumes page slider %s, 0..127. Preset mask bit 2 (Volumes/Equalizer/TrimPots)."
         % caption, SRC_VOL)
for num, caption in ((1091, "Reverb"), (1092, "Efx"), (1093, "Rear")):
    fact(num, "Extra output (%s)" % caption, "120", preset_tag(2), 127, "Track",
         "Volumes page slider (%s) under the label (Orvelon Module only), 0..127. "
         "Preset mask bit 2." % caption, SRC_VOL)

# Tab/drawbar panel, "Upper" page: the twelve EG drawbars, one per busbar (drawbar order, then
# the three mixtures); gating display names their role; preset mask bit 0 (EG Drawbars).
BUSBARS_UPPER = UPPER_FOOTAGES + ["mixture 1", "mixture 2", "mixture 3"]
for i, bus in enumerate(BUSBARS_UPPER):
    fact(1096 + i, "Upper EG drawbar " + bus, "0", preset_tag(0), 127, "Track",
         "Upper EG drawbar of busbar %s, 0..127. The panel calls these Percussion Levels in "
         "gating mode EG Perc and ADSR Time Modifiers in EG Time, and disables them in the other "
         "modes. Preset mask bit 0 (EG Drawbars)." % bus,
         "Tab/drawbar panel, Upper page, EG drawbars and gating display")

# Tab/drawbar panel, "Volumes" page, group "EQUALIZER": Val, Frq and Q of bass, mid and treble
# (default 120) and the check box "Full parametric Bass&Treble"; preset mask bit 2.
SRC_EQ = "Tab/drawbar panel, Volumes page, EQUALIZER"
for base, band in ((1112, "bass"), (1115, "mid"), (1118, "treble")):
    for i, (word, caption) in enumerate((("value", "Val"), ("frequency", "Frq"), ("Q", "Q"))):
        fact(base + i, "Equalizer %s %s" % (band, word), "120", preset_tag(2), 127, "Track",
             "Equalizer slider Equ %s %s, 0..127. Preset mask bit 2 (Volumes/Equalizer/TrimPots)."
             % (band.capitalize(), caption), SRC_EQ)
fact(1121, "Equalizer full parametric bass and treble", "0", preset_tag(2), 255, "Button",
     "Check box Full parametric Bass&Treble: ON = 255, OFF = 0. Preset mask bit 2.", SRC_EQ)

# Tab/drawbar panel: the 32 tabs above the pages (on = 255, off = 0), with the explanations the
# panel gives; preset mask bit 0 (All Tabs/Knobs).
TABS = [
    (1128, "Perc ON", "Hammond B3 Tabs", "Percussion on. Also decides, with the gating mode, "
     "whether the panel's busbar enables are active."),
    (1129, "Perc Soft", "Hammond B3 Tabs", ""),
    (1130, "Perc Fast", "Hammond B3 Tabs", ""),
    (1131, "Perc 3rd", "Hammond B3 Tabs", ""),
    (1132, "Vib Upr", "Hammond B3 Tabs", ""),
    (1133, "Vib Lwr", "Hammond B3 Tabs", ""),
    (1134, "Rotry ON", "Hammond B3 Tabs", ""),
    (1135, "FAST", "Hammond B3 Tabs", ""),
    (1136, "TubeByp", "Effects Routing / Bypass", "Tube amp bypassed when on."),
    (1137, "SpkrByp", "Effects Routing / Bypass", "Rotary speaker simulation bypassed when on."),
    (1138, "PhR Upr", "Effects Routing / Bypass", "Phasing rotor added to the upper manual."),
    (1139, "PhR Lwr", "Effects Routing / Bypass", "Phasing rotor added to the lower manual."),
    (1140, "Rev 1", "Effects Routing / Bypass", "Labelled (ExtRotaryL) on the panel."),
    (1141, "Rev 2", "Effects Routing / Bypass", "Labelled (ExtRotaryR) on the panel."),
    (1142, "SeparPed", "Effects Routing / Bypass", "Separate pedal output, extension board only."),
    (1143, "Split ON", "Effects Routing / Bypass", "Keyboard split."),
    (1144, "We/Bö", "WersiVoice / Böhm Phasing Rotor 78",
     "Selects Wersivoice or Böhm phasing rotor."),
    (1145, "Ensemble", "WersiVoice / Böhm Phasing Rotor 78", ""),
    (1146, "Celeste", "WersiVoice / Böhm Phasing Rotor 78", ""),
    (1147, "Fading", "WersiVoice / Böhm Phasing Rotor 78", ""),
    (1148, "Weak", "WersiVoice / Böhm Phasing Rotor 78", ""),
    (1149, "Deep", "WersiVoice / Böhm Phasing Rotor 78", ""),
    (1150, "Fast", "WersiVoice / Böhm Phasing Rotor 78", ""),
    (1151, "Ramp Up", "WersiVoice / Böhm Phasing Rotor 78", ""),
    (1152, "H100", "Contact Gating Mode (all off: B3)",
     "H100 mode: the ADSR bits enable percussion busbars."),
    (1153, "EG Mode", "Contact Gating Mode (all off: B3)", "Electronic gating, envelope mask."),
    (1154, "EG Perc", "Contact Gating Mode (all off: B3)", "ADSR percussion on enabled busbars."),
    (1155, "EG Time", "Contact Gating Mode (all off: B3)", ""),
    (1156, "2nd Voice", "H100 Organ Control", "Percussion does not decay in H100 mode."),
    (1157, "Harp Sust", "H100 Organ Control", "Harp sustain on 4' in H100 mode."),
    (1158, "Ena Dry", "EG Option", "Bypass vibrato and phasing rotor on enabled busbars. Also "
     "decides, with the gating mode, whether the panel's busbar enables are active."),
    (1159, "Equ OFF", "Equalizer", "Equalizer bypass."),
]
for num, caption, group, text in TABS:
    fact(num, caption + " tab", "0", preset_tag(0), 255, "Button",
         ("Tab %s of the panel group %s: ON = 255, OFF = 0. %s Preset mask bit 0 (All Tabs)."
          % (caption, group, text)).replace("  ", " "),
         "Tab/drawbar panel, tabs (group %s)" % group)

# Tab/drawbar panel: busbar enable check boxes of the upper manual (panel hint "H100 Perc/ADSR
# Mask Tab") and of the lower manual ("EG ADSR Enables", hint "ADSR Enable Tab"); the busbar
# enable display; preset mask bit 0.
for i, bus in enumerate(BUSBARS_UPPER):
    fact(1160 + i, "Upper busbar enable " + bus, "0", preset_tag(0), 255, "Button",
         "Upper busbar enable of busbar %s (panel: H100 Perc/ADSR Mask Tab): ON = 255, OFF = 0. "
         "Active on the panel depending on the gating mode, Perc ON and Ena Dry (H100 Percussion, "
         "Drawbar to Dry, Dry Percussion). Preset mask bit 0." % bus,
         "Tab/drawbar panel, Upper page, busbar enables")
for i in range(12):
    fact(1176 + i, "Lower busbar enable %d" % (i + 1), "0", preset_tag(0), 255, "Button",
         "Lower busbar enable %d of 12 in panel order (EG ADSR Enables, panel: ADSR Enable Tab): "
         "ON = 255, OFF = 0. Active on the panel like the upper busbar enables. Preset mask bit 0."
         % (i + 1), "Tab/drawbar panel, Lower page, busbar enables")

# Preset record (preset block file, preset mover): bytes 192..207 hold the preset name.
SRC_NAME = "Preset block file and preset mover: preset record bytes 192..207"
fact(1192, "Preset name length", "", TAG_NAME, 255, "None",
     "Length of the preset name, 1..15; any other value means the preset has no name. The panel "
     "sets the name with the command 9800=<text> before storing a preset.", SRC_NAME)
for i in range(15):
    fact(1193 + i, "Preset name character %d" % (i + 1), "", TAG_NAME, 255, "None",
         "Character %d of the preset name, one byte per character (code 0..255); bytes after "
         "the name have no fixed value." % (i + 1), SRC_NAME)

# Tab/drawbar panel, GM layer controls of each manual: layer 1 program, level, harmonic,
# layer 2 program, level, harmonic, detune; ranges and defaults as the panel gives them;
# preset mask bit 1.
GM_ROLES = [
    ("GM layer 1 program", 126, "0", "GM program of layer 1, 0..126."),
    ("GM layer 1 level", 127, "0", "Level Layer 1, 0..127."),
    ("GM layer 1 harmonic", 15, "1", "Harmonic transpose of layer 1, 0..15."),
    ("GM layer 2 program", 126, "0", "GM program of layer 2, 0..126."),
    ("GM layer 2 level", 127, "0", "Level Layer 2, 0..127."),
    ("GM layer 2 harmonic", 15, "1", "Harmonic transpose of layer 2, 0..15."),
    ("GM layer 2 detune", 14, "7", "Detune Layer 2, 0..14."),
]
for base, manual in ((1224, "Upper"), (1232, "Lower"), (1240, "Pedal")):
    for i, (role, maximum, value, text) in enumerate(GM_ROLES):
        fact(base + i, "%s %s" % (manual, role), value, preset_tag(1), maximum, "Track",
             "%s manual: %s Preset mask bit 1 (All GM Voices, GM Levels, GM Harmonics)."
             % (manual, text), "Tab/drawbar panel, %s page, GM layer" % manual)

# Tab/drawbar panel: the two knob combo boxes above the pages ("Vibrato Knob", "Generator");
# preset mask bit 0 (All Tabs/Knobs).
fact(1264, "Vibrato knob", "5", preset_tag(0), 5, "DropDown",
     "Vibrato knob: 0 = V1, 1 = C1, 2 = V2, 3 = C2, 4 = V3, 5 = C3. Preset mask bit 0 (Knobs).",
     "Tab/drawbar panel, Vibrato Knob combo box")
fact(1266, "Generator", "0", preset_tag(0), 7, "DropDown",
     "Generator (organ type): 0 = B3 Default, 1 = B3 Old, 2 = M3/M100, 3 = H100, 4 = LSI Sine, "
     "5 = LSI Square, 6 = Single Note Gen, 7 = Cheesy Combo. Preset mask bit 0 (Knobs).",
     "Tab/drawbar panel, Generator combo box")

# Tab/drawbar panel: values it only shows. 1267 drives the gating display; 1268..1271 are the
# current preset and voice numbers, and writing them recalls (panel "Recall #", "Get Voice #").
# These rows lie above the first section header: "Store all Values" never sends them.
fact(1267, "Contact gating mode", "", "Temp Values", 4, "DropDown",
     "Which gating tab is on: 0 = none (B3), 1 = H100, 2 = EG Mode, 3 = EG Perc, 4 = EG Time. "
     "The panel only shows this value (the gating tabs 1152..1155 are what it sends); other "
     "values change nothing on the panel.", "Tab/drawbar panel, gating display")
fact(1268, "Current preset number", "", "Preset Number", 99, "None",
     "Number of the current preset, 0..99 (0 = start-up preset). Writing n recalls preset n, as "
     "the panel's Recall # does. Never sent by Store all Values.",
     "Tab/drawbar panel, Recall # and preset lists")
for num, manual, store in ((1269, "upper", 901), (1270, "lower", 902), (1271, "pedal", 903)):
    fact(num, "Current %s voice number" % manual, "", TAG_TEMP, 39, "None",
         "Number of the current %s voice. Writing n recalls %s voice n (0..39), as the panel's "
         "Get Voice # does; voices 0..15 can be stored (command %d=n). Never sent by Store all "
         "Values." % (manual, manual, store), "Tab/drawbar panel, Get Voice # lists")

# Numbers the tools set or read for a purpose, without a described meaning.
fact(1369, "Parameter 1369", "", TAG_PAGE, 255, "None",
     "Meaning not described. Before a firmware activation over MIDI the tools set it to 3, "
     "and back to 0 after the module has rebooted.",
     "Firmware activation over MIDI (update window and update scripts)")
fact(1375, "Parameter 1375", "", TAG_PAGE, 255, "None",
     "Meaning not described. The CC set editor sets it to 255 when its window becomes active "
     "and to 0 when the window closes.", "CC set editor window, activation and close")
fact(1409, "Parameter 1409 (vibrato Active label)", "", TAG_PAGE, 255, "None",
     "Meaning not described. The editor shows this value as Active: beside the jump buttons "
     "(vibrato label) and reads it again on the ScanVib Setup jump.",
     "Editor window, LabelVibratoActive")
fact(1410, "Parameter 1410 (PHR Active label)", "", TAG_PAGE, 255, "None",
     "Meaning not described. The editor shows this value as Active: beside the jump buttons "
     "(PHR label) and reads it again on the Tabs and PHR Setup jumps.",
     "Editor window, LabelPHRactive")

# System inits 1496..1511 (board information reads all sixteen).
SRC_INIT = "Board information (system inits 1496..1511)"
fact(1498, "Preset item mask", "", TAG_INIT, 255, "Bits",
     "Tells the module which groups of values a preset recall restores; a set bit stores the "
     "group in presets, a clear bit in the start-up defaults. "
     + "; ".join("Bit %d: %s" % (b, t) for b, t in enumerate(MASK_BITS)) + ".",
     "Tab/drawbar panel, Presets page, preset item mask")
fact(1503, "System init 1503", "", TAG_INIT, 255, "None",
     "System init; its meaning is not described. With the MIDI Input scan driver the tools "
     "take organ type 2 when this value is above 1, else 1.",
     "Board information, scan driver table")
fact(1506, "System init 1506 (pedal B3/H100 drawbars)", "", TAG_INIT, 255, "None",
     "System init that enables the pedal B3/H100 drawbars 1072..1075, as the panel labels them; "
     "which values enable them is not described.", "Tab/drawbar panel, Pedal page label")
fact(1510, "Preset structure", "", TAG_INIT, 255, "None",
     "Layout version of the module's preset memory. The updater compares it before and after an "
     "update and offers to initialize the presets when it grew or is 0.",
     "Board information; updater script, preset structure check")
fact(1511, "EEPROM magic flag", "165", TAG_INIT, 255, "None",
     "The link check expects 165 here (EEPROM magic flag). When it read another value, the "
     "update window writes 165 (with WEN=1 and FIN=1) and asks for the System Inits group to "
     "be checked.",
     "Link check at connect; update window repair")


def placeholder(num):
    """Neutral row for an edit-page number whose meaning is not described."""
    if num in SYSTEM_INITS:
        return Row(num, "System init %d" % num, "", TAG_INIT, 255, "None",
                   "System init; its meaning is not described.",
                   "Placeholder: meaning not described")
    return Row(num, "Parameter %d" % num, "", TAG_PAGE, 255, "None",
               "Meaning not described. Edit-page value (byte %d of the preset record); type a "
               "number and press ENTER to send it." % (num - 1000),
               "Placeholder: meaning not described")


def row_for(num):
    if num in FACTS:
        desc, value, tag, maximum, editor, help_text, source = FACTS[num]
        return Row(num, desc, value, tag, maximum, editor, help_text, "Source: " + source)
    return placeholder(num)


# ---------------------------------------------------------------------------------------------
# Layout: the rows above the first header, then the sections in table order.
# (title, jump key or "", first, last, help)
# ---------------------------------------------------------------------------------------------

TOP_ROWS = (1267, 1271)   # live values; above the first header, so no section walk sends them

SETUP_KEYS = [
    "Perc Setup", "Keybed Params", "Rotary Control", "Reverb Setup", "Organ Setup",
    "MIDI Setup", "ScanVib Setup", "PHR Setup", "Rotary Setup", "Busbar Levels",
    "Busbar Offsets", "Pedal Factors", "Mixture Setup", "Analog Remap", "Switch Remap",
    "Menu Enables", "Advanced Routing Bits",
]


def split_range(first, last, parts):
    """Splits first..last into `parts` consecutive runs of nearly equal length."""
    total = last - first + 1
    size, extra = divmod(total, parts)
    runs, start = [], first
    for k in range(parts):
        n = size + (1 if k < extra else 0)
        runs.append((start, start + n - 1))
        start += n
    return runs


def setup_help(key, first, last):
    return ("Section of the jump button %s. Which parameter numbers the module uses for this "
            "group is not described; this file places %d..%d here. The meaning of each of them "
            "is not described." % (key, first, last))


SECTIONS = [
    ("Upper drawbars and mixtures", "Upper DB", 1000, 1015,
     "Upper manual drawbars and mixtures (upper voice)."),
    ("Lower drawbars and mixtures", "Lower DB", 1016, 1031,
     "Lower manual drawbars and mixtures (lower voice)."),
    ("Pedal drawbars and mixtures", "Pedal DB", 1032, 1047,
     "Pedal drawbars and mixtures (pedal voice)."),
    ("Envelopes (ADSR, harmonics decay)", "", 1048, 1071,
     "Envelope sliders A D S R and HDcy of the three manuals."),
    ("Pedal B3/H100 drawbars", "", 1072, 1079,
     "Pedal B3/H100 drawbars (pedal voice), used when enabled by system init 1506."),
    ("Volume pots and extra outputs", "Volume Pots", 1080, 1095,
     "Volume sliders of the Volumes page and the Orvelon extra outputs."),
    ("Upper EG drawbars", "", 1096, 1111,
     "Upper EG drawbars, one per busbar (Percussion Levels or ADSR Time Modifiers)."),
    ("Equalizer", "", 1112, 1127, "Equalizer sliders and mode."),
    ("Tabs", "Tabs", 1128, 1159, "The 32 tabs of the panel (ON = 255, OFF = 0)."),
    ("Tabs ADSR: busbar enables", "Tabs ADSR", 1160, 1191,
     "Busbar enable tabs of the upper and lower manual (H100 Perc/ADSR mask, ADSR enables)."),
    ("Preset name", "", 1192, 1207, "Preset name bytes of the preset record."),
    ("1208..1223: not described", "", 1208, 1223,
     "Edit-page parameters whose meaning is not described."),
    ("GM layers", "GM/H100 Setup", 1224, 1247,
     "GM layers of the three manuals: programs, levels, harmonics, detune."),
    ("1248..1263: not described", "", 1248, 1263,
     "Edit-page parameters whose meaning is not described."),
    ("Knobs", "Knobs", 1264, 1266, "Vibrato knob and generator."),
]
# The only described link between these keys and numbers: the ScanVib Setup jump reads 1409
# and the PHR Setup jump reads 1410 (the two Active labels). So ScanVib Setup ends at 1409 and
# PHR Setup begins at 1410; the rest of 1272..1495 is split evenly in the buttons' order.
_scanvib = SETUP_KEYS.index("ScanVib Setup")
SETUP_RUNS = (split_range(1272, 1395, _scanvib) + [(1396, 1409), (1410, 1423)]
              + split_range(1424, 1495, len(SETUP_KEYS) - _scanvib - 2))
for key, (first, last) in zip(SETUP_KEYS, SETUP_RUNS):
    SECTIONS.append(("%s: %d..%d, not described" % (key, first, last), key, first, last,
                     setup_help(key, first, last)))
SECTIONS.append(("System Inits", "System Inits", 1496, 1511,
                 "The sixteen system inits; stored to the System Inits."))

TITLE_ROW = ["Param", "Description", "Value", "Dest/Jump Key", "Max", "Editor", "Help",
             "Remark"]


def description_rows():
    """All rows of the description table in order, the title row first (as lists of 8 cells)."""
    rows = [list(TITLE_ROW)]
    for num in range(TOP_ROWS[0], TOP_ROWS[1] + 1):
        rows.append(row_for(num).cells)
    for title, key, first, last, help_text in SECTIONS:
        rows.append(header(title, key, help_text).cells)
        for num in range(first, last + 1):
            rows.append(row_for(num).cells)
    return rows


# Drop-down items (item index = value), from the panel's combo boxes and gating display.
DROPDOWNS = [
    (1264, ["V1", "C1", "V2", "C2", "V3", "C3"]),
    (1266, ["B3 Default", "B3 Old", "M3/M100", "H100", "LSI Sine", "LSI Square",
            "Single Note Gen", "Cheesy Combo"]),
    (1267, ["B3 (all gating tabs off)", "H100", "EG Mode", "EG Perc", "EG Time"]),
]


def dropdown_rows():
    rows = [["Param", "Item"]]
    for num, items in DROPDOWNS:
        rows.extend([str(num), item] for item in items)
    return rows


def code_list_rows():
    """Code list: which codes exist and what they mean is not described; -1 and the byte range."""
    rows = [["-1", "-1 (meaning not described)"]]
    rows.extend([str(code), "(meaning not described)"] for code in range(256))
    return rows


# ---------------------------------------------------------------------------------------------
# The CC set editor's function rows: one row per function 1000..1699, a CC set entry each, in
# "#" sections for "Go to Entry...". Functions 1000..1511 carry the names of the parameters of
# the same number; what the others do is not described. The CC set editor's duplicate check
# stops at the row "1680".
# ---------------------------------------------------------------------------------------------

CC_FUNCTIONS = range(1000, 1700)
CC_CHECK_END = 1680
CC_TITLE = 'Param,"KJ6.5 Function",Channel,CC,min.,max.,"Value Mode","(unnamed)"'


def cc_sections():
    """(title, first, last): the parameter table's sections, the live values and 1512..1699."""
    sections = [(title, first, last) for title, _key, first, last, _help in SECTIONS]
    sections.append(("Live values: gating mode, preset and voice numbers", TOP_ROWS[0], TOP_ROWS[1]))
    sections.append(("1512..1679: not described", 1512, CC_CHECK_END - 1))
    sections.append(("1680..1699: not described, no duplicate check", CC_CHECK_END, 1699))
    return sorted(sections, key=lambda s: s[1])


def cc_description(num):
    if num in EDIT_PAGE:
        return row_for(num).cells[1]
    if num == CC_CHECK_END:
        return "Function %d (meaning not described; duplicates are not checked from here on)" % num
    return "Function %d (meaning not described)" % num


def cc_lines():
    lines = [CC_TITLE]
    for title, first, last in cc_sections():
        lines.append('#,"%s",,,,,""' % title)
        lines.extend('%d,"%s",0,0,0,127,"0"' % (n, cc_description(n)) for n in range(first, last + 1))
    return lines


# ---------------------------------------------------------------------------------------------
# Writing: the editor's "Save Table" format.
# ---------------------------------------------------------------------------------------------

def format_line(cells):
    out = []
    for cell in cells:
        out.append('"' + cell + '",' if " " in cell else cell + ",")
    return "".join(out)


def file_bytes(rows):
    return "".join(format_line(r) + EOL for r in rows).encode(ENCODING)


def generated_files():
    return {
        DESC_FILE: file_bytes(description_rows()),
        DROPDOWN_FILE: file_bytes(dropdown_rows()),
        BUTTON_FILE: file_bytes(code_list_rows()),
        ANALOG_FILE: file_bytes(code_list_rows()),
        CC_FILE: "".join(line + EOL for line in cc_lines()).encode(ENCODING),
    }


# ---------------------------------------------------------------------------------------------
# Checking: reads the files as the editor does and tests the rules of a shipped table.
# ---------------------------------------------------------------------------------------------

def is_blank(ch):
    return 1 <= ord(ch) <= 32


def split_fields(line):
    """The comma-separated line syntax of the editor's files: the list of fields."""
    fields, i, n = [], 0, len(line)
    while i < n and is_blank(line[i]):
        i += 1
    if i >= n:
        return []
    while True:
        if i < n and line[i] == '"':
            i += 1
            buf = []
            while i < n:
                if line[i] == '"':
                    if i + 1 < n and line[i + 1] == '"':
                        buf.append('"')
                        i += 2
                        continue
                    i += 1
                    break
                buf.append(line[i])
                i += 1
            field = "".join(buf)
        else:
            j = i
            while j < n and line[j] != "," and not is_blank(line[j]):
                j += 1
            field, i = line[i:j], j
        fields.append(field)
        while i < n and is_blank(line[i]):
            i += 1
        if i < n and line[i] == ",":
            i += 1
            while i < n and is_blank(line[i]):
                i += 1
            continue
        if i >= n:
            return fields
        # A blank (or a closing quote) without a comma also ends the field: the next one begins.


def read_lines(data, name, problems):
    if not data.endswith(b"\r\n"):
        problems.append("%s: last line does not end with CR LF" % name)
    body = data[:-2] if data.endswith(b"\r\n") else data
    raw = body.split(b"\r\n")
    for k, line in enumerate(raw):
        if b"\r" in line or b"\n" in line:
            problems.append("%s line %d: bare CR or LF" % (name, k + 1))
    if data.startswith(b"\xef\xbb\xbf") or data.startswith(b"\xff\xfe"):
        problems.append("%s: byte-order mark (8-bit code page expected)" % name)
    try:
        return [line.decode(ENCODING) for line in raw]
    except UnicodeDecodeError as err:
        problems.append("%s: not Windows-1252: %s" % (name, err))
        return []


def as_int(text):
    try:
        return int(text)
    except ValueError:
        return None


def row_type(col0, col3):
    """The destination rule of the editor (t_savedest), as a name."""
    kind = "save_none"
    for bit in range(8):
        if col3 == "preset_valid_%d" % bit:
            kind = "save_preset_%d" % bit
    for needle, result in (("valid_upper", "save_upper"), ("valid_lower", "save_lower"),
                           ("valid_pedal", "save_pedal"), ("eep_", "save_eeprom"),
                           ("init_", "save_init")):
        if needle in col3:
            kind = result
    if "#" in col0:
        kind = "save_header"
    return kind


def next_header(rows, r):
    """First row from r on whose column 0 is exactly "#", looking at 256 rows at most."""
    for k in range(r, min(r + 256, len(rows))):
        if rows[k][0] == "#":
            return k
    return r + 256 if r + 256 <= len(rows) else len(rows)


def walk_sections(rows):
    """The sections as "Get All Values" and "Store all Values" walk them: (first row, count)."""
    sections = []
    h = next_header(rows, 0)
    while True:
        first = h + 1
        h = next_header(rows, first)
        sections.append((first, h - first))
        if h >= len(rows) - 1:
            return sections


def dropdown_items(lines, num):
    items, text = [], str(num)
    for line in lines:
        fields = split_fields(line)
        if len(fields) < 2:
            continue
        key = fields[0]
        if "*" in key:
            prefix = key[:key.index("*")]
            if text[:len(prefix)] == prefix:
                items.append(fields[1])
        elif key == text:
            items.append(fields[1])
    return items


def ranges(numbers):
    out, numbers = [], sorted(numbers)
    start = prev = None
    for n in numbers + [None]:
        if n is not None and prev is not None and n == prev + 1:
            prev = n
            continue
        if start is not None:
            out.append("%d" % start if start == prev else "%d..%d" % (start, prev))
        start = prev = n
    return ", ".join(out)


def self_test():
    """The checker's own reading rules against the editor's documented examples."""
    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append("self-test %s: got %r, expected %r" % (what, got, want))

    expect("fields", split_fields("1234,Foo,5,preset_valid_3,127,Track,Help"),
           ["1234", "Foo", "5", "preset_valid_3", "127", "Track", "Help"])
    expect("blank splits", split_fields("Upper DB"), ["Upper", "DB"])
    expect("quotes", split_fields('"a ""b"" c",x'), ['a "b" c', "x"])
    expect("last comma", split_fields("a,"), ["a", ""])
    expect("blank line", split_fields("  \t "), [])
    expect("saved line", split_fields(format_line(["1", "two words", ""])), ["1", "two words", "", ""])
    expect("destination", row_type("1234", "preset_valid_3"), "save_preset_3")
    expect("eep_ after valid_upper", row_type("1", "x_valid_upper_eep_"), "save_eeprom")
    expect("header", row_type("#", "Upper DB"), "save_header")
    expect("drop-down keys", dropdown_items(["1300,Off", "13*,On", "1301,X"], 1300), ["Off", "On"])
    rows = [["Param"], ["#"], ["1"], ["2"], ["#"], ["3"]]
    expect("walk", walk_sections(rows), [(2, 2), (5, 1)])
    expect("walk above first header", walk_sections([["Param"], ["9"], ["#"], ["1"]]), [(3, 1)])
    return failures


def check(folder):
    problems, report = self_test(), []
    data = {}
    for name, expected in generated_files().items():
        path = folder / name
        if not path.is_file():
            problems.append("%s: missing" % name)
            continue
        data[name] = path.read_bytes()
        if data[name] != expected:
            problems.append("%s: differs from what this script writes (re-run it)" % name)
    if len(data) < 5:
        return problems, report

    # Every line of every file parses, consuming the whole line; cells are safe to save.
    parsed = {}
    for name, raw in data.items():
        lines = read_lines(raw, name, problems)
        parsed[name] = lines
        if name == CC_FILE:
            continue  # its own row format, checked below
        for k, line in enumerate(lines):
            fields = split_fields(line)
            if not fields:
                problems.append("%s line %d: no fields" % (name, k + 1))
            if format_line(fields[:-1]) != line or fields[-1:] != [""]:
                problems.append("%s line %d: does not read back unchanged" % (name, k + 1))
            for cell in fields:
                if '"' in cell or any(ord(c) < 32 for c in cell):
                    problems.append("%s line %d: quote or control character in a cell"
                                    % (name, k + 1))
                if "," in cell and " " not in cell:
                    problems.append("%s line %d: comma in a cell without a blank"
                                    % (name, k + 1))

    # The description table as LoadListTable builds it: 8 columns per row.
    rows = []
    for k, line in enumerate(parsed[DESC_FILE]):
        fields = split_fields(line)
        if len(fields) != 9:
            problems.append("%s line %d: %d fields, 9 expected (8 cells and the closing comma)"
                            % (DESC_FILE, k + 1, len(fields)))
        rows.append((fields + [""] * 8)[:8])
    if rows[0][0] == "#":
        problems.append("title row: column 0 must not be #")
    report.append("%s: %d lines (title row, %d header rows, %d parameter rows)" % (
        DESC_FILE, len(rows), sum(r[0] == "#" for r in rows[1:]),
        sum(as_int(r[0]) is not None for r in rows[1:])))

    # Numbers: no duplicates, every edit-page number present, only numbers or # in column 0.
    seen = {}
    for k, r in enumerate(rows[1:], start=1):
        num = as_int(r[0])
        if r[0] == "#":
            continue
        if num is None or not 1 <= num <= 9999:
            problems.append("row %d: column 0 %r is neither # nor a number 1..9999" % (k, r[0]))
            continue
        if num in seen:
            problems.append("number %d on rows %d and %d" % (num, seen[num], k))
        seen[num] = k
    missing = [n for n in EDIT_PAGE if n not in seen]
    if missing:
        problems.append("edit-page numbers without a row: " + ranges(missing))
    extra = [n for n in seen if n not in EDIT_PAGE]
    report.append("edit page 1000..1511: %d of 512 numbers have a row; %d other numbers"
                  % (512 - len(missing), len(extra)))

    # Columns of the parameter rows.
    dd_lines = parsed[DROPDOWN_FILE]
    code_lists = {"DropDownBtn": parsed[BUTTON_FILE], "DropDownADC": parsed[ANALOG_FILE]}
    for k, r in enumerate(rows[1:], start=1):
        if r[0] == "#":
            if r[2] or r[4] or r[5]:
                problems.append("header row %d: value, max or editor given" % k)
            continue
        num = as_int(r[0])
        if r[5] not in EDITORS:
            problems.append("row %d (%s): editor keyword %r unknown" % (k, r[0], r[5]))
        maximum = as_int(r[4])
        if maximum is None or not 1 <= maximum <= 255:
            problems.append("row %d (%s): max %r not 1..255" % (k, r[0], r[4]))
            continue
        if r[2] and (as_int(r[2]) is None or not 0 <= as_int(r[2]) <= maximum):
            problems.append("row %d (%s): value %r outside 0..%d" % (k, r[0], r[2], maximum))
        if r[5] == "Button" and maximum != 255:
            problems.append("row %d (%s): Button row with max other than 255" % (k, r[0]))
        if r[5] == "DropDown":
            items = dropdown_items(dd_lines, num)
            if len(items) != maximum + 1:
                problems.append("row %d (%s): %d drop-down items for max %d"
                                % (k, r[0], len(items), maximum))
        if r[5] in code_lists and not code_lists[r[5]]:
            problems.append("row %d (%s): code list is empty" % (k, r[0]))
        if not r[1] or not r[6]:
            problems.append("row %d (%s): description or help empty" % (k, r[0]))
        kind = row_type(r[0], r[3])
        if num in SYSTEM_INITS and kind != "save_init":
            problems.append("row %d (%s): system init not tagged init_" % (k, r[0]))

    # Sections as the transfer commands walk them.
    top_end = next_header(rows, 0)
    top = [as_int(r[0]) for r in rows[1:top_end]]
    if None in top or (top and top != list(range(top[0], top[0] + len(top)))):
        problems.append("rows above the first header are not consecutive numbers")
    elif len(top) > 256:
        problems.append("more than 256 rows above the first header")
    report.append("rows above the first header (never sent by Store all Values): %d (%s)"
                  % (len(top), ranges(top)))
    walked = walk_sections(rows)
    stored = set()
    for first, count in walked:
        head = rows[first - 1]
        nums = [as_int(rows[k][0]) for k in range(first, first + count)]
        label = "%-44s %-22s" % (head[1][:44], head[3])
        if count < 1:
            problems.append("section %r has no rows" % head[1])
            continue
        if count > 256:
            problems.append("section %r has %d rows" % (head[1], count))
        if None in nums or nums != list(range(nums[0], nums[0] + count)):
            problems.append("section %r: numbers not consecutive" % head[1])
            continue
        stored.update(nums)
        report.append("  section %s %4d..%4d %3d rows" % (label, nums[0], nums[-1], count))
    report.append("sections walked by Get/Store all Values: %d, %d numbers stored"
                  % (len(walked), len(stored)))
    headers = [k for k, r in enumerate(rows) if k > 0 and r[0] == "#"]
    if len(headers) != len(walked):
        problems.append("%d header rows but %d walked sections" % (len(headers), len(walked)))
    bad = sorted(stored & ACTION_NUMBERS)
    if bad:
        problems.append("action numbers inside stored sections: " + ranges(bad))

    # The 28 jump keys: each is the whole column 3 of exactly one row; a header row heads a
    # section, a row above the first header heads that unstored group.
    for key in JUMP_KEYS:
        hits = [k for k, r in enumerate(rows) if k > 0 and r[3] == key]
        if len(hits) != 1:
            problems.append("jump key %r in %d rows" % (key, len(hits)))
            continue
        k = hits[0]
        if rows[k][0] == "#":
            if k + 1 >= len(rows) or rows[k + 1][0] == "#":
                problems.append("jump key %r heads an empty section" % key)
        elif not 0 < k < top_end:
            problems.append("jump key %r on a parameter row inside a section" % key)
    in_headers = sum(1 for key in JUMP_KEYS for r in rows[1:] if r[0] == "#" and r[3] == key)
    report.append("jump keys: %d of 28 found, %d on section headers, %d on the rows above the "
                  "first header" % (sum(1 for key in JUMP_KEYS if any(r[3] == key for r in rows[1:])),
                                    in_headers, sum(1 for key in JUMP_KEYS
                                                    for r in rows[1:top_end] if r[3] == key)))

    # "Go to Entry...": neighbouring header titles must differ in their first 10 characters.
    titles = [rows[k][1] for k in headers]
    for a, b in zip(titles, titles[1:]):
        if a[:10] == b[:10]:
            problems.append("header titles %r and %r share their first 10 characters" % (a, b))

    # Placeholders.
    placeholders = [as_int(r[0]) for r in rows[1:]
                    if r[0] != "#" and r[7].startswith("Placeholder")]
    report.append("placeholder rows (meaning not described): %d: %s"
                  % (len(placeholders), ranges(placeholders)))
    partly = [as_int(r[0]) for r in rows[1:] if r[0] != "#" and not r[7].startswith(
        "Placeholder") and "not described" in r[6]]
    report.append("rows with a described use but no described meaning: %d: %s"
                  % (len(partly), ranges(partly)))
    kinds = {}
    for r in rows[1:]:
        if r[0] != "#":
            kind = row_type(r[0], r[3])
            kinds[kind] = kinds.get(kind, 0) + 1
    report.append("destinations: " + ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
    editors = {}
    for r in rows[1:]:
        if r[0] != "#":
            editors[r[5]] = editors.get(r[5], 0) + 1
    report.append("editors: " + ", ".join("%s %d" % kv for kv in sorted(editors.items())))

    # Drop-down and code lists.
    for name in (BUTTON_FILE, ANALOG_FILE):
        codes = []
        for k, line in enumerate(parsed[name]):
            fields = split_fields(line)
            if len(fields) < 2 or as_int(fields[0]) is None:
                problems.append("%s line %d: no code and text" % (name, k + 1))
            else:
                codes.append(as_int(fields[0]))
        if len(set(codes)) != len(codes):
            problems.append("%s: duplicate codes" % name)
        report.append("%s: %d entries (codes %s)" % (name, len(codes), ranges(codes)))
    keys = set()
    for k, line in enumerate(dd_lines):
        fields = split_fields(line)
        if len(fields) < 2:
            problems.append("%s line %d: fewer than two fields" % (DROPDOWN_FILE, k + 1))
        keys.add(fields[0])
    used = {r[0] for r in rows[1:] if r[5] == "DropDown"}
    unused = sorted(k for k in keys - used if k != "Param")
    if unused:
        problems.append("%s: items for numbers without a DropDown row: %s"
                        % (DROPDOWN_FILE, ", ".join(unused)))
    report.append("%s: %d lines, items for %s" % (DROPDOWN_FILE, len(dd_lines),
                                                  ", ".join(sorted(used))))
    check_cc_rows(parsed[CC_FILE], {as_int(r[0]): r[1] for r in rows[1:] if r[0] != "#"},
                  problems, report)
    return problems, report


def check_cc_rows(lines, descriptions, problems, report):
    """The CC function rows: every function once and in order, 7 fields a row, unassigned,
    names as the parameter table's, the row where the duplicate check stops."""
    title = split_fields(lines[0]) if lines else []
    if title[:7] != ["Param", "KJ6.5 Function", "Channel", "CC", "min.", "max.", "Value Mode"]:
        problems.append("%s line 1: not the CC table's title row" % CC_FILE)
    numbers, headers = [], 0
    for k, line in enumerate(lines[1:], start=2):
        fields = split_fields(line)
        if len(fields) != 7:
            problems.append("%s line %d: %d fields, 7 expected" % (CC_FILE, k, len(fields)))
            continue
        if fields[0] == "#":
            headers += 1
            continue
        num = as_int(fields[0])
        numbers.append(num)
        if fields[2:] != ["0", "0", "0", "127", "0"]:
            problems.append("%s line %d: function %s is assigned" % (CC_FILE, k, fields[0]))
        if num in descriptions and fields[1] != descriptions[num]:
            problems.append("%s line %d: %r is not the parameter table's name %r"
                            % (CC_FILE, k, fields[1], descriptions[num]))
    if numbers != list(CC_FUNCTIONS):
        problems.append("%s: the functions are not 1000..1699 once each, in order" % CC_FILE)
    report.append("%s: %d function rows, %d header rows, duplicate check ends at %s"
                  % (CC_FILE, len(numbers), headers,
                     CC_CHECK_END if CC_CHECK_END in numbers else "(missing)"))


def main(argv):
    if argv[1:2] == ["--check"]:
        folder = Path(argv[2]) if len(argv) > 2 else HERE
        problems, report = check(folder)
        for line in report:
            print(line)
        for line in problems:
            print("PROBLEM: " + line)
        print("check: %s" % ("OK" if not problems else "%d problem(s)" % len(problems)))
        return 1 if problems else 0
    folder = HERE
    if argv[1:2] == ["--out"] and len(argv) > 2:
        folder = Path(argv[2])
    elif len(argv) > 1:
        print(__doc__)
        return 2
    folder.mkdir(parents=True, exist_ok=True)
    for name, content in generated_files().items():
        (folder / name).write_bytes(content)
        print("wrote %s (%d bytes)" % (folder / name, len(content)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
