// TForm1's menus and commands: the menu table, the other windows, jump buttons, "Go to
// Entry...", find, connect and disconnect, quitting and the window's settings.
#include "editor/ui/editor_window.h"

#include "common/window_settings.h"
#include "editor/ui/editor_table_model.h"
#include "editor/ui/find_dialog.h"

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

void TForm1::BuildMenus()
{
    using Handler = void (TForm1::*)();
    struct Entry {
        const char* menu;
        const char* caption;
        const char* name;
        const char* shortcut;
        bool enabled;
        const char* hint;
        bool separatorAfter;
        Handler handler;
    };
    // Window entries carry the window they open in their handler (ShowWindow).
    static const Entry entries[] = {
        {"File", "Open Table (.KJ6 File)", "Opentable1", "", true,
         "Open main table including descriptions (.KJ6 file)", false, nullptr},
        {"File", "Save Table  (.KJ6 File)", "Savetable1", "", true,
         "Save main table including parameter values (.KJ6 file)", true, nullptr},
        {"File", "Load Table Values (.INI File)", "LoadINIfiletotable1", "", true,
         "Load table values from .INI file values", false, nullptr},
        {"File", "Save Table Values (.INI File)", "SaveTabletoINIfile1", "", true, "Save all table values to .INI file",
         false, nullptr},
        {"File", "Save Group Values (.INI File)", "SaveActiveGrouptoINI1", "", true,
         "Save active group values from table to .INI file", true, nullptr},
        {"File", "Quit KJ6.5 Editor", "Quit1", "Ctrl+Q", true, "", false, &TForm1::Quit1Click},
        {"Window", "Tab/DB Panel", "abDBPanel1", "Ctrl+T", true, "Show Tab/Drawbar panel to control organ", false,
         nullptr},
        {"Window", "Update/Finalize", "UpdateFinalize1", "Ctrl+U", true, "Show Update/Finalize window", false, nullptr},
        {"Window", "Preset Mover", "PresetMover1", "Ctrl+P", true, "Show Preset Mover window", false, nullptr},
        {"Window", "MIDI CC Editor", "OpenMIDICCEditor1", "Ctrl+M", true, "Show MIDI CC Editor window", true, nullptr},
        {"Window", "Log Window", "LogWindow1", "Ctrl+L", true, "Show Log window (for debug purposes)", false, nullptr},
        {"Action", "Connect to KJ6.5", "ConnecttoKJ65board1", "Ctrl+N", true,
         "Establish connection to KJ6.5 device via MIDI or FTDI cable", false, &TForm1::BtnConnectClick},
        {"Action", "Disconnect (Close)", "Closeconnection1", "Ctrl+Shift+N", false,
         "Cloase connection to KJ6.5 device; may be removed securely", true, &TForm1::BtnCloseClick},
        {"Action", "Get All Values (Refresh)", "Getallvalues1", "Ctrl+A", false, "Get all table values from KJ6.5 Device",
         false, nullptr},
        {"Action", "Get Group Values", "Getgroupvalues1", "Ctrl+G", false, "Get active group values from KJ6.5 device",
         false, nullptr},
        {"Action", "Store Group Values", "StoreGroupValues1", "Ctrl+S", false,
         "Send and store active group values from table to KJ6.5 device", false, nullptr},
        {"Action", "Store all Values", "SendallParamValues1", "", false, "Send and store complete table to KJ6.5 device",
         true, nullptr},
        {"Action", "ReInit Board", "ReInitBoardMenu", "Ctrl+R", false, "Reload all KJ6.5 defaults (warm boot)", true,
         &TForm1::ReInitBoardMenuClick},
        {"Action", "Find Parameter Number...", "FindParam", "Ctrl+F", true, "Search for a given parameter number", false,
         &TForm1::FindParamClick},
        {"Help", "Go to Entry...", "GotoEntry", "", true, "", false, nullptr},
        {"Help", "Help Window", "HelpWindow2", "Ctrl+H", true, "", false, &TForm1::HelpWindowClick},
        {"Help", "About", "About1", "", true, "", false, nullptr},
    };

    QMap<QString, QMenu*> menus;
    for (const Entry& e : entries) {
        const QString menuName = QLatin1String(e.menu);
        QMenu*& menu = menus[menuName];
        if (!menu) {
            menu = menuBar()->addMenu(menuName);
            menu->setToolTipsVisible(true);
        }
        const QString name = QLatin1String(e.name);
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
        if (e.handler)
            connect(action, &QAction::triggered, this, e.handler);
        else
            connect(action, &QAction::triggered, this, [this, name] { RunMenuCommand(name); });
        if (e.separatorAfter)
            menu->addSeparator();
    }
    connect(menus[QStringLiteral("Window")], &QMenu::aboutToShow, this, &TForm1::RefreshWindowMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const char* name : {"GetGroupValues2", "StoreGroupValues2", "", "SaveGroupValuesINIFile1"}) {
        if (!*name) {
            PopupMenu1->addSeparator();
            continue;
        }
        const QString n = QLatin1String(name);
        QAction* action = PopupMenu1->addAction(n);
        action->setObjectName(n);
        connect(action, &QAction::triggered, this, [this, n] { RunMenuCommand(n); });
    }
    Action(QStringLiteral("GetGroupValues2"))->setText(QStringLiteral("Get Group Values"));
    Action(QStringLiteral("StoreGroupValues2"))->setText(QStringLiteral("Store Group Values"));
    Action(QStringLiteral("SaveGroupValuesINIFile1"))->setText(QStringLiteral("Save Group Values (.INI File)"));
}

QAction* TForm1::Action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// The commands the core carries out, by the menu entry's name.
void TForm1::RunMenuCommand(const QString& name)
{
    static const QMap<QString, std::function<void(TForm1&)>> commands = {
        {QStringLiteral("Opentable1"), [](TForm1& f) { f.transfers_.OpenTable(); }},  // reads all values too
        {QStringLiteral("Savetable1"), [](TForm1& f) { f.transfers_.SaveTable(); }},
        {QStringLiteral("LoadINIfiletotable1"), [](TForm1& f) { f.transfers_.MenuLoadINIClick(); }},
        {QStringLiteral("SaveTabletoINIfile1"), [](TForm1& f) { f.transfers_.SaveIniValues(t_ini_scope::table); }},
        {QStringLiteral("SaveActiveGrouptoINI1"), [](TForm1& f) { f.transfers_.SaveIniValues(t_ini_scope::group); }},
        {QStringLiteral("SaveGroupValuesINIFile1"), [](TForm1& f) { f.transfers_.SaveIniValues(t_ini_scope::group); }},
        {QStringLiteral("Getallvalues1"), [](TForm1& f) { f.transfers_.GetAllValues(); }},
        {QStringLiteral("Getgroupvalues1"), [](TForm1& f) { f.transfers_.GetGroupValues(); }},
        {QStringLiteral("GetGroupValues2"), [](TForm1& f) { f.transfers_.GetGroupValues(); }},
        {QStringLiteral("StoreGroupValues1"), [](TForm1& f) { f.transfers_.StoreGroupValues(); }},
        {QStringLiteral("StoreGroupValues2"), [](TForm1& f) { f.transfers_.StoreGroupValues(); }},
        {QStringLiteral("SendallParamValues1"), [](TForm1& f) { f.transfers_.StoreAllValues(); }},
        {QStringLiteral("abDBPanel1"), [](TForm1& f) { f.ShowWindow(QStringLiteral("TForm4"), true); }},
        {QStringLiteral("UpdateFinalize1"), [](TForm1& f) { f.ShowWindow(QStringLiteral("TForm3"), false); }},
        {QStringLiteral("PresetMover1"), [](TForm1& f) { f.ShowWindow(QStringLiteral("TForm6"), false); }},
        {QStringLiteral("OpenMIDICCEditor1"), [](TForm1& f) { f.ShowWindow(QStringLiteral("TForm7"), false); }},
        {QStringLiteral("LogWindow1"), [](TForm1& f) { f.ShowWindow(QStringLiteral("TForm2"), true); }},
        {QStringLiteral("About1"), [](TForm1& f) {
             if (f.deps_.showAbout)
                 f.deps_.showAbout();
         }},
    };
    if (const auto it = commands.constFind(name); it != commands.cend())
        (*it)(*this);
}

// ---- Other windows ----------------------------------------------------------------------------

void TForm1::ShowWindow(const QString& objectName, bool raise)
{
    QWidget* w = deps_.window ? deps_.window(objectName) : nullptr;
    if (!w)
        return;
    w->show();
    if (raise) {
        w->raise();
        w->activateWindow();
    }
}

void TForm1::RefreshWindowMenu()
{
    static const std::pair<const char*, const char*> items[] = {
        {"abDBPanel1", "TForm4"},      {"UpdateFinalize1", "TForm3"}, {"PresetMover1", "TForm6"},
        {"OpenMIDICCEditor1", "TForm7"}, {"LogWindow1", "TForm2"},
    };
    for (const auto& [action, window] : items)
        Action(QLatin1String(action))->setEnabled(deps_.window && deps_.window(QLatin1String(window)));
    BtnUpdateWindow->setEnabled(deps_.window && deps_.window(QStringLiteral("TForm3")));
}

void TForm1::BindPanel()
{
    auto* panel = deps_.window ? dynamic_cast<EditorPanel*>(deps_.window(QStringLiteral("TForm4"))) : nullptr;
    transfers_.SetPanel(panel ? panel : &noPanel_);
    flows_.SetPanel(panel ? panel : &noPanel_);
}

void TForm1::ReInitBoardMenuClick()
{
    // The update window's ReInit command, where the window offers it.
    if (QWidget* update = deps_.window ? deps_.window(QStringLiteral("TForm3")) : nullptr)
        QMetaObject::invokeMethod(update, "BtnReInitClick");
}

void TForm1::HelpWindowClick()
{
    if (deps_.showReadme)
        deps_.showReadme(deps_.editorFiles + QStringLiteral("help_editor.txt"), QStringLiteral("Editor Help"));
}

void TForm1::FindParamClick()
{
    if (auto* find = qobject_cast<TForm8*>(deps_.window ? deps_.window(QStringLiteral("TForm8")) : nullptr))
        find->ShowCentredOn(this);
}

// ---- Jump buttons, "Go to Entry...", find -----------------------------------------------------

void TForm1::RefreshJumpButtons()
{
    for (QPushButton* button : JumpButtons)
        button->setEnabled(HasJumpKey(model_.table, button->text()));
}

void TForm1::RebuildGotoMenu()
{
    GotoEntry->clear();
    for (const t_goto_entry& e : GotoEntries(model_.table)) {
        QAction* action = GotoEntry->addAction(e.title);
        connect(action, &QAction::triggered, this, [this, row = e.row] { GotoEntryClick(row); });
    }
}

void TForm1::BtnGotoTagClick(const QString& caption, int tag)
{
    auto refresh = [this](ParamNumber n, QLabel* label) {
        if (const LinkResult r = link_.Query(n, kActiveQueryMs))
            label->setText(QStringLiteral("Active: ") + r.reply);
    };
    if (tag == kTagPhr)
        refresh(kPhrActive, LabelPHRactive);
    if (tag == kTagVibrato)
        refresh(kVibratoActive, LabelVibratoActive);
    if (const std::optional<int> h = JumpRow(model_.table, caption)) {
        const int target = *h + 1 < model_.table.RowCount() ? *h + 1 : *h;
        EnsureShown(target);
        ScrollToTop(*h);
        SelectRow(target);
        transfers_.ComputeGroup();
    }
    if (tag == kTagGetGroup)
        transfers_.GetGroupValues();
    repaint_ = true;
}

void TForm1::GotoEntryClick(int headerRow)
{
    // The header at the top and the row below it selected, when there is one.
    const int target = headerRow + 1 < model_.table.RowCount() ? headerRow + 1 : headerRow;
    EnsureShown(target);
    ScrollToTop(headerRow);
    SelectRow(target);
}

void TForm1::FindParamNumber(const QString& text)
{
    const std::optional<int> row = FindParamRow(model_.table, text);
    if (!row)
        return;
    EnsureShown(*row);
    ScrollToTop(*row - 1 >= 1 ? *row - 1 : *row);
    SelectRow(*row);
}

// ---- Connect and disconnect -------------------------------------------------------------------

void TForm1::ClearBoardView()
{
    services_.Board().ShowBoardInfo(t_BoardInfo{});
    services_.Board().SetFinalizedLampDark();
}

void TForm1::ConnectToModule(bool silent)
{
    {
        const BusyScope busy(services_);
        ClearBoardView();
        link_.State().DebugMessages = CheckBoxDebugMsg->isChecked();
        flows_.Connect(silent, [this] { return activation_.RefreshBoardInfo(); });
        services_.UploadRecord.ScriptRunning = false;
    }
    ApplyConnectionState();
}

void TForm1::BtnCloseClick()
{
    link_.Disconnect();
    CheckBoxDebugMsg->setChecked(false);
    CheckBoxSerialMonitor->setChecked(false);
    ClearBoardView();
    ApplyConnectionState();
}

void TForm1::BtnUpdateWindowClick()
{
    QWidget* update = deps_.window ? deps_.window(QStringLiteral("TForm3")) : nullptr;
    if (!update)
        return;
    if (!link_.IsConnected())
        BtnConnectClick();
    update->show();
    update->raise();
}

void TForm1::CheckBoxDebugMsgClick()
{
    link_.State().DebugMessages = CheckBoxDebugMsg->isChecked();
}

void TForm1::CheckBoxSerialMonitorClick()
{
    const QString line = CheckBoxSerialMonitor->isChecked() ? QStringLiteral("9903=1") : QStringLiteral("9903=0");
    if (const LinkResult r = link_.Command(line, kSwitchMs); !r)
        link_.LogLine(QStringLiteral("### ERROR: %1 not confirmed: %2").arg(line, r.Describe()));
}

void TForm1::CloseLink()
{
    if (link_.IsConnected())
        link_.Command(QStringLiteral("9995=0"), kSwitchMs);  // the link closes either way
    Timer1->stop();
    link_.CloseAll();
}

void TForm1::Quit1Click()
{
    CloseLink();
    close();
}

// ---- Settings ---------------------------------------------------------------------------------

void TForm1::ReadSettings()
{
    setGeometry(RestoredGeometry(settings_, kGeometryKeys, geometry()));
    if (settings_.contains(kDebugKey))
        CheckBoxDebugMsg->setChecked(settings_.value(kDebugKey).toBool());
}

void TForm1::WriteSettings()
{
    SaveGeometry(settings_, kGeometryKeys, geometry());
    settings_.setValue(kDebugKey, CheckBoxDebugMsg->isChecked());
    settings_.sync();
}

}  // namespace kj65
