#pragma once
// UpdateWindow (object name "TForm3"): the "KJ6.5 Update/Finalize" window, the updater's main
// window and a secondary window of the editor and the panel: connect, board information, full and
// single-file updates, finalize.

#include "update/update_window_flows.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QSettings;
class QStatusBar;
class QTimer;

namespace kj65 {

class Link;
class UpdateServices;

// What the window reaches of the program around it.
struct t_update_window_setup {
    t_update_variant variant = t_update_variant::updater;
    t_update_folders folders;
    QString editorFiles;      // the help texts' folder
    QString dreamAppDefault;  // the DSP tool beside the program
    // The readme viewer with a file and a title; the about box with a version.
    std::function<void(const QString& path, const QString& title)> showHelp;
    std::function<void(const QString& version)> showAbout;
};

// The program's other windows the "Window" menu and the log items open; null where the program
// has none.
struct t_update_window_peers {
    QWidget* editor = nullptr;
    QWidget* panel = nullptr;
    QWidget* mover = nullptr;
    QWidget* ccSets = nullptr;
    QWidget* log = nullptr;
};

class UpdateWindow : public QMainWindow {
    Q_OBJECT
public:
    UpdateWindow(Link& link, UpdateServices& services, QSettings& settings, t_update_window_setup setup,
           QWidget* parent = nullptr);
    ~UpdateWindow() override;

    UpdateWindowFlows& Flows() { return flows_; }
    // The windows the program created beside this one.
    void SetPeers(const t_update_window_peers& peers);
    // Questions and file dialogs; null restores the message boxes. Not owned.
    void SetPrompter(UpdateWindowPrompter* prompter);
    t_device_type DeviceType() const;
    // The window's own lines: the status bar's transfer line.
    QString TransferLine() const;

    QPushButton* BtnConnect = nullptr;
    QPushButton* BtnDisconnect = nullptr;
    QPushButton* BtnRefreshInfo = nullptr;
    QPushButton* BtnUpdateAll = nullptr;
    QPushButton* BtnFinalize = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioButtonPlexiExpander = nullptr;
    QRadioButton* RadioButtonDrawbarExpander = nullptr;
    QRadioButton* RadioButtonCustomOrgan = nullptr;
    QLineEdit* EditCurrentUserName = nullptr;
    QLineEdit* EditNewUserName = nullptr;
    QLineEdit* EditSerialNumber = nullptr;
    QLineEdit* EditFPGAversion = nullptr;
    QLineEdit* EditScanVersion = nullptr;
    QLineEdit* EditDSPversion = nullptr;
    QLineEdit* EditFirmwareVersion = nullptr;
    QLabel* PanelFinalized = nullptr;
    QLabel* LED_busy = nullptr;
    QProgressBar* TransferProgress = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* LabelActivatePending = nullptr;
    QCheckBox* CheckBoxUseShadow = nullptr;
    QPushButton* BtnGetSaveEEPROMblock = nullptr;
    QPushButton* BtnResetKJ6 = nullptr;
    QPushButton* BtnReboot = nullptr;
    QPushButton* BtnSendUserName = nullptr;
    QPushButton* BtnSendCore = nullptr;
    QPushButton* BtnCancelDFU = nullptr;
    // Stops a running transfer or script between blocks, after a confirmation.
    QPushButton* BtnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* LabelStatus = nullptr;
    QTimer* Timer1 = nullptr;

    QMenu* FileMenu = nullptr;
    QMenu* PanelMenu = nullptr;
    QMenu* ActionsMenu = nullptr;
    QMenu* UpdaterMenu = nullptr;
    QMenu* EditorUpdateMenu = nullptr;
    QMenu* UpdateviaCableMenu = nullptr;
    QMenu* UpdateViaSDmenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* OpenandExecuteINImenu = nullptr;
    QAction* CloseKJ65Finalizer1 = nullptr;
    QAction* ParameterEditor1 = nullptr;
    QAction* TabDBPanel1 = nullptr;
    QAction* PresetMover1 = nullptr;
    QAction* OpenMIDICCEditor1 = nullptr;
    QAction* LogWindow2 = nullptr;
    QAction* ConnectMenu = nullptr;
    QAction* CloseConnectionMenu = nullptr;
    QAction* GetBoardInfo1 = nullptr;
    QAction* SendUserName1 = nullptr;
    QAction* ReInit1 = nullptr;
    QAction* RebootKJ651 = nullptr;
    QAction* InitPresets1 = nullptr;
    QAction* AllAutobyScript1 = nullptr;
    QAction* FinalizeBoardafterUpload1 = nullptr;
    QAction* LogWindow1 = nullptr;
    QAction* AllbyUpdaterScript1 = nullptr;
    QAction* Finalize1 = nullptr;
    QAction* HelpWindow2 = nullptr;
    QAction* About1 = nullptr;

    // Handlers, as the buttons and menu items call them.
    void ConnectMenuClick();
    void CloseConnectionMenuClick();
    void BtnRefreshInfoClick();
    void BtnReInitClick();  // also the editor's "ReInit Board"
    void BtnRebootClick();
    void InitPresets1Click();
    void BtnSendUserNameClick();
    void UpdateviaMIDIorFTDIDeviceClick(int tag);
    void UpdateViaSDClick(int tag);
    void AllbyUpdaterScript1Click();
    void BtnFinalizeClick();
    void BtnExecuteScriptClick();
    void BtnGetSaveEEPROMblockClick();
    void BtnSendCoreClick();
    void BtnCancelDFUClick();
    void BtnCancelClick();
    void BtnHelpPageClick();
    void About1Click();
    void Timer1Timer();
    void ClearBoardView();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Parts;
    void BuildControls();
    void BuildMenus();
    void BuildUpdateItems(QMenu* menu, bool withShortcuts, bool separatorAfterLast);
    QAction* AddAction(QMenu* menu, const char* name, const char* caption, const char* shortcut, const char* hint,
                       bool withShortcut, void (UpdateWindow::*handler)());
    void ShowWindow(QWidget* window);
    // Enables the window items whose window the program has.
    void RefreshWindowItems();
    void SetDeviceType(t_device_type type);
    void AfterBoardRead();
    void SetLinkControlsEnabled(bool enabled);
    void SetLamp(QLabel* lamp, const char* background, const char* text);
    void FormCreate();
    void FormShow();

    Link& link_;
    UpdateServices& services_;
    QSettings& settings_;
    t_update_window_setup setup_;
    QString dreamApp_;
    UpdateWindowFlows flows_;
    std::unique_ptr<Parts> parts_;
    QList<QPushButton*> linkButtons_;  // every button the lock rules switch
    QList<QAction*> linkActions_;      // the menu items and menus the lock rules switch
    t_update_window_peers peers_;
    QList<QPair<QAction*, QWidget* t_update_window_peers::*>> windowItems_;  // enabled when the window exists
    bool busyLampOn_ = false;
    bool finalizedLampOn_ = false;
    bool locked_ = false;
};

}  // namespace kj65
