#pragma once
// The tables behind the update/finalize window: its three variants, the device types with their
// configuration scripts, the file dialogs' filter lists, the twelve single-file items and the
// eight SD-card items. The window builds its menus from them; the flows run them.

#include <QList>
#include <QString>

namespace kj65 {

// Which program the window lives in.
enum class t_update_variant { editor, panel, updater };

struct t_variant_traits {
    const char* caption;
    bool updaterMenu;       // "Update" (UpdaterMenu) shown
    bool editorUpdateMenu;  // "Update" (EditorUpdateMenu, with the SD-card submenu) shown
    bool windowMenu;        // "Window" shown
    const char* helpFile;   // in editor_files
    const char* aboutVersion;
    // BtnFinalize only while an activation is pending or the board is not finalized.
    bool finalizeOnlyWhenNeeded;
};

const t_variant_traits& VariantTraits(t_update_variant variant);

// The device type chooses the configuration script of the full update and of Finalize.
enum class t_device_type { plexi_expander, drawbar_expander, custom_organ };

t_device_type DeviceTypeFor(quint8 organType);
// The script's file name; empty for the custom organ, which has none.
QString ConfigScriptFor(t_device_type type);

struct t_file_filter {
    const char* name;     // "BIN"
    const char* pattern;  // "*.BIN"
};

// OpenDialog1: 1 DAT, 2 BIN, 3 INI, 4 EXE. SaveDialog1: 1 CSV, 2 TEXT, 3 INI, 4 DAT, 5 BIN, 6 EXE.
const QList<t_file_filter>& OpenFilters();
const QList<t_file_filter>& SaveFilters();

// What a file dialog shows; the user's choice comes back as a path, empty when cancelled.
struct t_file_dialog {
    QString folder;
    QList<t_file_filter> filters;
    int filterEntry = 1;  // 1-based, as the dialogs count
    QString title;
    QString defaultExt;   // "*.BIN"
    QString fileName;
};

enum class t_single_op {
    firmware, eeprom, fpga, scan_driver, wavesets, taperings, fir, presets, dsp, standard_cc, custom_cc_a,
    custom_cc_b
};

struct t_single_file_item {
    int tag;
    const char* caption;
    const char* shortcut;  // as QKeySequence reads it, empty for none
    const char* hint;
    int filterEntry;       // of OpenDialog1; 0 for the item without a dialog
    const char* title;
    const char* defaultExt;
    const char* fileName;
    const char* before;    // line written before the dialog, empty for none
    t_single_op op;
    bool separatorAfter;
};

const QList<t_single_file_item>& SingleFileItems();

struct t_sd_item {
    int tag;
    const char* caption;
    const char* shortcut;
    const char* hint;
    int timeoutMs;
    bool separatorAfter;
};

const QList<t_sd_item>& SdItems();

}  // namespace kj65
