/*
 * Builds the tables the update window makes its menus, dialogs and device choices from. Each table
 * is a function-local static, built on the first call and returned by reference, so every caller
 * shares one instance. VariantTraits maps each program variant to its caption, menus, help file
 * and version. DeviceTypeFor and ConfigScriptFor turn the board's organ type into a device type
 * and that type into its configuration script. The filter and item lists give the file dialogs and
 * the single-file and SD-card menus their rows, in menu order.
 */
#include "update/update_window_items.h"

namespace kj65 {

const t_variant_traits& VariantTraits(t_update_variant variant)
{
    // The fields follow t_variant_traits in order. The editor shows its own Update menu with the
    // SD-card submenu and the Window menu, but not the updater's menu, and it does not restrict
    // Finalize to a pending activation or an unfinalized board.
    static const t_variant_traits editor{"KJ6.5 Update/Finalize Version 5.625", false, true, true,
                                         "help_finalize.txt", "5.625", false};
    // The panel's help shows the update instructions too: an empty viewer would help nobody.
    static const t_variant_traits panel{"KJ6.5 Update/Finalize", true, true, true, "help_finalize.txt", "5.622", false};
    // The updater shows only the updater's Update menu, with no Window menu, and it is the only
    // variant whose Finalize button depends on the board's state.
    static const t_variant_traits updater{"KJ6.5 Updater Version 5.622", true, false, false,
                                          "help_updater.txt", "5.622", true};
    // The editor case breaks out to the final return, so every path returns a reference; a value
    // outside the enum also gets the editor's traits.
    switch (variant) {
    case t_update_variant::panel:
        return panel;
    case t_update_variant::updater:
        return updater;
    case t_update_variant::editor:
        break;
    }
    return editor;
}

// The organ type comes from the board information. For example, 1 gives the plexi expander and 2
// the drawbar expander; 0 and every other value give the custom organ.
t_device_type DeviceTypeFor(quint8 organType)
{
    switch (organType) {
    case 1:  // t_midiexp
        return t_device_type::plexi_expander;
    case 2:  // t_dbexp
        return t_device_type::drawbar_expander;
    default:
        return t_device_type::custom_organ;
    }
}

// The custom organ falls through to an empty name, so callers must read an empty result as "no
// configuration script" rather than as a file.
QString ConfigScriptFor(t_device_type type)
{
    switch (type) {
    case t_device_type::plexi_expander:
        return QStringLiteral("config_plexi_expander.ini");
    case t_device_type::drawbar_expander:
        return QStringLiteral("config_drawbar_expander.ini");
    case t_device_type::custom_organ:
        break;
    }
    return {};
}

// The order matters: an item's filterEntry is a 1-based position in this list, so entry 2 selects
// BIN. Reordering these filters changes the filter of every single-file item.
const QList<t_file_filter>& OpenFilters()
{
    static const QList<t_file_filter> filters{{"DAT", "*.DAT"}, {"BIN", "*.BIN"}, {"INI", "*.INI"}, {"EXE", "*.EXE"}};
    return filters;
}

// This list is also counted from 1 by the dialogs: 1 CSV, 2 TEXT, 3 INI, 4 DAT, 5 BIN, 6 EXE.
const QList<t_file_filter>& SaveFilters()
{
    static const QList<t_file_filter> filters{{"CSV", "*.csv"}, {"TEXT", "*.txt"}, {"INI", "*.ini"},
                                              {"DAT", "*.dat"}, {"BIN", "*.bin"}, {"EXE", "*.exe"}};
    return filters;
}

// The tags run from 1 to 12, the range SingleFileUpload accepts. The DSP item has filterEntry 0
// and an empty title, so it opens no dialog. Items 5, 6 and 10 write their "Update all..." line
// before the dialog, and separators follow Presets and DSP.
const QList<t_single_file_item>& SingleFileItems()
{
    using op = t_single_op;
    static const QList<t_single_file_item> items{
        {1, "Firmware", "", "Update Firmware only (Controller)", 2, "Open Firmware Flash BIN File:", "firm*.BIN",
         "firmware.bin", "", op::firmware, false},
        {2, "EEPROM (Defaults)", "", "Update EEPROM only (Controller)", 2, "Open EEPROM (Default Settings) BIN File:",
         "eep*.BIN", "eeprom.bin", "", op::eeprom, false},
        {3, "FPGA (Sound Engine)", "", "", 2, "Open FPGA Sound Engine BIN File:", "kj6*.BIN", "kj6_main.bin", "",
         op::fpga, false},
        {4, "Scan Driver", "", "Update Scan Driver (MIDI, Fatar etc.)", 1, "Open Scan Driver DAT File:", "scan*.DAT",
         "scan.dat", "", op::scan_driver, false},
        {5, "WaveSets", "", "Update WaveSets (Organ Generator)", 2, "Locate Waveset0.BIN File:", "wave*.BIN",
         "waveset0.bin", "Update all wavesets...", op::wavesets, false},
        {6, "Taperings", "", "Update Keybed Taperings (Organ Generator)", 1, "Locate Taper1.DAT File:", "taper*.DAT",
         "taper1.dat", "Update all taperings...", op::taperings, false},
        {7, "FIR Coefficient ROM", "", "Update FIR Coefficient ROM (Rotary Horn Simulation)", 1,
         "Open FIR coefficient DAT File:", "fir*.DAT", "fir_coe.dat", "", op::fir, false},
        {8, "Presets", "Ctrl+Alt+P", "Update Preset file, starts at 1, variable length", 1,
         "Open Preset Block DAT File:", "preset*.DAT", "presets.dat", "", op::presets, true},
        {9, "DSP (by DreamDFU)", "Ctrl+Alt+D", "Update DSP Firmware (external application by manufacturer DREAM)", 0,
         "", "", "", "", op::dsp, true},
        {10, "Standard CC Sets #0 to #8", "", "Update MIDI CC Sets 0 to 8 (fixed sets)", 1, "Locate ccset0.dat File:",
         "*.DAT", "ccset0.dat", "Update all MIDI CC Sets...", op::standard_cc, false},
        {11, "Custom A CC Set #9", "", "Update MIDI CC Set 9 (editable Custom Set A)", 1,
         "Open DAT File for Custom CC Set 1:", "*.DAT", "ccset9.dat", "", op::custom_cc_a, false},
        {12, "Custom B CC Set #10", "", "Update MIDI CC Set 10 (editable Custom Set B)", 1,
         "Open DAT File for Custom CC Set 2:", "*.DAT", "ccset10.dat", "", op::custom_cc_b, false},
    };
    return items;
}

// timeoutMs is how long each SD-card update may take, from 5000 ms for a single part up to 25000
// ms for "All"; only "All" has a separator after it.
const QList<t_sd_item>& SdItems()
{
    static const QList<t_sd_item> items{
        {1, "All", "Ctrl+Shift+A", "Auto update all from SD Card attached to KJ6.5 board", 25000, true},
        {2, "Firmware/EEPROM", "Ctrl+Shift+F", "", 10000, false},
        {3, "FPGA, Scan, Taperings, Wavesets", "Ctrl+Shift+G", "", 20000, false},
        {4, "Scan Driver", "", "", 5000, false},
        {5, "EEPROM (Defaults) only", "", "", 5000, false},
        {6, "Presets", "Ctrl+Shift+P", "", 15000, false},
        {7, "Standard CC Sets", "", "", 15000, false},
        {8, "Custom CC Sets", "", "", 15000, false},
    };
    return items;
}

}  // namespace kj65
