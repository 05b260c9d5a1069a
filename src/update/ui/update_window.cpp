/*
 * Builds the update/finalize main window in code, from tables of buttons, line edits and radio
 * buttons, and ties it to the shared update services and to the flows object that runs updates.
 * Parts bundles the adapters the services write to: the log memo, the progress bar, the board
 * fields and the Qt dialogs. These are registered with the services on construction and
 * unregistered in the destructor. A 350 ms timer rereads the link and busy state on each tick and
 * enables, shows and colours the controls from it, locking every link control while a script or
 * transfer runs. Geometry and the external tool's path persist in QSettings.
 */
#include "update/ui/update_window.h"

#include "common/window_settings.h"
#include "link/link.h"
#include "update/external_tool.h"
#include "update/ui/update_dialogs.h"
#include "update/ui/update_window_parts.h"
#include "update/update_services.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kj65 {

namespace {

// Only position and height are stored, because the width is fixed by kWidth in FormCreate.
const t_GeometryKeys kGeometryKeys{QStringLiteral("FinalizeFormTop"), QStringLiteral("FinalizeFormLeft"),
                                   QStringLiteral("FinalizeFormHeight"), QString()};
constexpr int kWidth = 560;
constexpr int kMinHeight = 520;
constexpr int kMaxHeight = 710;
constexpr int kDesignedHeight = 620;
// The period of Timer1Timer, which reapplies all the enable and visibility rules on each tick.
constexpr int kTimerMs = 350;
const QString kIdleStatus = QStringLiteral("Move button over item for description");

// Lamp colours: off dark green, FINALIZED lime, BUSY red with white text.
constexpr char kLampOff[] = "rgb(0, 48, 0)";
constexpr char kLampOffText[] = "rgb(32, 32, 32)";
constexpr char kFinalizedOn[] = "rgb(0, 255, 0)";
constexpr char kBusyOn[] = "rgb(255, 16, 0)";
constexpr char kBusyOff[] = "rgb(32, 0, 0)";

// The memo's start text, with two blank lines first, joined with newlines in FormCreate.
const QStringList kStartLines = {QString(),
                                 QString(),
                                 QStringLiteral("Update procedure:"),
                                 QString(),
                                 QStringLiteral("1. Plug in USB cable to KJ6.5 Device"),
                                 QStringLiteral("2. Click \"Connect\" if not done before"),
                                 QStringLiteral("3. Select \"Device Type\" if setting does not match"),
                                 QStringLiteral("4. Click \"Update\""),
                                 QString(),
                                 QStringLiteral("See Help window for details.")};

void Hint(QWidget* w, const char* hint)
{
    // Rows whose hint is "" get neither a tool tip nor a status tip.
    if (!hint || !*hint)
        return;
    w->setToolTip(QString::fromLatin1(hint));
    w->setStatusTip(QString::fromLatin1(hint));
}

// One row per push button: the member it fills, its object name, caption, hint and the slot its
// click calls. These are pointers-to-member, so one loop can build every button.
struct t_button_row {
    QPushButton* UpdateWindow::*member;
    const char* name;
    const char* caption;
    const char* hint;
    void (UpdateWindow::*handler)();
};

// One row per board field. The read-only ones show what the module reported; the editable one
// takes the new user name.
struct t_edit_row {
    QLineEdit* UpdateWindow::*member;
    const char* name;
    const char* label;
    const char* text;
    const char* hint;
    bool readOnly;
    int row, column, span;  // column 0 or 2: the label's; the field follows it
};

}  // namespace

// Holds the adapters the services write to. It must be built after BuildControls, because it takes
// the widgets, and its dialogs are the fallback prompter.
class UpdateWindow::Parts {
public:
    Parts(UpdateWindow& w)
        : field(w.Memo1),
          progress(w.TransferProgress, w.LabelStatus, kIdleStatus),
          board({w.EditFirmwareVersion, w.EditFPGAversion, w.EditSerialNumber, w.EditCurrentUserName,
                 w.EditDSPversion, w.EditScanVersion},
                [&w] {
                    // Clearing the board also turns the FINALIZED lamp off and records that, so
                    // the timer's change check stays in step.
                    w.finalizedLampOn_ = false;
                    w.SetLamp(w.PanelFinalized, kLampOff, kLampOffText);
                },
                progress),
          dialogs(&w)
    {
    }
    MemoMessageField field;
    BarProgress progress;
    FieldsBoardView board;
    UpdateDialogs dialogs;
};

UpdateWindow::UpdateWindow(Link& link, UpdateServices& services, QSettings& settings, t_update_window_setup setup, QWidget* parent)
    : QMainWindow(parent),
      link_(link),
      services_(services),
      settings_(settings),
      setup_(std::move(setup)),
      dreamApp_(LoadDreamDfuPath(settings, setup_.dreamAppDefault)),
      flows_(link, services, setup_.folders, dreamApp_)
{
    setObjectName(QStringLiteral("TForm3"));
    BuildControls();
    BuildMenus();
    // Parts needs the widgets, so it comes after BuildControls. The services receive its adapters
    // only once it exists.
    parts_ = std::make_unique<Parts>(*this);
    services_.SetMessageField(&parts_->field);
    services_.SetProgress(&parts_->progress);
    services_.SetBoardView(&parts_->board);
    // Passing null installs Parts' Qt dialogs, so parts_ must already exist here.
    SetPrompter(nullptr);
    // Updates the BUSY lamp at once on each change instead of at the next tick. It records
    // busyLampOn_ so that Timer1Timer does not restyle the lamp again.
    connect(&services_, &UpdateServices::busyChanged, this, [this](bool busy) {
        busyLampOn_ = busy;
        SetLamp(LED_busy, busy ? kBusyOn : kBusyOff, busy ? "white" : kLampOffText);
        if (busy)
            StatusBar1->clearMessage();  // a hint shown before the work began
        else
            parts_->progress.Idle();
    });
    // FormCreate starts the timer and runs its first tick, so every control has its state before
    // the window is shown.
    FormCreate();
}

UpdateWindow::~UpdateWindow()
{
    // Every adapter is unregistered before parts_ is destroyed after this body, so the services
    // keep no pointer into Parts. Only then are geometry and the tool path saved and the settings
    // synced.
    services_.SetMessageField(nullptr);
    services_.SetProgress(nullptr);
    services_.SetBoardView(nullptr);
    services_.SetPrompter(nullptr);
    SaveGeometry(settings_, kGeometryKeys, geometry());
    SaveDreamDfuPath(settings_, dreamApp_);
    settings_.sync();
}

void UpdateWindow::SetPrompter(UpdateWindowPrompter* prompter)
{
    // A null prompter falls back to the window's own dialogs, so the flows always have one.
    flows_.SetPrompter(prompter ? prompter : &parts_->dialogs);
}

// ---- Controls ----------------------------------------------------------------------------------

void UpdateWindow::BuildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 6, 8, 4);
    layout->setSpacing(6);

    static const t_button_row buttons[] = {
        {&UpdateWindow::BtnConnect, "BtnConnect", "Connect", "", &UpdateWindow::ConnectMenuClick},
        {&UpdateWindow::BtnDisconnect, "BtnDisconnect", "Disconnect", "", &UpdateWindow::CloseConnectionMenuClick},
        {&UpdateWindow::BtnRefreshInfo, "BtnRefreshInfo", "Board Info", "", &UpdateWindow::BtnRefreshInfoClick},
        {&UpdateWindow::BtnUpdateAll, "BtnUpdateAll", "Update!", "Update all (automatic, by Updater Script) and finalize board",
         &UpdateWindow::AllbyUpdaterScript1Click},
        {&UpdateWindow::BtnFinalize, "BtnFinalize", "Finalize",
         "Send user name to KJ6.5, init preset memory if needed and apply EEPROM/Firmware. Runs device dependant "
         "script.",
         &UpdateWindow::BtnFinalizeClick},
        {&UpdateWindow::BtnSendUserName, "BtnSendUserName", "Send", "Send the new user name to KJ6.5",
         &UpdateWindow::BtnSendUserNameClick},
        {&UpdateWindow::BtnGetSaveEEPROMblock, "BtnGetSaveEEPROMblock", "Save EEPROM (BIN)",
         "Save a BIN file with EEPROM Mem Dump", &UpdateWindow::BtnGetSaveEEPROMblockClick},
        {&UpdateWindow::BtnResetKJ6, "BtnResetKJ6", "ReInit", "Reload all KJ6.5 defaults (warm boot)", &UpdateWindow::BtnReInitClick},
        {&UpdateWindow::BtnReboot, "BtnReboot", "ReBoot", "Restart KJ6.5 (cold boot)", &UpdateWindow::BtnRebootClick},
        {&UpdateWindow::BtnSendCore, "BtnSendCore", "Send ScanCore (temp)",
         "Send a ScanCore DAT file to FPGA ScanCore Loader and execute temporary ScanCore - FTDI only!",
         &UpdateWindow::BtnSendCoreClick},
        {&UpdateWindow::BtnCancelDFU, "BtnCancelDFU", "Cancel DSP Update", "Cancel DSP update (with FTDI connection only)",
         &UpdateWindow::BtnCancelDFUClick},
        {&UpdateWindow::BtnCancel, "BtnCancel", "Cancel", "Stop the running update before its next block",
         &UpdateWindow::BtnCancelClick},
    };
    for (const t_button_row& row : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(row.caption), this);
        button->setObjectName(QString::fromLatin1(row.name));
        Hint(button, row.hint);
        // The handler is copied out of the static row so the lambda captures the pointer itself.
        const auto handler = row.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        this->*row.member = button;
        // BtnCancel stays out of linkButtons_ so the lock never disables it; the timer enables it
        // on its own rule.
        if (row.member != &UpdateWindow::BtnCancel)
            linkButtons_ << button;
    }
    QFont strong = BtnUpdateAll->font();
    strong.setBold(true);
    BtnUpdateAll->setFont(strong);
    BtnFinalize->setFont(strong);
    // Disconnect starts hidden. Each tick shows exactly one of Connect and Disconnect, according
    // to the link.
    BtnDisconnect->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(BtnConnect);
    top->addWidget(BtnDisconnect);
    top->addWidget(BtnRefreshInfo);
    // The stretch pushes Update and Finalize to the right edge.
    top->addStretch();
    top->addWidget(BtnUpdateAll);
    top->addWidget(BtnFinalize);
    for (QPushButton* b : {BtnConnect, BtnDisconnect, BtnRefreshInfo, BtnUpdateAll, BtnFinalize})
        b->setMinimumSize(96, 30);
    layout->addLayout(top);

    // The board: what the module reported, and the new owner name.
    auto* boardBox = new QGroupBox(QStringLiteral("Board"), this);
    auto* grid = new QGridLayout(boardBox);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // Grid rows 0 to 5, with the label in column 0 or 2 and the field beside it spanning span
    // columns. Scan# and DSP# share row 5. New User Name spans 2 columns, leaving column 3 for the
    // Send button.
    static const t_edit_row edits[] = {
        {&UpdateWindow::EditCurrentUserName, "EditCurrentUserName", "Current User Name", "", "User Name as read from KJ6.5 board",
         true, 0, 0, 3},
        {&UpdateWindow::EditNewUserName, "EditNewUserName", "New User Name", "Veltrano", "Enter new User Name (only letters)",
         false, 1, 0, 2},
        {&UpdateWindow::EditSerialNumber, "EditSerialNumber", "Serial #", "0", "FPGA Serial Number readout from KJ6", true, 2,
         0, 3},
        {&UpdateWindow::EditFPGAversion, "EditFPGAversion", "FPGA #", "0",
         "FPGA date code (DDMMYYY, Sound Engine) Version readout from KJ6", true, 3, 0, 3},
        {&UpdateWindow::EditFirmwareVersion, "EditFirmwareVersion", "FW #", "0",
         "AVR controller firmware version readout from KJ6", true, 4, 0, 3},
        {&UpdateWindow::EditScanVersion, "EditScanVersion", "Scan#", "0", "Scan Driver ID/version readout from KJ6", true, 5, 0,
         1},
        {&UpdateWindow::EditDSPversion, "EditDSPversion", "DSP#", "0", "Reverb/GM DSP firmware version readout from KJ6", true,
         5, 2, 1},
    };
    for (const t_edit_row& row : edits) {
        auto* edit = new QLineEdit(QString::fromLatin1(row.text), boardBox);
        edit->setObjectName(QString::fromLatin1(row.name));
        edit->setReadOnly(row.readOnly);
        // Only the two half-row fields get a minimum width, so neither collapses beside the other.
        if (row.span == 1)
            edit->setMinimumWidth(56);
        // Read-only fields take focus on click, so their text can be selected and copied, but Tab
        // skips them.
        if (row.readOnly)
            edit->setFocusPolicy(Qt::ClickFocus);
        Hint(edit, row.hint);
        auto* label = new QLabel(QString::fromLatin1(row.label), boardBox);
        label->setBuddy(edit);
        grid->addWidget(label, row.row, row.column);
        grid->addWidget(edit, row.row, row.column + 1, 1, row.span);
        this->*row.member = edit;
    }
    grid->addWidget(BtnSendUserName, 1, 3);
    BtnSendUserName->setMinimumWidth(56);
    // Only the field columns 1 and 3 stretch, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    boardBox->setLayout(grid);

    // The device type and the two lamps beside the board.
    RadioGroup1 = new QGroupBox(QStringLiteral("Device Type"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    Hint(RadioGroup1, "Select Expander or Organ Type manually");
    auto* radios = new QVBoxLayout(RadioGroup1);
    struct t_radio_row {
        QRadioButton* UpdateWindow::*member;
        const char* name;
        const char* caption;
        const char* hint;
    };
    static const t_radio_row radioRows[] = {
        {&UpdateWindow::RadioButtonPlexiExpander, "RadioButtonPlexiExpander", "KJ6.5 MIDI Expander (Plexi)",
         "Select MIDI Expander manually"},
        {&UpdateWindow::RadioButtonDrawbarExpander, "RadioButtonDrawbarExpander", "KJ6.5 Drawbar Expander",
         "Select Drawbar Expander or organ with MIDI keybed"},
        {&UpdateWindow::RadioButtonCustomOrgan, "RadioButtonCustomOrgan", "Custom Built Organ", "Select Organ Type manually"},
    };
    for (const t_radio_row& row : radioRows) {
        auto* radio = new QRadioButton(QString::fromLatin1(row.caption), RadioGroup1);
        radio->setObjectName(QString::fromLatin1(row.name));
        Hint(radio, row.hint);
        radios->addWidget(radio);
        this->*row.member = radio;
    }
    // Plexi expander is the type shown until a board read sets it from the module.
    RadioButtonPlexiExpander->setChecked(true);

    PanelFinalized = new QLabel(QStringLiteral("FINALIZED"), this);
    PanelFinalized->setObjectName(QStringLiteral("PanelFinalized"));
    LED_busy = new QLabel(QStringLiteral("BUSY"), this);
    LED_busy->setObjectName(QStringLiteral("LED_busy"));
    auto* lamps = new QHBoxLayout;
    for (QLabel* lamp : {PanelFinalized, LED_busy}) {
        lamp->setAlignment(Qt::AlignCenter);
        lamp->setFixedHeight(30);
        QFont f = lamp->font();
        f.setBold(true);
        lamp->setFont(f);
        lamps->addWidget(lamp);
    }
    SetLamp(PanelFinalized, kLampOff, kLampOffText);
    SetLamp(LED_busy, kBusyOff, kLampOffText);

    auto* side = new QVBoxLayout;
    side->addWidget(RadioGroup1);
    side->addLayout(lamps);
    auto* middle = new QHBoxLayout;
    middle->addWidget(boardBox, 1);
    middle->addLayout(side);
    layout->addLayout(middle);

    TransferProgress = new QProgressBar(this);
    TransferProgress->setObjectName(QStringLiteral("TransferProgress"));
    TransferProgress->setRange(0, 128);
    TransferProgress->setValue(0);
    Hint(TransferProgress, "Send/Read Progress");
    layout->addWidget(TransferProgress);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The always-on scroll bar keeps the text width steady as the log grows. A read-only log needs
    // no undo history.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setMinimumHeight(90);
    Hint(Memo1, "Ctrl-C to copy selected info");
    layout->addWidget(Memo1, 1);

    LabelActivatePending = new QLabel(QStringLiteral("(message)"), this);
    LabelActivatePending->setObjectName(QStringLiteral("LabelActivatePending"));
    LabelActivatePending->setStyleSheet(QStringLiteral("color: rgb(220, 0, 0); font-weight: bold;"));
    // Hidden until the timer puts a script or pending-activation warning in it.
    LabelActivatePending->hide();
    layout->addWidget(LabelActivatePending);

    // The advanced functions.
    auto* advanced = new QGroupBox(QStringLiteral("Advanced"), this);
    auto* adv = new QGridLayout(advanced);
    adv->setVerticalSpacing(4);
    CheckBoxUseShadow = new QCheckBox(QStringLiteral("Use Shadow DF"), advanced);
    CheckBoxUseShadow->setObjectName(QStringLiteral("CheckBoxUseShadow"));
    CheckBoxUseShadow->setChecked(true);
    // Disabled here; the timer enables it only for boards that report shadow memory.
    CheckBoxUseShadow->setEnabled(false);
    Hint(CheckBoxUseShadow, "Use the shadow area of the data flash for FPGA and scan driver uploads");
    auto* ftdiOnly = new QLabel(QStringLiteral("FTDI only!"), advanced);
    adv->addWidget(CheckBoxUseShadow, 0, 0);
    adv->addWidget(BtnGetSaveEEPROMblock, 0, 1);
    adv->addWidget(BtnResetKJ6, 0, 2);
    adv->addWidget(BtnReboot, 0, 3);
    adv->addWidget(ftdiOnly, 1, 0, Qt::AlignRight);
    adv->addWidget(BtnSendCore, 1, 1);
    adv->addWidget(BtnCancelDFU, 1, 2, 1, 2);
    layout->addWidget(advanced);

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    LabelStatus = new QLabel(kIdleStatus, this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    StatusBar1->addWidget(LabelStatus, 1);
    // Sits in the status bar, disabled until the timer sees a running script or a running start
    // block.
    BtnCancel->setEnabled(false);
    StatusBar1->addPermanentWidget(BtnCancel);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, &UpdateWindow::Timer1Timer);
}

void UpdateWindow::SetLamp(QLabel* lamp, const char* background, const char* text)
{
    const QString sheet = QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid rgb(20, 20, 20); "
                                         "border-radius: 3px; padding: 2px 8px; }")
                              .arg(QString::fromLatin1(background), QString::fromLatin1(text));
    // Used by the busyChanged handler, by the timer's change checks and by Parts' board clear.
    if (lamp->styleSheet() != sheet)  // the timer sets the lamps every tick; restyle only on a change
        lamp->setStyleSheet(sheet);
}

// ---- Lifecycle -----------------------------------------------------------------------------------

void UpdateWindow::FormCreate()
{
    const t_variant_traits& traits = VariantTraits(setup_.variant);
    setWindowTitle(QString::fromLatin1(traits.caption));
    ClearBoardView();
    setFixedWidth(kWidth);
    setMinimumHeight(kMinHeight);
    setMaximumHeight(kMaxHeight);
    const QRect designed(100, 100, kWidth, kDesignedHeight);
    setGeometry(RestoredGeometry(settings_, kGeometryKeys, designed));
    EditNewUserName->setText(QStringLiteral("Veltrano"));
    // The record is cleared and then set to no script running and both checksums -1 before any
    // flow can start.
    services_.ClearUploadRecord();
    t_UploadRecord& rec = services_.UploadRecord;
    rec.ScriptRunning = false;
    rec.EepromChecksum = -1;
    rec.FirmwareChecksum = -1;
    link_.BoardInfo.ScanFile = QStringLiteral("scanmidi.dat");
    Memo1->setPlainText(kStartLines.join(QLatin1Char('\n')));
    // Every link control starts disabled, and then only Connect and the EEPROM dump are enabled.
    // The first tick below reapplies this from the real link state.
    SetLinkControlsEnabled(false);
    BtnConnect->setEnabled(true);
    BtnGetSaveEEPROMblock->setEnabled(true);
    Timer1->start();
    // Runs one tick now rather than after the first 350 ms.
    Timer1Timer();
}

bool UpdateWindow::event(QEvent* event)
{
    // While an update runs the status line is its progress; a hint under the mouse would hide it.
    if (event->type() == QEvent::StatusTip && (services_.IsBusy() || services_.UploadRecord.ScriptRunning))
        return true;
    return QMainWindow::event(event);
}

void UpdateWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only a show caused by the program, not the window system, reads the board. The zero-delay
    // timer lets the window paint before that read.
    if (!event->spontaneous())
        QTimer::singleShot(0, this, &UpdateWindow::FormShow);
}

void UpdateWindow::FormShow()
{
    // Never starts a board read on top of a running transfer or script.
    if (services_.IsBusy() || services_.UploadRecord.ScriptRunning)
        return;
    services_.ClearUploadRecord();
    if (link_.IsConnected())
        BtnRefreshInfoClick();
}

// ---- The timer's lock rules ------------------------------------------------------------------------

void UpdateWindow::SetLinkControlsEnabled(bool enabled)
{
    for (QPushButton* b : linkButtons_)
        b->setEnabled(enabled);
    for (QAction* a : linkActions_)
        a->setEnabled(enabled);
}

void UpdateWindow::Timer1Timer()
{
    const bool connected = link_.IsConnected();
    const bool busy = services_.IsBusy();
    const t_UploadRecord& rec = services_.UploadRecord;
    const t_BoardInfo& board = link_.BoardInfo;

    // The busyChanged handler sets the lamp as well. Comparing with busyLampOn_ keeps this tick
    // from restyling a lamp that is already right.
    if (busy != busyLampOn_) {
        busyLampOn_ = busy;
        SetLamp(LED_busy, busy ? kBusyOn : kBusyOff, busy ? "white" : kLampOffText);
    }
    ConnectMenu->setEnabled(!connected);
    CloseConnectionMenu->setEnabled(connected);
    BtnDisconnect->setVisible(connected);
    BtnConnect->setVisible(!connected);
    // Variants that finalize only when needed hide Finalize once the board reports finalized and
    // no activation is pending.
    if (VariantTraits(setup_.variant).finalizeOnlyWhenNeeded)
        BtnFinalize->setVisible(rec.ActivationPending || !board.IsFinalized);
    else
        BtnFinalize->setVisible(true);
    // A finalized flag left over from a lost connection does not light the lamp.
    const bool finalized = board.IsFinalized && connected;
    if (finalized != finalizedLampOn_) {
        finalizedLampOn_ = finalized;
        SetLamp(PanelFinalized, finalized ? kFinalizedOn : kLampOff, finalized ? "black" : kLampOffText);
    }
    // Cancel is usable while a script runs or while the progress reports a start block of 0 or
    // more.
    BtnCancel->setEnabled(rec.ScriptRunning || parts_->progress.RunningStartBlock() >= 0);

    // A busy service or a running script locks. The lock is applied once, on entry, not on every
    // tick.
    if (rec.ScriptRunning || busy) {
        // Locked: nothing may start a second exchange with the module, not even Connect.
        if (!locked_) {
            SetLinkControlsEnabled(false);
            locked_ = true;
        }
        // While locked the red label shows only the running-script warning; a pending activation
        // is shown again once unlocked.
        LabelActivatePending->setVisible(rec.ScriptRunning);
        if (rec.ScriptRunning)
            LabelActivatePending->setText(QStringLiteral("Script running, do not disconnect!"));
    } else {
        // On leaving the lock, or when the Updater menu's enabled state no longer matches the
        // link, the link controls are set from connected. Otherwise they are left as they are, so
        // the controls are not rewritten on every tick.
        if (locked_ || UpdaterMenu->menuAction()->isEnabled() != connected) {
            locked_ = false;
            SetLinkControlsEnabled(connected);
            // Connect takes the opposite state: it is enabled only while no link is up.
            BtnConnect->setEnabled(!connected);
            // The EEPROM dump works without a link too: the read then fails and says so.
            BtnGetSaveEEPROMblock->setEnabled(true);
        }
        // The temporary ScanCore send and the DSP cancel follow the link kind while unlocked.
        // While locked they keep the disabled state set on entry.
        const bool ftdi = link_.Kind() == LinkKind::FtdiSerial;
        BtnCancelDFU->setEnabled(ftdi);
        BtnSendCore->setEnabled(ftdi);
        LabelActivatePending->setVisible(rec.ActivationPending);
        if (rec.ActivationPending)
            LabelActivatePending->setText(QStringLiteral("Click \"Finalize\" when ALL necessary files have been uploaded!"));
    }
    // The shadow option can be changed only on boards that report shadow memory; its checked state
    // is kept either way.
    CheckBoxUseShadow->setEnabled(board.HasShadowMem);
    RefreshWindowItems();
}

void UpdateWindow::RefreshWindowItems()
{
    // Each window menu item is enabled only while the peer pointer its stored member names is set.
    for (const auto& [action, window] : windowItems_)
        action->setEnabled(peers_.*window != nullptr);
}

// ---- Board view and device type ------------------------------------------------------------------

void UpdateWindow::ClearBoardView()
{
    parts_->board.Clear();
}

t_device_type UpdateWindow::DeviceType() const
{
    if (RadioButtonDrawbarExpander->isChecked())
        return t_device_type::drawbar_expander;
    if (RadioButtonCustomOrgan->isChecked())
        return t_device_type::custom_organ;
    // Plexi is also the answer when no radio button is checked.
    return t_device_type::plexi_expander;
}

void UpdateWindow::SetDeviceType(t_device_type type)
{
    switch (type) {
    case t_device_type::plexi_expander:
        RadioButtonPlexiExpander->setChecked(true);
        break;
    case t_device_type::drawbar_expander:
        RadioButtonDrawbarExpander->setChecked(true);
        break;
    case t_device_type::custom_organ:
        RadioButtonCustomOrgan->setChecked(true);
        break;
    }
}

void UpdateWindow::AfterBoardRead()
{
    // Only what the board reported replaces the name the user may have typed.
    if (!flows_.GetActivation().BoardRead())
        return;
    // The board's reported name becomes the proposed new name, and the device type follows the
    // organ type it reported.
    EditNewUserName->setText(EditCurrentUserName->text());
    SetDeviceType(DeviceTypeFor(link_.BoardInfo.OrganType));
}

void UpdateWindow::BtnCancelClick()
{
    // This only asks the flows to stop; per the button's hint, the update stops before its next
    // block.
    flows_.RequestCancel();
}

QString UpdateWindow::TransferLine() const
{
    // The status label is where the progress adapter writes its transfer text.
    return LabelStatus->text();
}

void UpdateWindow::SetPeers(const t_update_window_peers& peers)
{
    peers_ = peers;
    // Refreshes the menu items now instead of at the next tick.
    RefreshWindowItems();
}

void UpdateWindow::ShowWindow(QWidget* window)
{
    // A null peer window is ignored.
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kj65
