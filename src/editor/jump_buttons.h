#pragma once
// The editor window's 28 jump buttons. A header row's column 3 names the button that scrolls the
// table to its section, so the table check knows them too.

namespace kj65 {

// The jump buttons: caption, tag (the extra action) and the heading they start under.
struct t_jump_button {
    const char* caption;
    int tag;
    const char* heading;
};
inline constexpr t_jump_button kJumpButtons[] = {
    {"Upper DB", 0, "Voice Params"},
    {"Lower DB", 0, nullptr},
    {"Pedal DB", 0, nullptr},
    {"Tabs", 10, "Preset Params"},
    {"Tabs ADSR", 0, nullptr},
    {"Knobs", 0, nullptr},
    {"Volume Pots", 0, nullptr},
    {"Perc Setup", 0, nullptr},
    {"Keybed Params", 0, nullptr},
    {"Rotary Control", 0, nullptr},
    {"Reverb Setup", 0, nullptr},
    {"Organ Setup", 0, nullptr},
    {"MIDI Setup", 0, nullptr},
    {"ScanVib Setup", 11, nullptr},
    {"PHR Setup", 10, nullptr},
    {"Rotary Setup", 0, "Preset/StartupDefault Params"},
    {"GM/H100 Setup", 0, nullptr},
    {"Busbar Levels", 0, nullptr},
    {"Busbar Offsets", 0, nullptr},
    {"Pedal Factors", 0, nullptr},
    {"Mixture Setup", 0, nullptr},
    {"Analog Remap", 0, nullptr},
    {"Switch Remap", 0, nullptr},
    {"Menu Enables", 0, nullptr},
    {"System Inits", 0, nullptr},
    {"Advanced Routing Bits", 0, nullptr},
    {"Temp Values", 1268, "Temporary Params"},
    {"Preset Number", 1268, nullptr},
};

}  // namespace kj65
