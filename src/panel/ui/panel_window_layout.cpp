// How the panel window is put together: header, tab strip, pages, keyboard and menus.
#include "panel/panel_flows.h"
#include "panel/ui/keyboard_strip.h"
#include "panel/ui/manual_section.h"
#include "panel/ui/panel_controls.h"
#include "panel/ui/panel_window.h"
#include "presets/ui/preset_mover_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kj65 {

namespace {

// Gives the button an object name so it can be found by name, and shows the hint both as a tooltip
// and in the status bar.
QPushButton* Button(const char* name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    return b;
}

// Adds the items "0" up to count-1, so an item's index equals the number it shows. A count of zero
// leaves the list empty.
QComboBox* NumberList(const char* name, int count, const QString& hint, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::number(i));
    combo->setStatusTip(hint);
    return combo;
}

// Each lamp has a minimum width of twice the width of "MIDI", so the lamps stay aligned whatever
// their caption. Background auto-fill makes the label paint its palette's background colour, which
// a QLabel does not paint otherwise.
QLabel* Lamp(const char* name, const QString& caption, QWidget* parent)
{
    auto* lamp = new QLabel(caption, parent);
    lamp->setObjectName(QString::fromLatin1(name));
    lamp->setAlignment(Qt::AlignCenter);
    lamp->setMinimumWidth(lamp->fontMetrics().horizontalAdvance(QStringLiteral("MIDI")) * 2);
    lamp->setAutoFillBackground(true);
    return lamp;
}

// The groups of the tab strip, in the order they sit, and how many rows each takes.
QWidget* TabGroup(const QString& group, const QList<const t_panel_control*>& tabs, PanelControls& controls)
{
    // The box has no parent here; it gets one when the caller adds it to a layout.
    auto* box = new QGroupBox(group);
    auto* grid = new QGridLayout(box);
    grid->setSpacing(4);
    // Eight tabs in two rows of four, four in two of two, fewer in one column.
    const int perRow = tabs.size() > 4 ? 4 : tabs.size() > 2 ? 2 : 1;
    for (int i = 0; i < tabs.size(); ++i)
        grid->addWidget(controls.Create(*tabs[i], box), i / perRow, i % perRow);
    return box;
}

QWidget* SliderColumn(const t_panel_control& c, PanelControls& controls, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    // The control takes the stretch, so the column grows through the control and not through the
    // label.
    v->addWidget(controls.Create(c, column), 1, Qt::AlignHCenter);
    // The label shows the caption only when it is longer than four characters. Shorter captions
    // still get an empty label of the same minimum width, which keeps the columns in line.
    auto* label = new QLabel(c.caption.size() > 4 ? c.caption : QString(), column);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Master")));
    v->addWidget(label);
    return column;
}

}  // namespace

// The knobs group is built with controls_->Create, so controls_ must already exist when this runs.
QWidget* PanelWindow::BuildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto* link = new QGroupBox(QStringLiteral("KJ6.5 Connection"), header);
    auto* lg = new QGridLayout(link);
    BtnConnect = Button("BtnConnect", QStringLiteral("Connect"), QStringLiteral("Connect to KJ6.5 by MIDI/USB or FTDI Cable"), link);
    BtnDisconnect = Button("BtnDisconnect", QStringLiteral("Disconnect"), QStringLiteral("Close Connection"), link);
    // Connect and Disconnect are both placed in cell (0,0). Because Disconnect starts hidden, only
    // Connect shows there.
    BtnDisconnect->hide();
    PanelConnected = Lamp("PanelConnected", QStringLiteral("OK"), link);
    LED_busy = Lamp("LED_busy", QStringLiteral("BUSY"), link);
    BtnReadAllControls = Button("BtnReadAllControls", QStringLiteral("Refresh"),
                                QStringLiteral("Read current settings from KJ6 and refresh panel"), link);
    BtnPresetMover = Button("BtnPresetMover", QStringLiteral("Preset Mover"), QStringLiteral("Show the Preset Mover"), link);
    BtnHelpPage = Button("BtnHelpPage", QStringLiteral("Help"), QStringLiteral("User Interface Help"), link);
    Button8 = Button("Button8", QStringLiteral("Log Window"),
                     QStringLiteral("Show Log Window with KJ6.5 responses and debug messages"), link);
    lg->addWidget(BtnConnect, 0, 0);
    lg->addWidget(BtnDisconnect, 0, 0);
    lg->addWidget(PanelConnected, 0, 1);
    lg->addWidget(LED_busy, 0, 2);
    lg->addWidget(BtnReadAllControls, 0, 3);
    lg->addWidget(Button8, 1, 0);
    lg->addWidget(BtnPresetMover, 1, 1, 1, 2);
    lg->addWidget(BtnHelpPage, 1, 3);
    row->addWidget(link);

    auto* preset = new QGroupBox(QStringLiteral("Overall Preset"), header);
    auto* pg = new QGridLayout(preset);
    // "(undefined)" stays until a preset name is shown or set.
    EditPresetName = new QLineEdit(QStringLiteral("(undefined)"), preset);
    EditPresetName->setObjectName(QStringLiteral("EditPresetName"));
    EditPresetName->setMaxLength(15);  // what a preset record holds
    EditPresetName->setStatusTip(QStringLiteral("Preset Name"));
    EditPresetName->setMinimumWidth(EditPresetName->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 12);
    const QString recallHint = QStringLiteral("Read preset from KJ6.5 and refresh panel");
    const QString storeHint = QStringLiteral("Store current values as Preset");
    // Both lists hold PanelFlows::kPresets entries, so a list's index is the preset number used
    // for recall and store.
    ComboBoxGetPreset = NumberList("ComboBoxGetPreset", PanelFlows::kPresets, recallHint, preset);
    BtnGetPreset = Button("BtnGetPreset", QStringLiteral("Recall #"), recallHint, preset);
    ComboBoxSetPreset = NumberList("ComboBoxSetPreset", PanelFlows::kPresets, storeHint, preset);
    BtnStorePreset = Button("BtnStorePreset", QStringLiteral("Store to #"), storeHint, preset);
    BtnSnapshot = Button("BtnSnapshot", QStringLiteral("Send to"), QStringLiteral("Send the current values to the Preset Mover"), preset);
    ComboBoxSendDest = new QComboBox(preset);
    ComboBoxSendDest->setObjectName(QStringLiteral("ComboBoxSendDest"));
    ComboBoxSendDest->addItems({QStringLiteral("Current Preset Entry"), QStringLiteral("Current File Entry"),
                                QStringLiteral("New Preset Entry"), QStringLiteral("New File Entry")});
    // Index 3 selects "New File Entry" as the default destination for "Send to".
    ComboBoxSendDest->setCurrentIndex(3);
    pg->addWidget(new QLabel(QStringLiteral("Preset Name"), preset), 0, 0);
    pg->addWidget(EditPresetName, 0, 1, 1, 2);
    pg->addWidget(BtnGetPreset, 1, 0);
    pg->addWidget(ComboBoxGetPreset, 1, 1);
    pg->addWidget(BtnStorePreset, 1, 2);
    pg->addWidget(ComboBoxSetPreset, 1, 3);
    pg->addWidget(BtnSnapshot, 0, 3);
    pg->addWidget(ComboBoxSendDest, 0, 4);
    pg->addWidget(new QLabel(QStringLiteral("in Preset Mover window"), preset), 1, 4);
    row->addWidget(preset);

    auto* keys = new QGroupBox(QStringLiteral("F1..F12 Key Assign"), header);
    auto* kv = new QVBoxLayout(keys);
    ComboBoxFKeyAssign = new QComboBox(keys);
    ComboBoxFKeyAssign->setObjectName(QStringLiteral("ComboBoxFKeyAssign"));
    // The items' order (Preset, Upper, Lower, Pedal) sets the indices 0 to 3 that the combo's
    // current index carries.
    ComboBoxFKeyAssign->addItems({QStringLiteral("Preset"), QStringLiteral("Upper"), QStringLiteral("Lower"), QStringLiteral("Pedal")});
    ComboBoxFKeyAssign->setStatusTip(QStringLiteral("What ESC and F1..F12 select; keys C/O, U, L, P switch it"));
    kv->addWidget(ComboBoxFKeyAssign);
    kv->addStretch(1);
    row->addWidget(keys);

    auto* knobs = new QGroupBox(QStringLiteral("Knobs"), header);
    auto* kg = new QGridLayout(knobs);
    int r = 0;
    // One row per knob: the caption in column 0 and the control in column 1. The row counter r
    // moves on only after the control is placed.
    for (const t_panel_control* c : ControlsAt(t_panel_place::knobs)) {
        kg->addWidget(new QLabel(c->caption, knobs), r, 0);
        kg->addWidget(controls_->Create(*c, knobs), r++, 1);
    }
    row->addWidget(knobs);
    row->addStretch(1);
    return header;
}

// Only neighbouring controls that share a group are gathered into one box. Groups A, A, B, A give
// three boxes: A with two tabs, B with one and A with one.
QWidget* PanelWindow::BuildTabs()
{
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    QString group;
    QList<const t_panel_control*> tabs;
    auto flush = [&] {
        // On the first control, group is still empty and tabs holds nothing, so the check stops an
        // empty box from being added.
        if (!tabs.isEmpty())
            row->addWidget(TabGroup(group, tabs, *controls_));
        tabs.clear();
    };
    for (const t_panel_control* c : ControlsAt(t_panel_place::tabs)) {
        if (c->group != group)
            flush();
        group = c->group;
        tabs.append(c);
    }
    flush();
    row->addStretch(1);
    return strip;
}

QWidget* PanelWindow::BuildVolumesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetVolumes"));
    auto* row = new QHBoxLayout(page);
    QGroupBox* box = nullptr;
    QString group;
    // This first pass lays out the sliders only. A new box starts whenever the group changes, and
    // the !box test makes sure the first slider gets a box even if its group is empty.
    for (const t_panel_control* c : ControlsAt(t_panel_place::volumes)) {
        if (c->kind != t_panel_kind::slider)
            continue;
        if (!box || c->group != group) {
            group = c->group;
            box = new QGroupBox(group, page);
            // A layout built with the box as its parent becomes that box's layout, and
            // box->layout() below depends on this.
            new QHBoxLayout(box);
            row->addWidget(box);
        }
        box->layout()->addWidget(SliderColumn(*c, *controls_, box));
    }
    // The equalizer's mode box under its three bands.
    for (const t_panel_control* c : ControlsAt(t_panel_place::volumes))
        if (c->kind == t_panel_kind::check) {
            // Every check control gets its own group box, placed after all the slider boxes.
            auto* eq = new QGroupBox(c->group, page);
            auto* v = new QVBoxLayout(eq);
            v->addWidget(controls_->Create(*c, eq));
            v->addStretch(1);
            row->addWidget(eq);
        }
    row->addStretch(1);
    return page;
}

QWidget* PanelWindow::BuildPresetsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetPresets"));
    auto* row = new QHBoxLayout(page);
    auto* mask = new QGroupBox(QStringLiteral("Preset Items"), page);
    auto* mv = new QVBoxLayout(mask);
    // One checkbox per mask bit, 0 to 7. PresetMaskCaptions() must have at least as many entries
    // as CheckBits. Each click calls CheckBitMaskClick.
    for (int bit = 0; bit < int(CheckBits.size()); ++bit) {
        auto* box = new QCheckBox(PresetMaskCaptions()[bit], mask);
        box->setObjectName(QStringLiteral("CheckBit") + QString::number(bit));
        box->setStatusTip(QStringLiteral("Preset item mask, parameter 1498, bit ") + QString::number(bit));
        CheckBits[size_t(bit)] = box;
        connect(box, &QCheckBox::clicked, this, &PanelWindow::CheckBitMaskClick);
        mv->addWidget(box);
    }
    auto* note = new QLabel(QStringLiteral("Checked items are stored in Presets. Startup values must be stored to Preset #0."), mask);
    note->setWordWrap(true);
    mv->addWidget(note);
    mv->addStretch(1);
    row->addWidget(mask);

    auto* backup = new QGroupBox(QStringLiteral("Backup"), page);
    auto* bg = new QGridLayout(backup);
    BtnSaveVoices = Button("BtnSaveVoices", QStringLiteral("Backup Voices"), QStringLiteral("Save Voices from KJ6.5 to INI file"), backup);
    BtnRestoreVoices = Button("BtnRestoreVoices", QStringLiteral("Restore Voices"), QStringLiteral("Restore/upload Voices from INI file to KJ6.5"), backup);
    BtnSavePresets = Button("BtnSavePresets", QStringLiteral("Backup Presets"), QStringLiteral("Save Presets from KJ6.5 to DAT file"), backup);
    BtnRestorePresets = Button("BtnRestorePresets", QStringLiteral("Restore Presets"), QStringLiteral("Restore/upload Presets from DAT file to KJ6.5"), backup);
    EditLastPreset = new QLineEdit(QStringLiteral("99"), backup);
    EditLastPreset->setObjectName(QStringLiteral("EditLastPreset"));
    // The validator accepts zero to three digits, including an empty field. The 1..99 range in the
    // status tip is not checked here.
    EditLastPreset->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), EditLastPreset));
    EditLastPreset->setStatusTip(QStringLiteral("Enter count of Presets to be saved (1..99). Lower value yields faster transfer."));
    EditLastPreset->setMaximumWidth(EditLastPreset->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    // The backup transfers come with the preset backup files; until then the buttons stay off.
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSaveVoices, BtnRestoreVoices, BtnSavePresets, BtnRestorePresets, EditLastPreset})
        w->setEnabled(false);
    bg->addWidget(BtnSaveVoices, 0, 0);
    bg->addWidget(BtnRestoreVoices, 0, 1);
    bg->addWidget(BtnSavePresets, 1, 0);
    bg->addWidget(BtnRestorePresets, 1, 1);
    bg->addWidget(new QLabel(QStringLiteral("Preset Backup Range"), backup), 2, 0, 1, 2);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("Presets 0 to "), backup));
    range->addWidget(EditLastPreset);
    range->addStretch(1);
    bg->addLayout(range, 3, 0, 1, 2);
    bg->setRowStretch(4, 1);
    row->addWidget(backup);
    row->addStretch(1);
    return page;
}

// Menu rows: caption and the window it shows; a window this program lacks leaves its row
// disabled. Help rows: caption and what it runs.
void PanelWindow::BuildMenus()
{
    struct t_window_item {
        const char* caption;
        QWidget* (*window)(const t_panel_peers&);
    };
    // Lambdas that capture nothing convert to plain function pointers. The Preset Mover entry
    // needs an explicit QWidget* return type because p.mover is a PresetMoverWindow*.
    static const t_window_item kWindowItems[] = {
        {"Log Window", [](const t_panel_peers& p) { return p.log; }},
        {"Update/Finalize...", [](const t_panel_peers& p) { return p.update; }},
        {"Preset Mover", [](const t_panel_peers& p) -> QWidget* { return p.mover; }},
    };
    QMenu* windows = menuBar()->addMenu(QStringLiteral("&Window"));
    for (const t_window_item& item : kWindowItems) {
        QAction* action = windows->addAction(QString::fromLatin1(item.caption));
        // The enabled state is worked out again each time the menu opens, so windows handed over
        // later through SetPeers are picked up. Using the action as context ends the connection
        // when the action is destroyed.
        connect(windows, &QMenu::aboutToShow, action,
                [this, action, window = item.window] { action->setEnabled(window(peers_) != nullptr); });
        // peers_ is read when the action is triggered, not when the menu is built.
        connect(action, &QAction::triggered, this, [this, window = item.window] { ShowPeer(window(peers_)); });
    }

    struct t_help_item {
        const char* caption;
        // This is a pointer to a std::function member of t_panel_host, so each row picks which
        // host callback it runs.
        std::function<void()> t_panel_host::*run;
    };
    static const t_help_item kHelpItems[] = {
        {"User Interface Help", &t_panel_host::showHelp},
        {"About...", &t_panel_host::showAbout},
    };
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    for (const t_help_item& item : kHelpItems) {
        connect(help->addAction(QString::fromLatin1(item.caption)), &QAction::triggered, this, [this, run = item.run] {
            // An empty callback is skipped, so a host that leaves showHelp or showAbout unset
            // makes its row do nothing.
            if (host_.*run)
                (host_.*run)();
        });
    }
}

// A null window is ignored. Otherwise the window is shown, raised and activated, so a window
// already open still comes to the front.
void PanelWindow::ShowPeer(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kj65
