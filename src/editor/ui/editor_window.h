#pragma once
// TForm1: the "KJ6.5 Editor" main window: the parameter table with its value editors, the
// menus, jump buttons, "Go to Entry...", connecting, the 200 ms timer and the debug switches.

#include "editor/editor_flows.h"
#include "editor/editor_view.h"
#include "update/activation.h"
#include "update/update_services.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSettings;
class QTableView;
class QTimer;

namespace kj65 {

class EditorCellDelegate;
class EditorTableModel;
class ValueEditors;

// What the editor window uses of the program around it.
struct t_editor_window_deps {
    QString editorFiles;  // the editor files folder, trailing "/"
    QString userFolder;
    QString dreamApp;
    // Another window of the program by object name, null when the program has none (yet).
    std::function<QWidget*(const QString&)> window;
    std::function<void(const QString& path, const QString& caption)> showReadme;
    std::function<void()> showAbout;
    // Connect to the module silently once the window shows (the virtual module's demo start).
    bool connectAtStart = false;
};

class TForm1 : public QMainWindow, public EditorView {
    Q_OBJECT
public:
    TForm1(Link& link, UpdateServices& services, QSettings& settings, t_editor_window_deps deps,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Null restores the Qt dialogs.
    void SetPrompter(EditorPrompter* prompter);
    // Whether the four editor files were read at creation.
    bool FilesLoaded() const { return filesLoaded_; }

    EditorModel& Model() { return model_; }
    EditorTransfers& Transfers() { return transfers_; }
    EditorFlows& Flows() { return flows_; }
    int CurrentRow() const { return transfers_.CurrentRow(); }
    // The menu entry or pop-up entry with that object name.
    QAction* Action(const QString& objectName) const;

    // ---- EditorView ---------------------------------------------------------------------------
    void ShowLabel(EditorLabel label, const QString& text) override;
    void EnableGroupCommands(bool enabled) override;
    void SelectRow(int row) override;
    void RepaintTable() override { repaint_ = true; }
    void RefreshParamLabel() override;
    void TableLoaded() override;
    void SetBusy(bool busy) override;

    // ---- Handlers -----------------------------------------------------------------------------
    void Timer1Timer();
    // Connect, with the port dialog or silently.
    void ConnectToModule(bool silent);
    void BtnConnectClick() { ConnectToModule(false); }
    void BtnCloseClick();
    void BtnUpdateWindowClick();
    void CheckBoxDebugMsgClick();
    void CheckBoxSerialMonitorClick();
    void BtnGotoTagClick(const QString& caption, int tag);
    void GotoEntryClick(int headerRow);
    // TForm8's Find: selects the row with that number, the row above it at the top.
    void FindParamNumber(const QString& text);
    // The right mouse button on the grid at pos (viewport coordinates).
    void StringGrid1MouseDown(const QPoint& pos);
    // ENTER in the grid.
    void StringGrid1Enter(int row);
    void PlaceEditors();

    // ---- Controls -----------------------------------------------------------------------------
    QTableView* StringGrid1 = nullptr;
    EditorTableModel* GridModel = nullptr;
    ValueEditors* Editors = nullptr;
    QLabel* LabelParamNumber = nullptr;
    QLabel* LabelParamName = nullptr;
    QLabel* LabelHelpText = nullptr;
    QLabel* LabelBitMaskHelp = nullptr;
    QLabel* LabelGroupRange = nullptr;
    QLabel* LabelVibratoActive = nullptr;
    QLabel* LabelPHRactive = nullptr;
    QLineEdit* EditRangeStart = nullptr;
    QLineEdit* EditRangeEnd = nullptr;
    QLineEdit* EditFilter = nullptr;
    QPushButton* BtnConnect = nullptr;
    QPushButton* BtnDisconnect = nullptr;
    QPushButton* BtnUpdateWindow = nullptr;
    QPushButton* BtnSaveValues = nullptr;
    QLabel* PanelConnected = nullptr;
    QLabel* LED_busy = nullptr;
    QCheckBox* CheckBoxDebugMsg = nullptr;
    QCheckBox* CheckBoxSerialMonitor = nullptr;
    QWidget* PanelJumpButtons = nullptr;
    QList<QPushButton*> JumpButtons;
    QMenu* GotoEntry = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout (editor_window_layout.cpp).
    QWidget* BuildTopBar();
    QWidget* BuildInfoPanel();
    QWidget* BuildJumpPanel();
    void BuildMenus();
    void BuildGrid();

    // Commands (editor_window_commands.cpp).
    void RunMenuCommand(const QString& objectName);
    void ShowWindow(const QString& objectName, bool raise);
    void RefreshWindowMenu();
    void BindPanel();
    void RefreshJumpButtons();
    void RebuildGotoMenu();
    void ReInitBoardMenuClick();
    void HelpWindowClick();
    void FindParamClick();
    void Quit1Click();
    void CloseLink();
    void ClearBoardView();
    void ReadSettings();
    void WriteSettings();

    // The table.
    void StringGrid1SelectCell(int row);
    void ApplyFilter();
    void EnsureShown(int row);
    void ScrollToTop(int row);
    void KeepSelectionVisible();
    void ApplyConnectionState();
    void OnTrackMoved(int position);
    void OnCodeChosen(const ListTable& list, int entry);

    Link& link_;
    UpdateServices& services_;
    QSettings& settings_;
    t_editor_window_deps deps_;
    QString dreamApp_;
    Activation activation_;
    EditorModel model_;
    EditorTransfers transfers_;
    EditorFlows flows_;
    EditorPanel noPanel_;
    std::unique_ptr<EditorPrompter> qtPrompter_;
    EditorPrompter* prompter_ = nullptr;
    EditorCellDelegate* delegate_ = nullptr;
    std::vector<std::unique_ptr<BusyScope>> busy_;
    bool filesLoaded_ = false;
    bool repaint_ = false;
    bool shownOnce_ = false;
};

}  // namespace kj65
