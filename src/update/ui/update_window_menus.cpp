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

enum class t_menu { file, window, action, help };

struct t_menu_row {
    t_menu menu;
    QAction* TForm3::*member;
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* hint;
    void (TForm3::*handler)();
    bool separatorBefore;
};

// The window items: the window each opens.
struct t_window_row {
    QAction* TForm3::*member;
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* window;
};

}  // namespace

QAction* TForm3::AddAction(QMenu* menu, const char* name, const char* caption, const char* shortcut,
                           const char* hint, bool withShortcut, void (TForm3::*handler)())
{
    auto* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    if (withShortcut && shortcut && *shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    if (hint && *hint) {
        action->setStatusTip(QString::fromLatin1(hint));
        action->setToolTip(QString::fromLatin1(hint));
    }
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
}

void TForm3::BuildUpdateItems(QMenu* menu, bool withShortcuts, bool separatorAfterLast)
{
    auto* heading = menu->addAction(QStringLiteral("Single File Uploads:"));
    heading->setEnabled(false);
    for (const t_single_file_item& item : SingleFileItems()) {
        auto* action = AddAction(menu, "", item.caption, item.shortcut, item.hint, withShortcuts, nullptr);
        action->setObjectName(QStringLiteral("%1_%2").arg(menu->objectName()).arg(item.tag));
        action->setData(item.tag);
        const int tag = item.tag;
        connect(action, &QAction::triggered, this, [this, tag] { UpdateviaMIDIorFTDIDeviceClick(tag); });
        linkActions_ << action;
        if (item.separatorAfter || (separatorAfterLast && &item == &SingleFileItems().constLast()))
            menu->addSeparator();
    }
}

void TForm3::BuildMenus()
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
    PanelMenu->menuAction()->setVisible(traits.windowMenu);
    UpdaterMenu->menuAction()->setVisible(traits.updaterMenu);
    EditorUpdateMenu->menuAction()->setVisible(traits.editorUpdateMenu);

    const std::map<t_menu, QMenu*> menus{
        {t_menu::file, FileMenu}, {t_menu::window, PanelMenu}, {t_menu::action, ActionsMenu}, {t_menu::help, HelpMenu}};
    static const t_menu_row rows[] = {
        {t_menu::file, &TForm3::OpenandExecuteINImenu, "OpenandExecuteINImenu", "Execute INI file...", "Ctrl+O",
         "Open and run a configuration INI file/script", &TForm3::BtnExecuteScriptClick, false},
        {t_menu::file, &TForm3::CloseKJ65Finalizer1, "CloseKJ65Finalizer1", "Close KJ6.5 Finalizer", "Ctrl+Q", "",
         nullptr, true},
        {t_menu::action, &TForm3::ConnectMenu, "ConnectMenu", "Connect to KJ6.5 Board", "Ctrl+N",
         "Establish connection to KJ6.5 device via MIDI or FTDI cable", &TForm3::ConnectMenuClick, false},
        {t_menu::action, &TForm3::CloseConnectionMenu, "CloseConnectionMenu", "Close Connection", "Ctrl+Shift+N", "",
         &TForm3::CloseConnectionMenuClick, false},
        {t_menu::action, &TForm3::GetBoardInfo1, "GetBoardInfo1", "Get Board Info", "Ctrl+I",
         "Retrieve Board info from KJ6.5", &TForm3::BtnRefreshInfoClick, false},
        {t_menu::action, &TForm3::SendUserName1, "SendUserName1", "Send New User Name", "",
         "Send the new user name to KJ6.5", &TForm3::BtnSendUserNameClick, true},
        {t_menu::action, &TForm3::ReInit1, "ReInit1", "ReInit Board", "Ctrl+R", "Reload all KJ6.5 defaults (warm boot)",
         &TForm3::BtnReInitClick, true},
        {t_menu::action, &TForm3::RebootKJ651, "RebootKJ651", "Reboot Board (Reset)", "Ctrl+Alt+B",
         "Restart KJ6.5 (cold boot)", &TForm3::BtnRebootClick, false},
        {t_menu::action, &TForm3::InitPresets1, "InitPresets1", "Initialize Presets", "",
         "Initialize Presets to get rid of invalid ones", &TForm3::InitPresets1Click, true},
        {t_menu::help, &TForm3::HelpWindow2, "HelpWindow2", "Help Window", "Ctrl+H", "", &TForm3::BtnHelpPageClick,
         false},
        {t_menu::help, &TForm3::About1, "About1", "About", "", "", &TForm3::About1Click, false},
    };
    for (const t_menu_row& row : rows) {
        QMenu* menu = menus.at(row.menu);
        if (row.separatorBefore)
            menu->addSeparator();
        this->*row.member = AddAction(menu, row.name, row.caption, row.shortcut, row.hint, true, row.handler);
    }
    connect(CloseKJ65Finalizer1, &QAction::triggered, this, &QWidget::close);
    linkActions_ << OpenandExecuteINImenu << GetBoardInfo1 << SendUserName1 << ReInit1 << RebootKJ651 << InitPresets1;

    static const t_window_row windows[] = {
        {&TForm3::ParameterEditor1, "ParameterEditor1", "Editor Main Table", "Ctrl+E", "TForm1"},
        {&TForm3::TabDBPanel1, "TabDBPanel1", "Tab/DB Panel", "Ctrl+T", "TForm4"},
        {&TForm3::PresetMover1, "PresetMover1", "Preset Mover", "Ctrl+P", "TForm6"},
        {&TForm3::OpenMIDICCEditor1, "OpenMIDICCEditor1", "MIDI CC Editor", "Ctrl+M", "TForm7"},
        {&TForm3::LogWindow2, "LogWindow2", "Log Window", "Ctrl+L", "TForm2"},
    };
    for (const t_window_row& row : windows) {
        if (row.member == &TForm3::LogWindow2)
            PanelMenu->addSeparator();
        auto* action = AddAction(PanelMenu, row.name, row.caption, row.shortcut, "", traits.windowMenu, nullptr);
        this->*row.member = action;
        const QString window = QString::fromLatin1(row.window);
        windowItems_.append({action, window});
        connect(action, &QAction::triggered, this, [this, window] { ShowWindow(window); });
    }

    // UpdaterMenu: the full update, the single files, Finalize and the log window.
    const bool updaterKeys = traits.updaterMenu;
    AllAutobyScript1 = AddAction(UpdaterMenu, "AllAutobyScript1", "All/Auto (by Script)", "Ctrl+Alt+A", "",
                                 updaterKeys, &TForm3::AllbyUpdaterScript1Click);
    UpdaterMenu->addSeparator();
    BuildUpdateItems(UpdaterMenu, updaterKeys, true);
    FinalizeBoardafterUpload1 = AddAction(UpdaterMenu, "FinalizeBoardafterUpload1", "Finalize Board (after Upload)",
                                          "Ctrl+F", "Send user name to KJ6.5, init preset memory and apply EEPROM/Firmware",
                                          updaterKeys, &TForm3::BtnFinalizeClick);
    UpdaterMenu->addSeparator();
    LogWindow1 = AddAction(UpdaterMenu, "LogWindow1", "Log Window", "Ctrl+L", "", updaterKeys && !traits.windowMenu,
                           nullptr);
    connect(LogWindow1, &QAction::triggered, this, [this] { ShowWindow(QStringLiteral("TForm2")); });
    windowItems_.append({LogWindow1, QStringLiteral("TForm2")});

    // EditorUpdateMenu: by cable, from the SD card, Finalize.
    const bool editorKeys = traits.editorUpdateMenu && !traits.updaterMenu;
    UpdateviaCableMenu = EditorUpdateMenu->addMenu(QStringLiteral("Update via USB or FTDI Cable"));
    UpdateviaCableMenu->setObjectName(QStringLiteral("UpdateviaCableMenu"));
    UpdateviaCableMenu->menuAction()->setStatusTip(QStringLiteral("Update with cable connection (USB or FTDI)"));
    AllbyUpdaterScript1 = AddAction(UpdateviaCableMenu, "AllbyUpdaterScript1", "All/Auto (by Script)", "Ctrl+Alt+A",
                                    "", editorKeys, &TForm3::AllbyUpdaterScript1Click);
    UpdateviaCableMenu->addSeparator();
    BuildUpdateItems(UpdateviaCableMenu, editorKeys, false);
    UpdateViaSDmenu = EditorUpdateMenu->addMenu(QStringLiteral("Update via SD Card"));
    UpdateViaSDmenu->setObjectName(QStringLiteral("UpdateViaSDmenu"));
    UpdateViaSDmenu->menuAction()->setStatusTip(QStringLiteral("Update from SD Card attached to KJ6.5 board"));
    const bool sdKeys = traits.editorUpdateMenu;
    for (const t_sd_item& item : SdItems()) {
        auto* action = AddAction(UpdateViaSDmenu, "", item.caption, item.shortcut, item.hint, sdKeys, nullptr);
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
                          editorKeys, &TForm3::BtnFinalizeClick);

    linkActions_ << AllAutobyScript1 << FinalizeBoardafterUpload1 << AllbyUpdaterScript1 << Finalize1
                 << UpdaterMenu->menuAction() << EditorUpdateMenu->menuAction() << UpdateviaCableMenu->menuAction()
                 << UpdateViaSDmenu->menuAction();
}

}  // namespace kj65
