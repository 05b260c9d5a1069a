#pragma once
// After the uploads: reading the board information with its summary, activating new firmware and
// EEPROM content, waiting for the module's restart (re-opening the MIDI ports), finalizing, the
// DSP update with the DSP maker's external tool, and the power-cycle instructions when the link
// does not come back.

#include "link/link_outcome.h"

#include <QString>

namespace kj65 {

class Link;
class UpdateServices;

// How long the restarts take. Tests shorten them.
struct t_reboot_times {
    int afterReset = 8000;      // "RST=1"
    int afterFirmware = 18000;  // a firmware activation
    int settle = 500;           // after re-opening the MIDI ports
    int beforeReopen = 2500;    // after the DSP tool ended, before the MIDI ports open again
    int afterActivation = 1000; // between the two "FIN=1" of the script's activation
    int portsBack = 10000;      // beyond the restart, how long the MIDI ports are waited for
};

// How a reconnect after a restart or the DSP tool ended.
enum class t_reconnect { same_module, sync_failed, other_module };

class Activation {
public:
    // dreamApp is the folder record's path of the DSP tool; a located tool replaces it.
    Activation(Link& link, UpdateServices& services, QString& dreamApp);

    t_reboot_times times;

    // Reads the board information, shows it and writes the board summary; false (finalized lamp
    // dark) when the module did not answer.
    bool RefreshBoardInfo();
    // Whether the last RefreshBoardInfo read the board.
    bool BoardRead() const { return boardRead_; }
    // Waits for a restart the caller has just triggered; MIDI ports are closed meanwhile and
    // the very ports used before are opened again by their full names (waited for while the
    // module's USB ports re-enumerate), the serial link stays open. False when the module did not
    // answer again (the power-cycle instructions were given) or another module answers on those
    // ports (then the link is closed).
    bool WaitForReboot(int ms);
    // Activates uploaded EEPROM content, then firmware (with a restart); ends the pending
    // activation either way. False when the module refused an activation, did not come back
    // from the restart, or its board could not be read after the firmware activation. The
    // firmware versions before and after are reported; an unchanged one is a warning.
    bool ActivateUpdates();
    // Writes the owner name back and sets the finalized flag. The owner name goes out only when
    // the last board read succeeded and it fits between the quotes of the command; false when
    // it was left out or the module did not confirm the owner name or the finalized flag.
    bool SendFinalize();
    // DFU mode on the module, then the DSP tool until it ends. False when the tool was not found
    // or could not be started.
    bool StartDreamDfu();
    // Closes the link, tells the user to power-cycle the module, then opens the port dialog.
    void ShowSyncFailure();
    // Sends a command line; false, with an error message, unless the module accepted it.
    bool Confirmed(const QString& line, int timeoutMs);

    const QString& DreamApp() const { return dreamApp_; }

private:
    // Each line, whatever the earlier ones came to; false when any was not accepted.
    bool SendSequence(const QStringList& lines, int timeoutMs);
    // False, with an error line, unless the module accepted line: "ERROR: KJ6 responded <reply>"
    // for an error answer, else what became of the line.
    bool Accepted(const LinkResult& result, const QString& line);
    void SysExModeOn();
    // Opens the MIDI ports used before once they are back, then syncs and compares the serial
    // number with serialBefore (-1: not known, not compared).
    t_reconnect ReconnectSameModule(int serialBefore, int settleMs);
    void ReportFirmwareVersions(const QString& before);

    Link& link_;
    UpdateServices& services_;
    QString& dreamApp_;
    bool boardRead_ = false;
};

// Whether an owner name can travel inside USR="...": no quote, no control character, nothing
// outside the module's 8-bit character set.
bool IsSendableOwnerName(const QString& name);

}  // namespace kj65
