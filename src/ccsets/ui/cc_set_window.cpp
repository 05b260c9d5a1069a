/*
 * Builds the editor window around one CcSetEditor: a grid showing its table through CcTableModel,
 * drop-down lists and two buttons laid over the current row's cells, the menus, and two timers.
 * User actions call editor slots directly, and the editor's signals come back to rebuild the Go to
 * menu, show the warning and the Find button, and re-place the overlays. Timer1 polls the last
 * MIDI message while the window is active. Timer2 keeps the current row on screen, refreshes the
 * busy lamp and the action states, and drives the editor's check countdown. Geometry is restored
 * on construction and saved on close and on destruction.
 */
#include "ccsets/ui/cc_set_window.h"

#include "ccsets/ui/cc_set_boxes.h"
#include "ccsets/ui/cc_table_model.h"
#include "common/window_settings.h"
#include "link/link.h"
#include "update/update_services.h"

#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kj65 {

namespace {

const t_GeometryKeys kGeometryKeys{QStringLiteral("CustomCCFormTop"), QStringLiteral("CustomCCFormLeft"),
                                   QStringLiteral("CustomCCFormHeight"), QString()};
constexpr int kMonitorMs = 200;
constexpr int kHousekeepingMs = 250;
constexpr int kListLines = 32;
constexpr int kSmallButton = 40;  // "Clear" and "Learn" over the right end of column 1
constexpr int kRowHeight = 24;

// Column widths and where each drop-down list starts inside its column.
constexpr int kColumnWidths[cc_col::Count] = {52, 300, 130, 130, 50, 50, 200};
constexpr int kChannelListInset = 20;
constexpr int kControlListInset = 30;
constexpr int kModeListInset = 20;

const QString kGridHint = QStringLiteral(
    "Parameter CC settings - Click on value to edit or navigate with scroll wheel and TAB key; press ENTER to accept "
    "new value");
const QString kLearnHint = QStringLiteral("Insert last Channel/CC received by MIDI in this table row");

void SetHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

QStringList ControllerEntries()
{
    QStringList entries;
    // Index equals controller number, which SelectListEntry relies on. For example, 10 gives "10
    // (0x0A)".
    for (int i = 0; i < 128; ++i)
        entries << QStringLiteral("%1 (0x%2)").arg(i).arg(QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper());
    return entries;
}

}  // namespace

CcSetWindow::CcSetWindow(Link& link, UpdateServices& services, QSettings& settings, const QString& functionFolder,
               const QString& userFolder, std::function<void()> showHelp, QWidget* parent)
    : QMainWindow(parent),
      link_(link),
      services_(services),
      settings_(settings),
      showHelp_(std::move(showHelp)),
      editor_(link, services),
      boxes_(std::make_unique<CcSetBoxes>(this))
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("KJ6.5 Custom CC Set Editor"));
    resize(1000, 640);
    editor_.SetPrompter(boxes_.get());
    editor_.SetUserFolder(userFolder);

    // Widgets and menus must exist before the connections below refer to EditCCname, LabelWarning
    // and BtnFindCC.
    BuildControls();
    BuildMenus();
    setGeometry(RestoredGeometry(settings_, kGeometryKeys, geometry()));

    connect(&editor_, &CcSetEditor::tableReplaced, this, [this] {
        RebuildGotoMenu();
        EditCCname->setText(editor_.Table().setName);
    });
    connect(&editor_, &CcSetEditor::cellsChanged, this, [this] {
        if (EditCCname->text() != editor_.Table().setName)
            EditCCname->setText(editor_.Table().setName);
        PlaceCcEditors();
    });
    connect(&editor_, &CcSetEditor::currentRowChanged, this, &CcSetWindow::ShowCurrentRow);
    connect(&editor_, &CcSetEditor::warningChanged, LabelWarning, &QLabel::setVisible);
    connect(&editor_, &CcSetEditor::learnedChanged, BtnFindCC, &QPushButton::setEnabled);
    connect(&services_, &UpdateServices::busyChanged, this, &CcSetWindow::ShowBusy);

    // Runs after the connections so any signal it emits already reaches the window. The two calls
    // after it bring the overlays and the busy lamp in line with the starting state.
    editor_.LoadFunctionRows(functionFolder);
    ShowCurrentRow(editor_.CurrentRow());
    ShowBusy(services_.IsBusy());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kMonitorMs);
    connect(Timer1, &QTimer::timeout, this, &CcSetWindow::Timer1Timer);
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // This 250 ms interval is the tick that the editor's check countdown counts in.
    Timer2->setInterval(kHousekeepingMs);
    connect(Timer2, &QTimer::timeout, this, &CcSetWindow::Timer2Timer);
    Timer2->start();
}

CcSetWindow::~CcSetWindow()
{
    // Also saved here so the geometry is kept when the window is destroyed without a close event.
    SaveWindowSettings();
    // The grid and its lists show the editor, which goes before the base class destroys them.
    delete body_;
    delete model_;
}

// A null prompter restores the window's message boxes, not the editor's do-nothing default.
void CcSetWindow::SetPrompter(CcSetPrompter* prompter) { editor_.SetPrompter(prompter ? prompter : boxes_.get()); }

QComboBox* CcSetWindow::MakeEditorList(const char* name, const QStringList& items, const QString& hint)
{
    // As a child of the grid's viewport, the list scrolls and clips with the cells and uses the
    // same coordinates as visualRect in PlaceCcEditors. The event filter gives it the focus when
    // the pointer enters.
    auto* list = new QComboBox(StringGridCCassign->viewport());
    list->setObjectName(QLatin1String(name));
    list->addItems(items);
    list->setMaxVisibleItems(kListLines);
    list->setFixedHeight(kRowHeight);
    list->installEventFilter(this);
    SetHint(list, hint);
    return list;
}

void CcSetWindow::BuildControls()
{
    body_ = new QWidget(this);
    setCentralWidget(body_);
    auto* column = new QVBoxLayout(body_);

    auto* top = new QHBoxLayout;
    LabelMIDIreceived = new QLabel(QStringLiteral("MIDI received: (none)"), body_);
    LabelMIDIreceived->setObjectName(QStringLiteral("LabelMIDIreceived"));
    LabelMIDIreceived->setMinimumWidth(300);
    SetHint(LabelMIDIreceived, QStringLiteral("Last MIDI CC command received"));
    BtnFindCC = new QPushButton(QStringLiteral("Find in Table"), body_);
    BtnFindCC->setObjectName(QStringLiteral("BtnFindCC"));
    BtnFindCC->setEnabled(false);
    SetHint(BtnFindCC, kLearnHint);
    auto* nameCaption = new QLabel(QStringLiteral("CC Set Name:"), body_);
    EditCCname = new QLineEdit(QString::fromLatin1(kCcUnnamed), body_);
    EditCCname->setObjectName(QStringLiteral("EditCCname"));
    EditCCname->setMaxLength(CcSetImage::kNameMax);  // what the set image keeps
    EditCCname->setFixedWidth(160);
    BtnTryOut = new QPushButton(QStringLiteral("Try Out"), body_);
    BtnTryOut->setObjectName(QStringLiteral("BtnTryOut"));
    SetHint(BtnTryOut, QStringLiteral("Send full CC table as Custom CCs to KJ6.5 (temporary)"));
    LED_busy = new QLabel(QStringLiteral("BUSY"), body_);
    LED_busy->setObjectName(QStringLiteral("LED_busy"));
    LED_busy->setAlignment(Qt::AlignCenter);
    LED_busy->setFixedSize(54, 22);
    top->addWidget(LabelMIDIreceived);
    top->addWidget(BtnFindCC);
    top->addStretch(1);
    top->addWidget(nameCaption);
    top->addWidget(EditCCname);
    top->addSpacing(12);
    top->addWidget(BtnTryOut);
    top->addWidget(LED_busy);
    column->addLayout(top);

    LabelWarning = new QLabel(QStringLiteral("WARNING: CC 64 or 66 used in set, Sostenuto/Sustain Pedal disabled!"), body_);
    LabelWarning->setObjectName(QStringLiteral("LabelWarning"));
    LabelWarning->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    SetHint(LabelWarning, QStringLiteral("If CCs 64 or 66 are used, Sustain pedal wll not work (will be disabled by "
                                         "firmware to prevent stuck notes)"));
    QSizePolicy keepPlace = LabelWarning->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);  // the grid does not jump when the warning comes and goes
    LabelWarning->setSizePolicy(keepPlace);
    LabelWarning->hide();
    column->addWidget(LabelWarning);

    StringGridCCassign = new QTableView(body_);
    StringGridCCassign->setObjectName(QStringLiteral("StringGridCCassign"));
    SetHint(StringGridCCassign, kGridHint);
    // Model row r shows table row r + 1, because the title row is not a grid row; every index call
    // in this file subtracts 1 for that reason.
    model_ = new CcTableModel(editor_, this);
    StringGridCCassign->setModel(model_);
    StringGridCCassign->setSelectionMode(QAbstractItemView::SingleSelection);
    // A single click only moves the current cell, and with it the overlays. Typing, a double click
    // or the edit key opens the cell editor.
    StringGridCCassign->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                        QAbstractItemView::EditKeyPressed);
    StringGridCCassign->verticalHeader()->hide();
    StringGridCCassign->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGridCCassign->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int col = 0; col < cc_col::Count; ++col)
        StringGridCCassign->setColumnWidth(col, kColumnWidths[col]);
    StringGridCCassign->horizontalHeader()->setStretchLastSection(true);
    StringGridCCassign->installEventFilter(this);
    column->addWidget(StringGridCCassign, 1);

    ComboBoxChannel = MakeEditorList("ComboBoxChannel", CcChannelList(), QStringLiteral("Select MIDI Channel to be assigned to function"));
    ComboBoxControl = MakeEditorList("ComboBoxControl", ControllerEntries(),
                                     QStringLiteral("Select MIDI Controller number to be assigned to function"));
    ComboBoxMode = MakeEditorList("ComboBoxMode", CcModeList(), QStringLiteral("Select processing applied to incoming MIDI data for this CC"));
    // Clear and Learn take no focus, so clicking them leaves the keyboard on the grid.
    BtnClear = new QPushButton(QStringLiteral("Clear"), StringGridCCassign->viewport());
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    SetHint(BtnClear, QStringLiteral("Clear this table row"));
    BtnLearn = new QPushButton(QStringLiteral("Learn"), StringGridCCassign->viewport());
    BtnLearn->setObjectName(QStringLiteral("BtnLearn"));
    SetHint(BtnLearn, kLearnHint);
    for (QPushButton* b : {BtnClear, BtnLearn}) {
        b->setFixedSize(kSmallButton, kRowHeight);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
    }

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->showMessage(QStringLiteral("Move button over item for description"));

    // Editing.
    connect(ComboBoxChannel, &QComboBox::activated, &editor_, &CcSetEditor::ChooseChannel);
    connect(ComboBoxControl, &QComboBox::activated, &editor_, &CcSetEditor::ChooseController);
    connect(ComboBoxMode, &QComboBox::activated, &editor_, &CcSetEditor::ChooseMode);
    connect(BtnClear, &QPushButton::clicked, &editor_, &CcSetEditor::ClearRow);
    connect(BtnLearn, &QPushButton::clicked, &editor_, &CcSetEditor::Learn);
    // FindLearned already makes the found row current, so only the scroll position is set here.
    connect(BtnFindCC, &QPushButton::clicked, this, [this] {
        // The row found, with the row above it at the top of the grid.
        if (const std::optional<int> row = editor_.FindLearned())
            StringGridCCassign->scrollTo(model_->index(qMax(0, *row - 2), 0), QAbstractItemView::PositionAtTop);
    });
    connect(BtnTryOut, &QPushButton::clicked, &editor_, &CcSetEditor::TryOut);
    // textEdited fires only for typing, not for setText, so writing the name back on tableReplaced
    // or cellsChanged does not loop into the editor.
    connect(EditCCname, &QLineEdit::textEdited, &editor_, &CcSetEditor::SetSetName);
    // The model row is turned into a table row (+1 for the title row) before it becomes the
    // editor's current row.
    connect(StringGridCCassign->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    StringGridCCassignSelectCell(current.row() + 1);
            });
    // A new table replaces the selection model's rows.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { ShowCurrentRow(editor_.CurrentRow()); });
    // ENTER in a cell editor: the value is in the table once the editor closes with it.
    connect(StringGridCCassign->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // TAB, Escape and a lost focus close the editor with other hints, so those edits
                // skip the ENTER rules and the row is not sent.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    editor_.EnterPressed();
            });
    // Scrolling or resizing a column moves the current row's cells, so the overlays are placed
    // again.
    auto place = [this] { PlaceCcEditors(); };
    connect(StringGridCCassign->verticalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(StringGridCCassign->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(StringGridCCassign->horizontalHeader(), &QHeaderView::sectionResized, this, place);
}

void CcSetWindow::BuildMenus()
{
    // One File entry: separatorBefore draws a line above it, and an empty shortcut leaves the
    // entry without one.
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        const char* hint;
        std::function<void()> action;
        bool separatorBefore;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    const Item fileItems[] = {
        {"LoadCSVTable1", "Open CSV Table", QKeySequence(Qt::CTRL | Qt::Key_O), "Open table contents from .CSV (text) file",
         [this] { editor_.OpenCsv(); }, false},
        {"SaveCSVTable1", "Save CSV Table as...", QKeySequence(Qt::CTRL | Qt::Key_S), "Save table contents to .CSV (text) file",
         [this] { editor_.SaveCsv(); }, false},
        {"LoadDATBinary1", "Open DAT Binary", {}, "Open table contents from .DAT (binary) file", [this] { editor_.OpenDat(); }, true},
        {"SaveDATBinary1", "Save DAT Binary as...", {}, "Save table contents to .DAT (binary) file; may be uploaded to KJ6.5",
         [this] { editor_.SaveDat(); }, false},
        {"ClearTable1", "Clear Table", QKeySequence(Qt::CTRL | Qt::Key_N), "Clear table contents (Channel/CC)",
         [this] { editor_.ClearTable(); }, true},
        {"CloseKJ65CCEditor1", "Close MIDI CC Set Editor", QKeySequence(Qt::CTRL | Qt::Key_Q), "Close MIDI CC Set Editor Window",
         [this] { close(); }, true},
    };
    for (const Item& item : fileItems) {
        if (item.separatorBefore)
            file->addSeparator();
        QAction* a = file->addAction(QLatin1String(item.caption), this, item.action);
        a->setObjectName(QLatin1String(item.name));
        a->setShortcut(item.shortcut);
        a->setStatusTip(QLatin1String(item.hint));
    }

    Actions1 = menuBar()->addMenu(QStringLiteral("Actions"));
    Actions1->setObjectName(QStringLiteral("Actions1"));
    Actions1->setStatusTip(QStringLiteral("Send/Receive Data to/from KJ6.5"));
    Actions1->setEnabled(false);
    GetDatafromKJ65CCs1 = Actions1->addMenu(QStringLiteral("Retrieve CC Set from KJ6.5"));
    GetDatafromKJ65CCs1->setStatusTip(QStringLiteral("Retrieve CC set from KJ6.5 and display in table"));
    SendDataCCs1 = Actions1->addMenu(QStringLiteral("Upload this CC Set to KJ6.5 as.."));
    SendDataCCs1->setStatusTip(QStringLiteral("Upload and store current CC set table to KJ6.5, replace existing table"));
    // Every set number 0..10 gets one retrieve and one store entry; the number goes both into the
    // lambda and into the action's data.
    for (int n = 0; n < kCcSetCount; ++n) {
        const t_cc_set_entry& e = CcSetEntry(n);
        QAction* get = GetDatafromKJ65CCs1->addAction(QLatin1String(e.caption), this, [this, n] {
            editor_.RetrieveSet(n);
            // Re-selects the overlay lists from the cells the retrieve left in the table.
            PlaceCcEditors();
        });
        get->setStatusTip(QLatin1String(e.retrieveHint));
        get->setData(n);
        QAction* send = SendDataCCs1->addAction(QLatin1String(e.caption), this, [this, n] { editor_.StoreSet(n); });
        send->setStatusTip(QLatin1String(e.storeHint));
        send->setData(n);
    }
    Actions1->addSeparator();
    // Same slot as the Try Out button; Timer2 enables and disables the two together.
    QAction* tryOut = Actions1->addAction(QStringLiteral("Try Out (upload CC table)"), &editor_, &CcSetEditor::TryOut);
    tryOut->setObjectName(QStringLiteral("TryOut1"));
    tryOut->setStatusTip(QStringLiteral("Upload current CC set table to KJ6.5 to try out (not stored)"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    Goto1 = help->addMenu(QStringLiteral("Go to Entry..."));
    Goto1->setObjectName(QStringLiteral("Goto1"));
    Goto1->setStatusTip(QStringLiteral("Jump to entry in table"));
    help->addSeparator();
    // Without a help callback the entry does nothing.
    QAction* page = help->addAction(QStringLiteral("Help Page"), this, [this] {
        if (showHelp_)
            showHelp_();
    });
    page->setObjectName(QStringLiteral("Help1"));
}

void CcSetWindow::RebuildGotoMenu()
{
    // Cleared first so a new table's entries replace the old ones instead of adding to them.
    Goto1->clear();
    for (const auto& [title, target] : editor_.GotoEntries()) {
        const int row = target;  // clang 14 cannot capture a structured binding
        Goto1->addAction(title, this, [this, row] { Goto1Click(row); });
    }
}

void CcSetWindow::Goto1Click(int row)
{
    // The header row at the top (as far as the grid scrolls), the row below it selected.
    StringGridCCassign->scrollTo(model_->index(row - 1, 0), QAbstractItemView::PositionAtTop);
    // row is the header's table row, so model row row - 1 is the header itself, and the first row
    // under it becomes current. For example, a header at table row 40 puts model row 39 at the top
    // and makes row 41 current.
    editor_.SetCurrentRow(row + 1);
}

void CcSetWindow::StringGridCCassignSelectCell(int row)
{
    editor_.SetCurrentRow(row);
    PlaceCcEditors();
}

void CcSetWindow::ShowCurrentRow(int row)
{
    const QModelIndex current = StringGridCCassign->currentIndex();
    // setCurrentIndex emits currentChanged, which calls SetCurrentRow with the same row again;
    // this check ends that round trip.
    if (!current.isValid() || current.row() != row - 1) {
        // Keeps the column the user was in, and uses the Channel column when there is no current
        // cell.
        const int col = current.isValid() ? current.column() : int(cc_col::Channel);
        StringGridCCassign->setCurrentIndex(model_->index(row - 1, col));
        if (StringGridCCassign->isVisible())  // a hidden grid has no size to scroll by
            StringGridCCassign->scrollTo(model_->index(row - 1, col));
    }
    PlaceCcEditors();
}

// For example, a channel cell "7" is past the five channel entries and shows empty, and "abc"
// reads as -1, which also shows empty.
void CcSetWindow::SelectListEntry(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);  // no entry: empty
}

void CcSetWindow::PlaceCcEditors()
{
    const CcTable& table = editor_.Table();
    const int row = editor_.CurrentRow();
    const QList<QWidget*> editors{ComboBoxChannel, ComboBoxControl, ComboBoxMode, BtnClear, BtnLearn};
    // Header rows and rows past the end get no overlays. For example, the default current row 1
    // before any function rows are loaded hides them all.
    if (table.IsHeaderRow(row) || row >= table.RowCount()) {
        for (QWidget* w : editors)
            w->hide();
        return;
    }
    auto cell = [this, row](int col) { return StringGridCCassign->visualRect(model_->index(row - 1, col)); };
    auto over = [](QWidget* w, const QRect& r, int inset) {
        w->setGeometry(r.left() + inset, r.top(), qMax(0, r.width() - inset), r.height());
        w->show();
    };
    const QRect description = cell(cc_col::Description);
    // Clear and Learn sit side by side at the right end of the description cell. For an unscrolled
    // cell with left 52 and width 300, right() is 351, so Clear goes to x 272 and Learn to x 312.
    BtnClear->move(description.right() + 1 - 2 * kSmallButton, description.top());
    BtnLearn->move(description.right() + 1 - kSmallButton, description.top());
    BtnClear->show();
    BtnLearn->show();
    // Each list covers its cell from the inset on, so the start of the cell's own text stays
    // visible. over clamps the width at 0 for a cell narrower than the inset.
    over(ComboBoxChannel, cell(cc_col::Channel), kChannelListInset);
    over(ComboBoxControl, cell(cc_col::Controller), kControlListInset);
    over(ComboBoxMode, cell(cc_col::Mode), kModeListInset);
    SelectListEntry(ComboBoxChannel, CcCellInt(table.Cell(cc_col::Channel, row), -1));
    SelectListEntry(ComboBoxControl, CcCellInt(table.Cell(cc_col::Controller, row), -1));
    SelectListEntry(ComboBoxMode, CcModeDigit(table.Cell(cc_col::Mode, row)));
}

// Runs on every busyChanged and again on each Timer2 tick.
void CcSetWindow::ShowBusy(bool busy)
{
    const QString lamp = busy ? QStringLiteral("background: rgb(255, 16, 0); color: white;")
                              : QStringLiteral("background: rgb(32, 0, 0); color: rgb(32, 32, 32);");
    if (LED_busy->styleSheet() != lamp)  // setting it again would restyle and repaint the lamp
        LED_busy->setStyleSheet(lamp);
}

void CcSetWindow::Timer1Timer()
{
    // The module is asked only while this window is the active one.
    if (!isActiveWindow())
        return;
    const std::optional<t_midi_seen> seen = editor_.PollMidiMonitor();
    // A failed poll leaves the last label and its colour as they were.
    if (!seen)
        return;
    LabelMIDIreceived->setText(seen->label);
    // Green for a control change, grey for any other message.
    LabelMIDIreceived->setStyleSheet(seen->controlChange ? QStringLiteral("color: rgb(0, 128, 0);")
                                                         : QStringLiteral("color: gray;"));
}

void CcSetWindow::Timer2Timer()
{
    // Keep the current row on screen (a hidden grid has no screen to keep it on).
    const QTableView* grid = StringGridCCassign;
    if (grid->isVisible()) {
        // rowAt gives model rows, and -1 where there is none. The current table row is turned into
        // the same numbering below before comparing.
        const int top = grid->rowAt(0);
        int bottom = grid->rowAt(grid->viewport()->height() - 1);
        if (bottom >= 0 && grid->visualRect(model_->index(bottom, 0)).bottom() >= grid->viewport()->height())
            --bottom;  // only partly visible
        const int current = editor_.CurrentRow() - 1;
        // A current row scrolled out of view is pulled to the nearest visible edge. For example,
        // top model row 10 and current table row 5 (model row 4) makes table row 11 current.
        if (top >= 0 && current < top)
            editor_.SetCurrentRow(top + 1);
        else if (bottom >= 0 && current > bottom)
            editor_.SetCurrentRow(bottom + 1);
    }

    ShowBusy(services_.IsBusy());
    // The Actions menu and the Try Out button follow ActionsEnabled within one tick.
    const bool actions = editor_.ActionsEnabled();
    Actions1->setEnabled(actions);
    BtnTryOut->setEnabled(actions);
    // Last step of the tick; the countdown started by an edit reaches the duplicate and sustain
    // checks here.
    editor_.TickChecks();
}

void CcSetWindow::changeEvent(QEvent* event)
{
    // Every activation sends the message again, not only the first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        editor_.WindowActivated();
    QMainWindow::changeEvent(event);
}

void CcSetWindow::closeEvent(QCloseEvent* event)
{
    // The module is told before the window closes; geometry is saved here as well as in the
    // destructor.
    editor_.WindowClosed();
    SaveWindowSettings();
    QMainWindow::closeEvent(event);
}

void CcSetWindow::SaveWindowSettings()
{
    SaveGeometry(settings_, kGeometryKeys, geometry());
    settings_.sync();
}

bool CcSetWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Over the grid or a list, the keyboard follows the pointer while the window is active.
    if (event->type() == QEvent::Enter && isActiveWindow())
        static_cast<QWidget*>(watched)->setFocus();
    // ENTER on the grid itself; an open cell editor has the focus and reports its ENTER when it
    // closes (an ENTER it lets pass on must not count twice).
    if (watched == StringGridCCassign && event->type() == QEvent::KeyPress && StringGridCCassign->hasFocus()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editor_.EnterPressed();
            // Consumed so the view does not also act on the key.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kj65
