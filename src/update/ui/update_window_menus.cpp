// The update window's menus, built from tables. An item that two shown menus both hold (the
// panel shows both "Update" menus) takes its shortcut in the first one only, so no key is
// ambiguous; the items of a hidden menu take none, so the updater offers no SD-card key.
#include "update/ui/update_window.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <map>

namespace kj65 {

namespace {

// Keys of the map in BuildMenus that picks the menu for each table row.
enum class t_menu { file, window, action, help };

struct t_menu_row {
    t_menu menu;
    // A pointer to the window's public action field; BuildMenus stores the created action through
    // it.
    QAction* UpdateWindow::*member;
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* hint;
    // Null when the row's action is connected by other code, as Close is.
    void (UpdateWindow::*handler)();
    bool separatorBefore;
};

// The window items: the window each opens.
struct t_window_row {
    // A pointer to the window field, as for t_menu_row.
    QAction* UpdateWindow::*member;
    const char* name;
    const char* caption;
    const char* shortcut;
    // Points at a peers member, not a widget, so the window is looked up when the item is clicked.
    QWidget* t_update_window_peers::*window;
};
using Peers = t_update_window_peers;

}  // namespace

// Builds one menu item. A hint sets both the status tip and the tool tip, and the handler is
// connected through a lambda that calls the member pointer.
QAction* UpdateWindow::AddAction(QMenu* menu, const char* name, const char* caption, const char* shortcut,
                           const char* hint, bool withShortcut, void (UpdateWindow::*handler)())
{
    auto* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    // Both withShortcut and a non-empty shortcut are needed; a null or "" shortcut means none.
    if (withShortcut && shortcut && *shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    if (hint && *hint) {
        action->setStatusTip(QString::fromLatin1(hint));
        action->setToolTip(QString::fromLatin1(hint));
    }
    // When the handler is null, the caller connects the action itself: the tag items, the window
    // items and Close.
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
}

void UpdateWindow::BuildUpdateItems(QMenu* menu, bool withShortcuts, bool separatorAfterLast)
{
    // The heading is a disabled label item and is not added to linkActions_.
    auto* heading = menu->addAction(QStringLiteral("Single File Uploads:"));
    heading->setEnabled(false);
    for (const t_single_file_item& item : SingleFileItems()) {
        auto* action = AddAction(menu, "", item.caption, item.shortcut, item.hint, withShortcuts, nullptr);
        // The empty name passed above is replaced by the menu's name plus the tag. This keeps the
        // copies in the two Update menus apart, for example "UpdaterMenu_3" and
        // "UpdateviaCableMenu_3" for a tag of 3.
        action->setObjectName(QStringLiteral("%1_%2").arg(menu->objectName()).arg(item.tag));
        action->setData(item.tag);
        const int tag = item.tag;
        // The handler needs the tag, so AddAction gets null and the tag is captured by value here.
        connect(action, &QAction::triggered, this, [this, tag] { UpdateviaMIDIorFTDIDeviceClick(tag); });
        // Both copies of each item go into linkActions_, so the lock rules switch them alike.
        linkActions_ << action;
        // With separatorAfterLast, a separator also closes the list. The updater menu uses it to
        // set Finalize apart; the cable submenu ends at the list.
        if (item.separatorAfter || (separatorAfterLast && &item == &SingleFileItems().constLast()))
            menu->addSeparator();
    }
}

void UpdateWindow::BuildMenus()
{
    const t_variant_traits& traits = VariantTraits(setup_.variant);
    QMenuBar* bar = menuBar();
    FileMenu = bar->addMenu(QStringLiteral("File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    PanelMenu = bar->addMenu(QStringLiteral("Window"));
    PanelMenu->setObjectName(QStringLiteral("PanelMenu"));
    ActionsMenu = bar->addMenu(QStringLiteral("Action"));
    ActionsMenu->setObjectName(QStringLiteral("ActionsMenu"));
    UpdaterMenu = bar->addMenu(QStringLiteral("Update"));
    UpdaterMenu->setObjectName(QStringLiteral("UpdaterMenu"));
    EditorUpdateMenu = bar->addMenu(QStringLiteral("Update"));
    EditorUpdateMenu->setObjectName(QStringLiteral("EditorUpdateMenu"));
    HelpMenu = bar->addMenu(QStringLiteral("Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    // All six menus are always created; the variant only hides some of them, so every action
    // pointer is set in every variant.
    PanelMenu->menuAction()->setVisible(traits.windowMenu);
    UpdaterMenu->menuAction()->setVisible(traits.updaterMenu);
    EditorUpdateMenu->menuAction()->setVisible(traits.editorUpdateMenu);

    // The Update menus are not in the map, because the table rows go only to File, Action and
    // Help.
    const std::map<t_menu, QMenu*> menus{
        {t_menu::file, FileMenu}, {t_menu::window, PanelMenu}, {t_menu::action, ActionsMenu}, {t_menu::help, HelpMenu}};
    // Each row's item takes its shortcut unconditionally, since these menus appear only once in
    // the bar.
    static const t_menu_row rows[] = {
        {t_menu::file, &UpdateWindow::OpenandExecuteINImenu, "OpenandExecuteINImenu", "Execute INI file...", "Ctrl+O",
         "Open and run a configuration INI file/script", &UpdateWindow::BtnExecuteScriptClick, false},
        {t_menu::file, &UpdateWindow::CloseKJ65Finalizer1, "CloseKJ65Finalizer1", "Close KJ6.5 Finalizer", "Ctrl+Q", "",
         nullptr, true},
        {t_menu::action, &UpdateWindow::ConnectMenu, "ConnectMenu", "Connect to KJ6.5 Board", "Ctrl+N",
         "Establish connection to KJ6.5 device via MIDI or FTDI cable", &UpdateWindow::ConnectMenuClick, false},
        {t_menu::action, &UpdateWindow::CloseConnectionMenu, "CloseConnectionMenu", "Close Connection", "Ctrl+Shift+N", "",
         &UpdateWindow::CloseConnectionMenuClick, false},
        {t_menu::action, &UpdateWindow::GetBoardInfo1, "GetBoardInfo1", "Get Board Info", "Ctrl+I",
         "Retrieve Board info from KJ6.5", &UpdateWindow::BtnRefreshInfoClick, false},
        {t_menu::action, &UpdateWindow::SendUserName1, "SendUserName1", "Send New User Name", "",
         "Send the new user name to KJ6.5", &UpdateWindow::BtnSendUserNameClick, true},
        {t_menu::action, &UpdateWindow::ReInit1, "ReInit1", "ReInit Board", "Ctrl+R", "Reload all KJ6.5 defaults (warm boot)",
         &UpdateWindow::BtnReInitClick, true},
        {t_menu::action, &UpdateWindow::RebootKJ651, "RebootKJ651", "Reboot Board (Reset)", "Ctrl+Alt+B",
         "Restart KJ6.5 (cold boot)", &UpdateWindow::BtnRebootClick, false},
        {t_menu::action, &UpdateWindow::InitPresets1, "InitPresets1", "Initialize Presets", "",
         "Initialize Presets to get rid of invalid ones", &UpdateWindow::InitPresets1Click, true},
        {t_menu::help, &UpdateWindow::HelpWindow2, "HelpWindow2", "Help Window", "Ctrl+H", "", &UpdateWindow::BtnHelpPageClick,
         false},
        {t_menu::help, &UpdateWindow::About1, "About1", "About", "", "", &UpdateWindow::About1Click, false},
    };
    for (const t_menu_row& row : rows) {
        // at() is used instead of operator[], so a row whose menu is missing from the map throws
        // rather than adding a null menu.
        QMenu* menu = menus.at(row.menu);
        if (row.separatorBefore)
            menu->addSeparator();
        // The created action is stored through the row's member pointer, which fills the window's
        // public field.
        this->*row.member = AddAction(menu, row.name, row.caption, row.shortcut, row.hint, true, row.handler);
    }
    // The Close row has no handler; its item closes the window directly.
    connect(CloseKJ65Finalizer1, &QAction::triggered, this, &QWidget::close);
    // These table items go to linkActions_. Connect, Close Connection, Close, Help and About are
    // not listed.
    linkActions_ << OpenandExecuteINImenu << GetBoardInfo1 << SendUserName1 << ReInit1 << RebootKJ651 << InitPresets1;

    static const t_window_row windows[] = {
        {&UpdateWindow::ParameterEditor1, "ParameterEditor1", "Editor Main Table", "Ctrl+E", &Peers::editor},
        {&UpdateWindow::TabDBPanel1, "TabDBPanel1", "Tab/DB Panel", "Ctrl+T", &Peers::panel},
        {&UpdateWindow::PresetMover1, "PresetMover1", "Preset Mover", "Ctrl+P", &Peers::mover},
        {&UpdateWindow::OpenMIDICCEditor1, "OpenMIDICCEditor1", "MIDI CC Editor", "Ctrl+M", &Peers::ccSets},
        {&UpdateWindow::LogWindow2, "LogWindow2", "Log Window", "Ctrl+L", &Peers::log},
    };
    for (const t_window_row& row : windows) {
        // A separator goes before the log item, setting it apart from the four tool windows.
        if (row.member == &UpdateWindow::LogWindow2)
            PanelMenu->addSeparator();
        // These items take shortcuts only when the Window menu is shown. They are not added to
        // linkActions_; they go into windowItems_ instead.
        auto* action = AddAction(PanelMenu, row.name, row.caption, row.shortcut, "", traits.windowMenu, nullptr);
        this->*row.member = action;
        windowItems_.append({action, row.window});
        // The lambda reads peers_ when the item is clicked, so windows handed over later through
        // SetPeers are found.
        connect(action, &QAction::triggered, this, [this, window = row.window] { ShowWindow(peers_.*window); });
    }

    // UpdaterMenu: the full update, the single files, Finalize and the log window.
    const bool updaterKeys = traits.updaterMenu;
    AllAutobyScript1 = AddAction(UpdaterMenu, "AllAutobyScript1", "All/Auto (by Script)", "Ctrl+Alt+A", "",
                                 updaterKeys, &UpdateWindow::AllbyUpdaterScript1Click);
    UpdaterMenu->addSeparator();
    BuildUpdateItems(UpdaterMenu, updaterKeys, true);
    FinalizeBoardafterUpload1 = AddAction(UpdaterMenu, "FinalizeBoardafterUpload1", "Finalize Board (after Upload)",
                                          "Ctrl+F", "Send user name to KJ6.5, init preset memory and apply EEPROM/Firmware",
                                          updaterKeys, &UpdateWindow::BtnFinalizeClick);
    UpdaterMenu->addSeparator();
    // LogWindow2 holds Ctrl+L whenever the Window menu is shown, so this item takes it only when
    // the updater menu is shown and the Window menu is hidden.
    LogWindow1 = AddAction(UpdaterMenu, "LogWindow1", "Log Window", "Ctrl+L", "", updaterKeys && !traits.windowMenu,
                           nullptr);
    connect(LogWindow1, &QAction::triggered, this, [this] { ShowWindow(peers_.log); });
    // Listed in windowItems_ with the log's peer member, so it is enabled like the Window menu's
    // log item.
    windowItems_.append({LogWindow1, &Peers::log});

    // EditorUpdateMenu: by cable, from the SD card, Finalize.
    const bool editorKeys = traits.editorUpdateMenu && !traits.updaterMenu;
    UpdateviaCableMenu = EditorUpdateMenu->addMenu(QStringLiteral("Update via USB or FTDI Cable"));
    UpdateviaCableMenu->setObjectName(QStringLiteral("UpdateviaCableMenu"));
    UpdateviaCableMenu->menuAction()->setStatusTip(QStringLiteral("Update with cable connection (USB or FTDI)"));
    AllbyUpdaterScript1 = AddAction(UpdateviaCableMenu, "AllbyUpdaterScript1", "All/Auto (by Script)", "Ctrl+Alt+A",
                                    "", editorKeys, &UpdateWindow::AllbyUpdaterScript1Click);
    UpdateviaCableMenu->addSeparator();
    BuildUpdateItems(UpdateviaCableMenu, editorKeys, false);
    UpdateViaSDmenu = EditorUpdateMenu->addMenu(QStringLiteral("Update via SD Card"));
    UpdateViaSDmenu->setObjectName(QStringLiteral("UpdateViaSDmenu"));
    UpdateViaSDmenu->menuAction()->setStatusTip(QStringLiteral("Update from SD Card attached to KJ6.5 board"));
    // The SD items exist only in this menu, so they take their keys whenever it is shown.
    const bool sdKeys = traits.editorUpdateMenu;
    for (const t_sd_item& item : SdItems()) {
        auto* action = AddAction(UpdateViaSDmenu, "", item.caption, item.shortcut, item.hint, sdKeys, nullptr);
        // The object name is built from the tag, as for the cable items.
        action->setObjectName(QStringLiteral("UpdateViaSD_%1").arg(item.tag));
        action->setData(item.tag);
        const int tag = item.tag;
        connect(action, &QAction::triggered, this, [this, tag] { UpdateViaSDClick(tag); });
        linkActions_ << action;
        if (item.separatorAfter)
            UpdateViaSDmenu->addSeparator();
    }
    EditorUpdateMenu->addSeparator();
    Finalize1 = AddAction(EditorUpdateMenu, "Finalize1", "Finalize Board (after Upload)", "Ctrl+F",
                          "Send user name to KJ6.5, init preset memory if needed and apply EEPROM/Firmware. Runs "
                          "device dependant script.",
                          editorKeys, &UpdateWindow::BtnFinalizeClick);

    // The menus' own actions are listed as well, so a whole Update menu or submenu is switched
    // along with its items.
    linkActions_ << AllAutobyScript1 << FinalizeBoardafterUpload1 << AllbyUpdaterScript1 << Finalize1
                 << UpdaterMenu->menuAction() << EditorUpdateMenu->menuAction() << UpdateviaCableMenu->menuAction()
                 << UpdateViaSDmenu->menuAction();
}

}  // namespace kj65
