// EditorWindow's menus and commands: the menu table, the other windows, jump buttons, "Go to
// Entry...", find, connect and disconnect, quitting and the window's settings.
#include "editor/ui/editor_window.h"

#include "common/window_settings.h"
#include "editor/ui/editor_table_model.h"
#include "editor/ui/find_dialog.h"
#include "update/ui/update_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>

namespace kj65 {

namespace {

const t_GeometryKeys kGeometryKeys{QStringLiteral("MainFormTop"), QStringLiteral("MainFormLeft"),
                                   QStringLiteral("MainFormHeight"), QString()};
const QString kDebugKey = QStringLiteral("MainFormDebugMessages");
constexpr int kActiveQueryMs = 200;
constexpr int kSwitchMs = 200;  // the module answers a switch at once
constexpr ParamNumber kVibratoActive = 1409;
constexpr ParamNumber kPhrActive = 1410;
constexpr int kTagPhr = 10;
constexpr int kTagVibrato = 11;
constexpr int kTagGetGroup = 1268;

}  // namespace

// Builds the menu bar from the static entries table, then the grid's pop-up menu. Each menu is
// created when its name first appears, so menus and items keep table order. An entry either calls
// its run function on this window or shows the peer window that its window function picks from
// peers_. "GotoEntry" becomes an empty submenu that RebuildGotoMenu fills later.
void EditorWindow::BuildMenus()
{
    using Run = void (*)(EditorWindow&);
    using Peer = QWidget* (*)(const t_editor_window_peers&);
    // Entries are written positionally, so the field order here must match every initializer in
    // the table below; trailing fields left out default to null or false.
    struct Entry {
        const char* menu = nullptr;
        const char* caption = nullptr;
        const char* name = nullptr;
        const char* shortcut = nullptr;
        bool enabled = false;
        const char* hint = nullptr;
        bool separatorAfter = false;
        Run run = nullptr;
        // A "Window" item: the window it shows (raised or not), enabled when the program has it.
        Peer window = nullptr;
        bool raise = false;
    };
    // Entries with enabled false (Disconnect, Get/Store values, ReInit Board) start disabled.
    // Window entries leave run null and set window instead; only About checks its dependency
    // before calling it.
    static const Entry entries[] = {
        {"File", "Open Table (.KJ6 File)", "Opentable1", "", true,
         "Open main table including descriptions (.KJ6 file)", false,
         [](EditorWindow& f) { f.transfers_.OpenTable(); }},  // reads all values too
        {"File", "Save Table  (.KJ6 File)", "Savetable1", "", true,
         "Save main table including parameter values (.KJ6 file)", true, [](EditorWindow& f) { f.transfers_.SaveTable(); }},
        {"File", "Load Table Values (.INI File)", "LoadINIfiletotable1", "", true,
         "Load table values from .INI file values", false, [](EditorWindow& f) { f.transfers_.MenuLoadINIClick(); }},
        {"File", "Save Table Values (.INI File)", "SaveTabletoINIfile1", "", true, "Save all table values to .INI file",
         false, [](EditorWindow& f) { f.transfers_.SaveIniValues(t_ini_scope::table); }},
        {"File", "Save Group Values (.INI File)", "SaveActiveGrouptoINI1", "", true,
         "Save active group values from table to .INI file", true,
         [](EditorWindow& f) { f.transfers_.SaveIniValues(t_ini_scope::group); }},
        {"File", "Quit KJ6.5 Editor", "Quit1", "Ctrl+Q", true, "", false, [](EditorWindow& f) { f.Quit1Click(); }},
        {"Window", "Tab/DB Panel", "abDBPanel1", "Ctrl+T", true, "Show Tab/Drawbar panel to control organ", false, nullptr,
         [](const t_editor_window_peers& p) { return p.panelWindow; }, true},
        {"Window", "Update/Finalize", "UpdateFinalize1", "Ctrl+U", true, "Show Update/Finalize window", false, nullptr,
         [](const t_editor_window_peers& p) -> QWidget* { return p.update; }},
        {"Window", "Preset Mover", "PresetMover1", "Ctrl+P", true, "Show Preset Mover window", false, nullptr,
         [](const t_editor_window_peers& p) { return p.mover; }},
        {"Window", "MIDI CC Editor", "OpenMIDICCEditor1", "Ctrl+M", true, "Show MIDI CC Editor window", true, nullptr,
         [](const t_editor_window_peers& p) { return p.ccSets; }},
        {"Window", "Log Window", "LogWindow1", "Ctrl+L", true, "Show Log window (for debug purposes)", false, nullptr,
         [](const t_editor_window_peers& p) { return p.log; }, true},
        {"Action", "Connect to KJ6.5", "ConnecttoKJ65board1", "Ctrl+N", true,
         "Establish connection to KJ6.5 device via MIDI or FTDI cable", false, [](EditorWindow& f) { f.BtnConnectClick(); }},
        {"Action", "Disconnect (Close)", "Closeconnection1", "Ctrl+Shift+N", false,
         "Cloase connection to KJ6.5 device; may be removed securely", true, [](EditorWindow& f) { f.BtnCloseClick(); }},
        {"Action", "Get All Values (Refresh)", "Getallvalues1", "Ctrl+A", false, "Get all table values from KJ6.5 Device",
         false, [](EditorWindow& f) { f.transfers_.GetAllValues(); }},
        {"Action", "Get Group Values", "Getgroupvalues1", "Ctrl+G", false, "Get active group values from KJ6.5 device",
         false, [](EditorWindow& f) { f.transfers_.GetGroupValues(); }},
        {"Action", "Store Group Values", "StoreGroupValues1", "Ctrl+S", false,
         "Send and store active group values from table to KJ6.5 device", false,
         [](EditorWindow& f) { f.transfers_.StoreGroupValues(); }},
        {"Action", "Store all Values", "SendallParamValues1", "", false, "Send and store complete table to KJ6.5 device",
         true, [](EditorWindow& f) { f.transfers_.StoreAllValues(); }},
        {"Action", "ReInit Board", "ReInitBoardMenu", "Ctrl+R", false, "Reload all KJ6.5 defaults (warm boot)", true,
         [](EditorWindow& f) { f.ReInitBoardMenuClick(); }},
        {"Action", "Find Parameter Number...", "FindParam", "Ctrl+F", true, "Search for a given parameter number", false,
         [](EditorWindow& f) { f.FindParamClick(); }},
        {"Help", "Go to Entry...", "GotoEntry", "", true, "", false, nullptr},
        {"Help", "Help Window", "HelpWindow2", "Ctrl+H", true, "", false, [](EditorWindow& f) { f.HelpWindowClick(); }},
        {"Help", "About", "About1", "", true, "", false,
         [](EditorWindow& f) {
             if (f.deps_.showAbout)
                 f.deps_.showAbout();
         }},
    };

    // QMap::operator[] inserts a null pointer for an unseen name, so the first entry of each menu
    // creates that menu and later entries reuse it.
    QMap<QString, QMenu*> menus;
    for (const Entry& e : entries) {
        const QString menuName = QLatin1String(e.menu);
        QMenu*& menu = menus[menuName];
        if (!menu) {
            menu = menuBar()->addMenu(menuName);
            menu->setToolTipsVisible(true);
        }
        const QString name = QLatin1String(e.name);
        // The "Go to Entry..." item is a submenu rather than an action; it gets no shortcut, tip
        // or handler here, so its null run is never called.
        if (name == QLatin1String("GotoEntry")) {
            GotoEntry = menu->addMenu(QLatin1String(e.caption));
            GotoEntry->setObjectName(name);
            continue;
        }
        QAction* action = menu->addAction(QLatin1String(e.caption));
        action->setObjectName(name);
        action->setShortcut(QKeySequence(QLatin1String(e.shortcut)));
        action->setEnabled(e.enabled);
        action->setStatusTip(QLatin1String(e.hint));
        // The window is looked up in peers_ each time the item fires, so peers set after the menus
        // are built still take effect. windowItems_ keeps the pair for RefreshWindowMenu.
        if (e.window) {
            windowItems_.emplace_back(action, e.window);
            connect(action, &QAction::triggered, this,
                    [this, window = e.window, raise = e.raise] { ShowWindow(window(peers_), raise); });
        } else {
            // Every non-window entry that reaches this line has a non-null run, because GotoEntry,
            // the only one without it, was skipped above.
            connect(action, &QAction::triggered, this, [this, run = e.run] { run(*this); });
        }
        if (e.separatorAfter)
            menu->addSeparator();
    }
    // The Window items are re-enabled each time that menu opens, so they follow whichever peer
    // windows exist at that moment.
    connect(menus[QStringLiteral("Window")], &QMenu::aboutToShow, this, &EditorWindow::RefreshWindowMenu);

    // The grid's pop-up menu: the active group's commands.
    struct PopupEntry {
        const char* name;
        const char* caption;
        Run run;
    };
    // An all-null entry stands for a separator and is turned into one in the loop below.
    static const PopupEntry popupEntries[] = {
        {"GetGroupValues2", "Get Group Values", [](EditorWindow& f) { f.transfers_.GetGroupValues(); }},
        {"StoreGroupValues2", "Store Group Values", [](EditorWindow& f) { f.transfers_.StoreGroupValues(); }},
        {nullptr, nullptr, nullptr},
        {"SaveGroupValuesINIFile1", "Save Group Values (.INI File)",
         [](EditorWindow& f) { f.transfers_.SaveIniValues(t_ini_scope::group); }},
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const PopupEntry& e : popupEntries) {
        if (!e.name) {
            PopupMenu1->addSeparator();
            continue;
        }
        QAction* action = PopupMenu1->addAction(QLatin1String(e.caption));
        action->setObjectName(QLatin1String(e.name));
        connect(action, &QAction::triggered, this, [this, run = e.run] { run(*this); });
    }
}

QAction* EditorWindow::Action(const QString& objectName) const
{
    // findChild searches all descendants, so it finds menu-bar actions and pop-up actions alike.
    // With duplicate names it returns one of the matches, and null when none matches.
    return findChild<QAction*>(objectName);
}

// ---- Other windows ----------------------------------------------------------------------------

void EditorWindow::SetPeers(const t_editor_window_peers& peers)
{
    // The panel is bound first, then the Window menu, the Update button and the
    // connection-dependent controls are brought in line with the new peers.
    peers_ = peers;
    BindPanel();
    RefreshWindowMenu();
    ApplyConnectionState();
}

// A null window, meaning the program lacks that peer, is ignored. Only raised entries are also
// brought to the front and activated.
void EditorWindow::ShowWindow(QWidget* window, bool raise)
{
    if (!window)
        return;
    window->show();
    if (raise) {
        window->raise();
        window->activateWindow();
    }
}

void EditorWindow::RefreshWindowMenu()
{
    for (const auto& [action, window] : windowItems_)
        action->setEnabled(window(peers_) != nullptr);
    // The Update button follows the update peer in the same way as the Window menu items.
    BtnUpdateWindow->setEnabled(peers_.update != nullptr);
}

void EditorWindow::BindPanel()
{
    // The no-op noPanel_ stands in when there is no panel peer, so transfers_ and flows_ always
    // get a non-null panel.
    transfers_.SetPanel(peers_.panel ? peers_.panel : &noPanel_);
    flows_.SetPanel(peers_.panel ? peers_.panel : &noPanel_);
}

void EditorWindow::ReInitBoardMenuClick()
{
    // The update window's ReInit command, where the program has that window.
    if (peers_.update)
        peers_.update->BtnReInitClick();
}

void EditorWindow::HelpWindowClick()
{
    if (deps_.showReadme)
        deps_.showReadme(deps_.editorFiles + QStringLiteral("help_editor.txt"), QStringLiteral("Editor Help"));
}

void EditorWindow::FindParamClick()
{
    if (peers_.find)
        peers_.find->ShowCentredOn(this);
}

// ---- Jump buttons, "Go to Entry...", find -----------------------------------------------------

void EditorWindow::RefreshJumpButtons()
{
    // A button stays usable only while the loaded table contains the section its caption names, so
    // call this after each table load.
    for (QPushButton* button : JumpButtons)
        button->setEnabled(HasJumpKey(model_.table, button->text()));
}

void EditorWindow::RebuildGotoMenu()
{
    // The submenu is cleared before refilling so repeated table loads do not pile up entries. Each
    // action captures its header row by value.
    GotoEntry->clear();
    for (const t_goto_entry& e : GotoEntries(model_.table)) {
        QAction* action = GotoEntry->addAction(e.title);
        connect(action, &QAction::triggered, this, [this, row = e.row] { GotoEntryClick(row); });
    }
}

void EditorWindow::BtnGotoTagClick(const QString& caption, int tag)
{
    // A label changes only when the query succeeds within 200 ms; on failure it keeps its previous
    // text, such as "Active: ?".
    auto refresh = [this](ParamNumber n, QLabel* label) {
        if (const LinkResult r = link_.Query(n, kActiveQueryMs))
            label->setText(QStringLiteral("Active: ") + r.reply);
    };
    if (tag == kTagPhr)
        refresh(kPhrActive, LabelPHRactive);
    if (tag == kTagVibrato)
        refresh(kVibratoActive, LabelVibratoActive);
    if (const std::optional<int> h = JumpRow(model_.table, caption)) {
        // With a header at row 40 of 100 rows, row 41 is selected and row 40 is scrolled to the
        // top. When the header is the last row, the header itself is selected.
        const int target = *h + 1 < model_.table.RowCount() ? *h + 1 : *h;
        EnsureShown(target);
        ScrollToTop(*h);
        SelectRow(target);
        // The group is computed after SelectRow, so it belongs to the newly selected row.
        transfers_.ComputeGroup();
    }
    // This tag also fetches the group's values, and does so even when no section matched the
    // caption.
    if (tag == kTagGetGroup)
        transfers_.GetGroupValues();
    repaint_ = true;
}

void EditorWindow::GotoEntryClick(int headerRow)
{
    // The header at the top and the row below it selected, when there is one.
    const int target = headerRow + 1 < model_.table.RowCount() ? headerRow + 1 : headerRow;
    EnsureShown(target);
    ScrollToTop(headerRow);
    SelectRow(target);
}

void EditorWindow::FindParamNumber(const QString& text)
{
    const std::optional<int> row = FindParamRow(model_.table, text);
    if (!row)
        return;
    EnsureShown(*row);
    // For a match on row 5, row 4 goes to the top and row 5 is selected. A match on row 1 or 0
    // scrolls that row itself to the top.
    ScrollToTop(*row - 1 >= 1 ? *row - 1 : *row);
    SelectRow(*row);
}

// ---- Connect and disconnect -------------------------------------------------------------------

void EditorWindow::ClearBoardView()
{
    services_.Board().ShowBoardInfo(t_BoardInfo{});
    services_.Board().SetFinalizedLampDark();
}

void EditorWindow::ConnectToModule(bool silent)
{
    {
        // BusyScope ends with this inner block, so ApplyConnectionState below runs after the busy
        // state has been released.
        const BusyScope busy(services_);
        ClearBoardView();
        // The debug flag is copied to the link before connecting, so the connect exchange is
        // logged according to the checkbox.
        link_.State().DebugMessages = CheckBoxDebugMsg->isChecked();
        flows_.Connect(silent, [this] { return activation_.RefreshBoardInfo(); });
        services_.UploadRecord.ScriptRunning = false;
    }
    ApplyConnectionState();
}

void EditorWindow::BtnCloseClick()
{
    // setChecked emits toggled only when the state changes, so a box that was checked also runs
    // its click handler here.
    link_.Disconnect();
    CheckBoxDebugMsg->setChecked(false);
    CheckBoxSerialMonitor->setChecked(false);
    ClearBoardView();
    ApplyConnectionState();
}

void EditorWindow::BtnUpdateWindowClick()
{
    if (!peers_.update)
        return;
    // Connecting goes through the port dialog, not the silent path. The window is shown even when
    // the connect attempt fails.
    if (!link_.IsConnected())
        BtnConnectClick();
    peers_.update->show();
    peers_.update->raise();
}

void EditorWindow::CheckBoxDebugMsgClick()
{
    link_.State().DebugMessages = CheckBoxDebugMsg->isChecked();
}

void EditorWindow::CheckBoxSerialMonitorClick()
{
    const QString line = CheckBoxSerialMonitor->isChecked() ? QStringLiteral("9903=1") : QStringLiteral("9903=0");
    // A failure is only logged; the checkbox keeps the state the user gave it.
    if (const LinkResult r = link_.Command(line, kSwitchMs); !r)
        link_.LogLine(QStringLiteral("### ERROR: %1 not confirmed: %2").arg(line, r.Describe()));
}

void EditorWindow::CloseLink()
{
    if (link_.IsConnected())
        link_.Command(QStringLiteral("9995=0"), kSwitchMs);  // the link closes either way
    // The timer is stopped before the link closes, so no timer tick runs on a closed link.
    Timer1->stop();
    link_.CloseAll();
}

void EditorWindow::Quit1Click()
{
    CloseLink();
    close();
}

// ---- Settings ---------------------------------------------------------------------------------

void EditorWindow::ReadSettings()
{
    // The current geometry is passed as the fallback for keys that are not stored yet.
    setGeometry(RestoredGeometry(settings_, kGeometryKeys, geometry()));
    // The checkbox is set only when the key exists, so a first start keeps the box unchecked.
    // Setting it also fires toggled and copies the value to the link.
    if (settings_.contains(kDebugKey))
        CheckBoxDebugMsg->setChecked(settings_.value(kDebugKey).toBool());
}

void EditorWindow::WriteSettings()
{
    SaveGeometry(settings_, kGeometryKeys, geometry());
    settings_.setValue(kDebugKey, CheckBoxDebugMsg->isChecked());
    // sync writes the settings out immediately instead of waiting for QSettings to flush on its
    // own.
    settings_.sync();
}

}  // namespace kj65
