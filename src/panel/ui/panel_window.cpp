/*
 * The main panel window. It builds the header, the tab pages with the three manual sections, the
 * keyboard strip and the status bar, then connects the buttons to PanelFlows. PanelControls passes
 * each control change to PanelLive, and Timer2 makes PanelLive poll. The window also implements
 * the view calls these objects make back, updating lamps, labels, enabled states and list
 * selections. Build order matters: controls_ must exist before the sections create widgets, live_
 * before flows_, and flows_ before the keyboard strip takes its notes. Closing and destruction
 * stop polling and end all notes.
 */
#include "panel/ui/panel_window.h"

#include "common/window_settings.h"
#include "link/link.h"
#include "panel/panel_backup_tools.h"
#include "panel/panel_flows.h"
#include "panel/panel_live.h"
#include "panel/ui/backup_dialogs.h"
#include "panel/ui/keyboard_strip.h"
#include "panel/ui/manual_section.h"
#include "panel/ui/panel_controls.h"
#include "presets/ui/preset_mover_window.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kj65 {

namespace {

const t_GeometryKeys kGeometryKeys{QStringLiteral("PanelFormTop"), QStringLiteral("PanelFormLeft"), {}, {}};
const QColor kBusyOn(255, 16, 0);
const QColor kBusyOff(32, 0, 0);
const QColor kConnectedOn(0, 255, 0);
const QColor kConnectedOff(0, 48, 0);
// Length of the busy lamp's flash each time the window becomes active.
constexpr int kActivateBusyMs = 50;

void Paint(QLabel* lamp, const QColor& background, const QColor& text)
{
    QPalette p = lamp->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    lamp->setPalette(p);
    lamp->repaint();  // the lamp shows at once, also inside a long exchange
}

// The organ's dark cabinet around the controls.
QPalette CabinetPalette(QPalette p)
{
    p.setColor(QPalette::Window, QColor(46, 36, 30));
    p.setColor(QPalette::WindowText, QColor(236, 226, 206));
    p.setColor(QPalette::Base, QColor(28, 24, 22));
    p.setColor(QPalette::AlternateBase, QColor(40, 34, 30));
    p.setColor(QPalette::Text, QColor(240, 234, 220));
    p.setColor(QPalette::Button, QColor(74, 60, 50));
    p.setColor(QPalette::ButtonText, QColor(240, 234, 220));
    p.setColor(QPalette::Highlight, QColor(232, 160, 40));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(250, 245, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 120, 105));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 120, 105));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 120, 105));
    return p;
}

}  // namespace

PanelWindow::PanelWindow(Link& link, QSettings& settings, t_panel_host host, QWidget* parent)
    : QMainWindow(parent), link_(link), settings_(settings), host_(std::move(host))
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("KJ6.5 Tab/Drawbar Panel"));
    setPalette(CabinetPalette(palette()));

    // live_ is read only when a control changes; Create connects after setting each default, so no
    // change arrives before live_ is set.
    controls_ = std::make_unique<PanelControls>([this](const t_panel_control& c, int value) {
        live_->ControlChanged(c, value);
    });
    // flows_ takes live_ as well as the link, so it is built after live_.
    live_ = std::make_unique<PanelLive>(link_, *this);
    flows_ = std::make_unique<PanelFlows>(link_, *live_, *this);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(BuildHeader());
    column->addWidget(BuildTabs());
    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const char* const pageNames[kManuals] = {"Upper", "Lower", "Pedal"};
    for (int m = 0; m < kManuals; ++m) {
        Manuals[size_t(m)] = new ManualSection(t_manual(m), *controls_);
        PageControl1->addTab(Manuals[size_t(m)], QString::fromLatin1(pageNames[m]));
    }
    // Volumes and Presets come after the manuals, so tab indexes 0..kManuals-1 are the manuals;
    // PageControl1Change relies on this.
    PageControl1->addTab(BuildVolumesPage(), QStringLiteral("Volumes"));
    PageControl1->addTab(BuildPresetsPage(), QStringLiteral("Presets"));
    column->addWidget(PageControl1, 1);
    Keyboard = new KeyboardStrip(flows_->Notes(), body);
    column->addWidget(Keyboard);

    auto* scroll = new QScrollArea;  // a small screen scrolls the panel instead of squeezing it
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setCentralWidget(scroll);
    BuildMenus();

    LabelValue = new QLabel(QStringLiteral("Value"));
    LabelValue->setObjectName(QStringLiteral("LabelValue"));
    // Wide enough for one and a half times a sample monitor text.
    LabelValue->setMinimumWidth(LabelValue->fontMetrics().horizontalAdvance(QStringLiteral("0000: 0000")) * 3 / 2);
    TransferProgress = new QProgressBar;
    TransferProgress->setObjectName(QStringLiteral("TransferProgress"));
    TransferProgress->setToolTip(QStringLiteral("Send/Read Progress"));
    TransferProgress->setMaximumWidth(TransferProgress->fontMetrics().height() * 12);
    TransferProgress->setValue(0);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addPermanentWidget(LabelValue);
    statusBar()->addPermanentWidget(TransferProgress);

    // Timer1 fires once and turns the busy lamp off after the duration SetPanelBusy gave it;
    // Timer2 repeats every kPollMs.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { SetPanelBusy(false, 0); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(kPollMs);
    connect(Timer2, &QTimer::timeout, this, &PanelWindow::Timer2Timer);

    // Commands.
    connect(BtnConnect, &QPushButton::clicked, this, [this] { flows_->Connect(ComboBoxGetPreset->currentIndex()); });
    connect(BtnDisconnect, &QPushButton::clicked, this, [this] {
        Keyboard->AllNotesOff();
        flows_->Disconnect();
    });
    connect(BtnReadAllControls, &QPushButton::clicked, this, [this] { flows_->Refresh(ComboBoxGetPreset->currentIndex()); });
    connect(BtnGetPreset, &QPushButton::clicked, this, [this] { flows_->RecallPreset(ComboBoxGetPreset->currentIndex()); });
    connect(BtnStorePreset, &QPushButton::clicked, this, [this] {
        flows_->StorePreset(ComboBoxSetPreset->currentIndex(), EditPresetName->text());
    });
    connect(EditPresetName, &QLineEdit::textEdited, this, [this](const QString& text) { flows_->SetCurrentPresetName(text); });
    connect(Button8, &QPushButton::clicked, this, &PanelWindow::ShowLogWindow);
    connect(BtnHelpPage, &QPushButton::clicked, this, [this] {
        if (host_.showHelp)
            host_.showHelp();
    });
    connect(BtnPresetMover, &QPushButton::clicked, this, [this] {
        if (peers_.mover)
            peers_.mover->show();
    });
    // A snapshot needs the mover window visible and an open link, the same condition that enables
    // the button.
    connect(BtnSnapshot, &QPushButton::clicked, this, [this] {
        if (peers_.mover && peers_.mover->isVisible() && link_.IsConnected())
            peers_.mover->TakeSnapshotToList(ComboBoxSendDest->currentIndex());
    });
    // Each backup action runs only when backup tools are set; without them Backups returns null
    // and the click does nothing.
    const std::pair<QPushButton*, std::function<bool(PanelBackups&)>> backupButtons[] = {
        {BtnSaveVoices, [](PanelBackups& b) { return b.BtnSaveVoicesClick(); }},
        {BtnRestoreVoices, [](PanelBackups& b) { return b.BtnRestoreVoicesClick(); }},
        {BtnSavePresets, [this](PanelBackups& b) { return b.BtnSavePresetsClick(EditLastPreset->text()); }},
        {BtnRestorePresets, [](PanelBackups& b) { return b.BtnRestorePresetsClick(); }},
    };
    for (const auto& [button, run] : backupButtons) {
        // The init-capture copies each function into its lambda, because the array goes away when
        // the constructor returns.
        connect(button, &QPushButton::clicked, this, [this, run = run] {
            if (PanelBackups* backups = Backups())
                run(*backups);
        });
    }
    connect(ComboBoxFKeyAssign, &QComboBox::activated, this,
            [this](int index) { flows_->SetFKeyAssign(t_fkey_assign(std::max(0, index))); });
    for (int m = 0; m < kManuals; ++m) {
        ManualSection* s = Manuals[size_t(m)];
        // m is captured by value, so each section's handlers name their own manual.
        connect(s->ComboBoxGet, &QComboBox::activated, this, [this, m](int index) { flows_->RecallVoice(t_manual(m), index); });
        connect(s->BtnStore, &QPushButton::clicked, this,
                [this, m, s] { flows_->StoreVoice(t_manual(m), s->ComboBoxSet->currentIndex()); });
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &PanelWindow::PageControl1Change);
    connect(&link_, &Link::connectedChanged, this, [this](bool connected) {
        if (!connected)
            Keyboard->AllNotesOff();  // the link is gone: release the keys' looks
        ShowConnectionState();
    });

    // The window sees keys before its controls.
    installEventFilter(this);
    // Only widgets that exist now get the filter; widgets created later are not filtered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    SetPanelBusy(false, 0);
    ShowConnectionState();
    // Starts from the zero gating and busbar states, which sets the enable labels and the
    // dependent controls' enabled state.
    ShowGating(GatingDisplay(0));
    ShowBusbarEnables(BusbarDisplay(0, false, false));
    // As large as the panel wants, within the screen.
    QSize wanted = body->sizeHint() + QSize(24, menuBar()->sizeHint().height() + statusBar()->sizeHint().height() + 8);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize());
    resize(wanted);
    setGeometry(RestoredGeometry(settings_, kGeometryKeys, geometry()));
    Timer2->start();
}

// Polling stops and notes end first. Then link signals are disconnected, so they no longer reach
// widgets being destroyed. The central widget is deleted before the member objects its handlers
// call, and the link is closed last.
PanelWindow::~PanelWindow()
{
    Timer2->stop();
    flows_->Notes().AllOff();
    disconnect(&link_, nullptr, this, nullptr);
    delete takeCentralWidget();  // the widgets go before the core objects they call
    link_.CloseAll();
}

// ---- EditorPanel -------------------------------------------------------------------------------

void PanelWindow::SetPanelValue(ParamNumber n, int value) { live_->SetPanelValue(n, value); }

void PanelWindow::ShowPanelValue(ParamNumber n, int value)
{
    // Values are shown only while the window is visible; SetPanelValue has no such condition.
    if (isVisible())
        live_->ShowPanelValue(n, value);
}

void PanelWindow::ReadPanelSnapshot() { live_->ReadPanelSnapshot(); }

// ---- PanelView ---------------------------------------------------------------------------------

void PanelWindow::ShowControl(const t_panel_control& c, int value) { controls_->Show(c, value); }

void PanelWindow::ShowMonitor(const QString& text) { LabelValue->setText(text); }

void PanelWindow::ShowGating(const t_gating_display& d)
{
    ManualSection* upper = Manuals[size_t(t_manual::upper)];
    // Requires the upper manual's percussion label and the lower manual's enable label, which
    // BuildDrawbars creates only when those manuals have EG or busbar rows.
    upper->LabelPercussion->setText(d.percussionLabel);
    upper->LabelPercussion->setVisible(d.percussionLabelShown);
    Manuals[size_t(t_manual::lower)]->LabelLowerEnableBits->setVisible(d.lowerEnableLabelShown);
    for (const t_panel_control& c : ControlMap()) {
        // Pedal envelopes and mixtures are not touched; only upper and lower follow the gating.
        const bool envelope = c.role == t_panel_role::envelope && c.place != t_panel_place::pedal;
        const bool mixture = c.role == t_panel_role::mixture && c.place != t_panel_place::pedal;
        QWidget* w = controls_->Widget(c.param);
        if (c.role == t_panel_role::eg_drawbar)
            w->setEnabled(d.egDrawbarsEnabled);
        else if (envelope)
            w->setEnabled(d.envelopeEnabled);
        else if (mixture)
            w->setEnabled(d.mixturesEnabled);
    }
}

void PanelWindow::ShowBusbarEnables(const t_busbar_display& d)
{
    for (const t_panel_control& c : ControlMap())
        if (c.role == t_panel_role::busbar)
            controls_->Widget(c.param)->setEnabled(d.boxesEnabled);
    ManualSection* upper = Manuals[size_t(t_manual::upper)];
    upper->LabelEnable1->setText(d.label1);
    upper->LabelEnable2->setText(d.label2);
    // The second label is shown only when it has text.
    upper->LabelEnable2->setVisible(!d.label2.isEmpty());
}

void PanelWindow::SelectPreset(int index)
{
    // An index out of range clears both preset lists.
    const int i = index >= 0 && index < PanelFlows::kPresets ? index : -1;
    ComboBoxGetPreset->setCurrentIndex(i);
    ComboBoxSetPreset->setCurrentIndex(i);
}

void PanelWindow::SelectVoice(t_manual manual, int index, bool storeList)
{
    ManualSection* s = Manuals[size_t(manual)];
    s->ComboBoxGet->setCurrentIndex(index >= 0 && index < s->ComboBoxGet->count() ? index : -1);
    if (storeList)  // voices 16..39 are the factory's: no store destination
        s->ComboBoxSet->setCurrentIndex(index >= 0 && index < s->ComboBoxSet->count() ? index : -1);
}

void PanelWindow::ShowPresetMask(int mask)
{
    // Bit n of mask sets CheckBits[n]; for example, mask 5 checks boxes 0 and 2.
    for (int bit = 0; bit < int(CheckBits.size()); ++bit)
        CheckBits[size_t(bit)]->setChecked((mask >> bit) & 1);
}

void PanelWindow::ShowPresetName(const QString& name) { EditPresetName->setText(name); }

void PanelWindow::SetPanelBusy(bool on, int durationMs)
{
    if (on) {
        Paint(LED_busy, kBusyOn, Qt::white);
        // Restarting Timer1 replaces the time left on a running flash with the new duration.
        Timer1->start(durationMs);
    } else {
        Timer1->stop();
        Paint(LED_busy, kBusyOff, QColor(120, 60, 50));
    }
}

void PanelWindow::ShowFKeyAssign(int index) { ComboBoxFKeyAssign->setCurrentIndex(index); }

void PanelWindow::ShowLogWindow()
{
    if (peers_.log) {
        peers_.log->show();
        peers_.log->raise();
    }
}

void PanelWindow::Warn(const QString& text) { QMessageBox::warning(this, windowTitle(), text); }

// ---- Timers, pages, mask -----------------------------------------------------------------------

void PanelWindow::Timer2Timer()
{
    // Each tick polls PanelLive and rechecks the snapshot button, because nothing here reports
    // changes in the mover window's visibility.
    live_->Poll();
    BtnSnapshot->setEnabled(link_.IsConnected() && peers_.mover && peers_.mover->isVisible());
}

void PanelWindow::ShowConnectionState()
{
    const bool connected = link_.IsConnected();
    const LinkKind kind = link_.Kind();
    // The hint hides only for a MIDI SysEx link; any other link kind keeps it shown.
    Keyboard->SetMidiOpen(kind == LinkKind::MidiSysEx);
    // In tool-window style both connect buttons stay hidden.
    BtnConnect->setVisible(!connected && !toolWindow_);
    BtnDisconnect->setVisible(connected && !toolWindow_);
    BtnStorePreset->setEnabled(connected);
    BtnGetPreset->setEnabled(connected);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSaveVoices, BtnRestoreVoices, BtnSavePresets, BtnRestorePresets,
                                                      EditLastPreset})
        w->setEnabled(connected && backupTools_);
    if (connected) {
        PanelConnected->setText(kind == LinkKind::FtdiSerial ? QStringLiteral("FTDI") : QStringLiteral("MIDI"));
        Paint(PanelConnected, kConnectedOn, Qt::black);
    } else {
        Paint(PanelConnected, kConnectedOff, QColor(150, 170, 150));
    }
    BtnPresetMover->setEnabled(peers_.mover != nullptr);
    BtnSnapshot->setEnabled(connected && peers_.mover && peers_.mover->isVisible());
}

void PanelWindow::SetBackups(std::unique_ptr<PanelBackupTools> tools)
{
    backupTools_ = std::move(tools);
    if (backupTools_) {
        // Dialogs are made only when tools are given, and they become the backups' ports.
        backupDialogs_ = std::make_unique<BackupDialogs>(this, *this, *TransferProgress);
        backupTools_->Backups().SetPorts(backupDialogs_.get());
    }
    ShowConnectionState();
}

PanelBackups* PanelWindow::Backups()
{
    return backupTools_ ? &backupTools_->Backups() : nullptr;
}

QString PanelWindow::PresetName() const
{
    return EditPresetName->text();
}

void PanelWindow::SetPresetName(const QString& name)
{
    EditPresetName->setText(name);
}

void PanelWindow::ShowPanel(bool toolStyle)
{
    // ShowPanel can only turn tool style on, never off.
    if (toolStyle)
        SetToolWindowStyle(true);
    show();
    raise();
}

void PanelWindow::SetPeers(const t_panel_peers& peers)
{
    peers_ = peers;
    ShowConnectionState();
}

void PanelWindow::SetToolWindowStyle(bool tool)
{
    toolWindow_ = tool;
    setWindowFlag(Qt::Tool, tool);
    ShowConnectionState();
}

void PanelWindow::PageControl1Change(int index)
{
    // A manual page selects the keyboard channel with that page's index; the Presets page rereads
    // the preset item mask.
    if (index >= 0 && index < kManuals)
        Keyboard->ComboBoxKBch->setCurrentIndex(index);
    else if (index == kPresetsPage)
        live_->ReadPresetItemMask();
}

void PanelWindow::CheckBitMaskClick()
{
    // The reverse of ShowPresetMask: checked box n sets bit n.
    int mask = 0;
    for (int bit = 0; bit < int(CheckBits.size()); ++bit)
        if (CheckBits[size_t(bit)]->isChecked())
            mask |= 1 << bit;
    live_->WritePresetItemMask(mask);
}

// ---- Window events -----------------------------------------------------------------------------

bool PanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Each key once: where it is delivered first, the focus widget (or the window itself).
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        QWidget* focus = focusWidget();
        // FormKeyDown's result decides whether the key stops here; auto-repeats pass through
        // untouched.
        if (watched == (focus ? focus : this))
            return flows_->FormKeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    return QMainWindow::eventFilter(watched, event);
}

void PanelWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Unanswered, the panel timer's reads report the link.
        link_.Command(QStringLiteral("9900=1"), 200);
        Timer2->start();
        SetPanelBusy(true, kActivateBusyMs);
    }
    QMainWindow::changeEvent(event);
}

void PanelWindow::showEvent(QShowEvent* event)
{
    ShowConnectionState();  // the windows it opens are all built by now
    QMainWindow::showEvent(event);
}

void PanelWindow::closeEvent(QCloseEvent* event)
{
    Keyboard->AllNotesOff();
    Timer2->stop();
    // Geometry is saved only here, on close.
    SaveGeometry(settings_, kGeometryKeys, geometry());
    QMainWindow::closeEvent(event);
}

}  // namespace kj65
