#pragma once
// PanelWindow (object name "TForm4"): the "KJ6.5 Tab/Drawbar Panel", a live control surface for
// the organ module: tabs, drawbars, envelope, GM layers, volumes and equalizer, preset and voice
// recall and store, the F-key shortcuts and the on-screen MIDI keyboard.

#include "panel/editor_panel.h"
#include "panel/panel_view.h"
#include "presets/mover_ports.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTabWidget;
class QTimer;

namespace kj65 {

class BackupDialogs;
class KeyboardStrip;
class Link;
class ManualSection;
class PanelControls;
class PanelBackupTools;
class PanelBackups;
class PanelFlows;
class PanelLive;
class PresetMoverWindow;

// What the panel reaches outside itself.
struct t_panel_host {
    std::function<void()> showHelp;  // the user interface help text
    std::function<void()> showAbout;
};

// The program's other windows the panel opens; null where the program has none.
struct t_panel_peers {
    PresetMoverWindow* mover = nullptr;  // "Preset Mover" and the snapshot's "Send to"
    QWidget* update = nullptr;
    QWidget* log = nullptr;
};

class PanelWindow : public QMainWindow, public PanelView, public EditorPanel, public MoverPanel {
    Q_OBJECT
public:
    static constexpr int kPollMs = 100;
    static constexpr int kPresetsPage = 4;

    PanelWindow(Link& link, QSettings& settings, t_panel_host host, QWidget* parent = nullptr);
    ~PanelWindow() override;

    PanelLive& Live() { return *live_; }
    PanelFlows& Flows() { return *flows_; }
    PanelControls& Controls() { return *controls_; }
    // The editor's window shows the panel as a tool window: the editor owns the connection.
    void SetToolWindowStyle(bool tool);
    // The windows the program created beside this one.
    void SetPeers(const t_panel_peers& peers);

    // The backups of the "Presets" page; without them its four buttons stay disabled.
    void SetBackups(std::unique_ptr<PanelBackupTools> tools);
    PanelBackups* Backups();

    // ---- MoverPanel ----
    QString PresetName() const override;
    void SetPresetName(const QString& name) override;
    void ShowPanel(bool toolStyle) override;

    // ---- EditorPanel ----
    void SetPanelValue(ParamNumber n, int value) override;
    void ShowPanelValue(ParamNumber n, int value) override;
    void ReadPanelSnapshot() override;

    // ---- PanelView ----
    bool PanelShown() const override { return isVisible(); }
    void ShowControl(const t_panel_control& c, int value) override;
    void ShowMonitor(const QString& text) override;
    void ShowGating(const t_gating_display& d) override;
    void ShowBusbarEnables(const t_busbar_display& d) override;
    void SelectPreset(int index) override;
    void SelectVoice(t_manual manual, int index, bool storeList) override;
    void ShowPresetMask(int mask) override;
    void ShowPresetName(const QString& name) override;
    void SetPanelBusy(bool on, int durationMs) override;
    void ShowFKeyAssign(int index) override;
    void ShowLogWindow() override;
    void Warn(const QString& text) override;

    // Controls (names as the module's tools have them).
    QPushButton* BtnConnect = nullptr;
    QPushButton* BtnDisconnect = nullptr;
    QLabel* PanelConnected = nullptr;
    QLabel* LED_busy = nullptr;
    QPushButton* BtnReadAllControls = nullptr;
    QPushButton* BtnPresetMover = nullptr;
    QPushButton* BtnHelpPage = nullptr;
    QPushButton* Button8 = nullptr;
    QLineEdit* EditPresetName = nullptr;
    QComboBox* ComboBoxGetPreset = nullptr;
    QPushButton* BtnGetPreset = nullptr;
    QComboBox* ComboBoxSetPreset = nullptr;
    QPushButton* BtnStorePreset = nullptr;
    QPushButton* BtnSnapshot = nullptr;
    QComboBox* ComboBoxSendDest = nullptr;
    QComboBox* ComboBoxFKeyAssign = nullptr;
    QTabWidget* PageControl1 = nullptr;
    std::array<ManualSection*, kManuals> Manuals{};
    std::array<QCheckBox*, 8> CheckBits{};
    QPushButton* BtnSaveVoices = nullptr;
    QPushButton* BtnRestoreVoices = nullptr;
    QPushButton* BtnSavePresets = nullptr;
    QPushButton* BtnRestorePresets = nullptr;
    QLineEdit* EditLastPreset = nullptr;
    KeyboardStrip* Keyboard = nullptr;
    QProgressBar* TransferProgress = nullptr;
    QLabel* LabelValue = nullptr;
    QTimer* Timer1 = nullptr;  // the busy lamp's one-shot
    QTimer* Timer2 = nullptr;  // the 100 ms poll

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildHeader();
    QWidget* BuildTabs();
    QWidget* BuildVolumesPage();
    QWidget* BuildPresetsPage();
    void BuildMenus();
    void ShowPeer(QWidget* window);
    void Timer2Timer();
    void ShowConnectionState();
    void PageControl1Change(int index);
    void CheckBitMaskClick();

    Link& link_;
    QSettings& settings_;
    t_panel_host host_;
    t_panel_peers peers_;
    std::unique_ptr<PanelControls> controls_;
    std::unique_ptr<PanelLive> live_;
    std::unique_ptr<PanelFlows> flows_;
    std::unique_ptr<PanelBackupTools> backupTools_;
    std::unique_ptr<BackupDialogs> backupDialogs_;
    bool toolWindow_ = false;
};

}  // namespace kj65
