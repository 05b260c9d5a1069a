/*
 * Shows the preset mover window and passes every user action to a PresetMover core. The core
 * reports back through the MoverView methods (busy lamp, progress, ListsChanged) and asks
 * questions through MoverDialogs. Both PresetGrids pass their mouse and key events here. A left
 * press in a name cell arms a drag. Moving past the start distance asks the core to copy the
 * selected run and shows a floating name list. Further moves place an arrow at the drop boundary,
 * and the release acts on whatever widget lies under the mouse. A 350 ms timer keeps the transfer
 * buttons in step with the link, and settings are read in FormCreate and written in FormDestroy.
 */
#include "presets/ui/preset_mover_window.h"

#include "common/window_settings.h"
#include "link/link.h"
#include "presets/ui/preset_grid.h"
#include "update/update_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>

namespace kj65 {

namespace {

const QString kFormHint = QStringLiteral("Ctrl-click on entry to preview preset (send temporarily to KJ6.5)");
// Shown in the status bar at start and whenever a status-tip event arrives with an empty tip.
const QString kStatusIdle = QStringLiteral("Move button over item for description");
const QString kGridHint =
    QStringLiteral("Copy/Move entry by dragging, double click to edit name (entries with * are auto-renamed)");
// Settings keys for the stored window position and height, read in FormCreate and written in
// FormDestroy.
const t_GeometryKeys kGeometryKeys{QStringLiteral("PresetMoverFormTop"), QStringLiteral("PresetMoverFormLeft"),
                                   QStringLiteral("PresetMoverFormHeight"), QString()};
const QString kFileKey = QStringLiteral("PresetMoverFile");
const QString kAutoLoadKey = QStringLiteral("PresetMoverAutoLoad");

constexpr int kWidth = 780;
constexpr int kMinHeight = 460;
constexpr int kDesignedHeight = 560;
constexpr int kListWidth = 280;
constexpr int kLeftList = 28;
// Worked out: kRightList = 28 + 280 + 28 = 336, kButtons = 336 + 280 + 16 = 632, and kButtonWidth
// = 780 - 632 - 12 = 136.
constexpr int kRightList = kLeftList + kListWidth + 28;
constexpr int kButtons = kRightList + kListWidth + 16;
constexpr int kButtonWidth = kWidth - kButtons - 12;
constexpr int kGridsTop = 104;
constexpr int kStatusHeight = 24;
constexpr int kDragOffset = 2;  // the drag list keeps this far up and left of the mouse
// Height of the floating drag list, in names, once more than four entries are selected.
constexpr int kDragShownNames = 6;

// Controls with a caption and a hint, made from one table.
struct ButtonRow {
    // A pointer to member, so BuildControls can store each new button in its own field straight
    // from the table.
    QPushButton* PresetMoverWindow::*member;
    const char* name;
    const char* caption;
    const char* hint;
    bool enabledAtStart;
};
// Buttons created disabled here are the ones Timer1Timer switches on while the link is ready.
// BtnSnapshot exists, but BuildControls hides it.
const ButtonRow kButtons_[] = {
    {&PresetMoverWindow::BtnDownloadPresets, "BtnDownloadPresets", "Get Presets", "Get presets from KJ6.5 memory", false},
    {&PresetMoverWindow::BtnUploadPresets, "BtnUploadPresets", "Apply to KJ6.5", "Send and store presets to KJ6.5 memory", false},
    {&PresetMoverWindow::BtnSnapshotToFile, "BtnSnapshotToFile", "Get Snapshot",
     "Get current settings from KJ6.5 and insert as Preset", false},
    {&PresetMoverWindow::BtnLoadFileData, "BtnLoadFileData", "Load File", "Load presets from .DAT file", true},
    {&PresetMoverWindow::BtnSaveFileData, "BtnSaveFileData", "Save File", "Save presets to  .DAT file", true},
    {&PresetMoverWindow::BtnHelpPage, "BtnHelpPage", "Help", "Show help window", true},
    {&PresetMoverWindow::BtnEdit, "BtnEdit", "Edit", "Edit entry: upload preview and show Tab/Draw window", false},
    {&PresetMoverWindow::BtnTryOut, "BtnTryOut", "TryOut", "Edit entry: upload preview and show Tab/Draw window", false},
    {&PresetMoverWindow::BtnTrashcan, "BtnTrashcan", "Delete", "Drag table entry to trash can to delete it", true},
    {&PresetMoverWindow::BtnSnapshot, "BtnSnapshot", "Get Snapshot", "", true},
};

// Both hints are set because the status tip reaches this window's event() and lands in the status
// bar, while the tooltip shows at the mouse.
void SetHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

}  // namespace

// ---- Dialogs ------------------------------------------------------------------------------------

std::optional<QString> MoverDialogs::ChooseFile(const t_mover_file_choice& choice)
{
    const QString dat = QStringLiteral("DAT (*.dat *.DAT)");
    const QString open = dat + QStringLiteral(";;BIN (*.bin);;INI (*.ini);;EXE (*.exe)");
    const QString save = QStringLiteral("CSV (*.csv);;TEXT (*.txt);;INI (*.ini);;") + dat +
                         QStringLiteral(";;BIN (*.bin);;EXE (*.exe)");
    // Preselects the DAT filter in both dialogs, although the save list begins with CSV.
    QString selected = dat;
    // The question "File exists. Replace?" is the core's.
    const QString path = choice.save ? QFileDialog::getSaveFileName(parent_, choice.title, choice.proposedPath, save,
                                                                    &selected, QFileDialog::DontConfirmOverwrite)
                                     : QFileDialog::getOpenFileName(parent_, choice.title, choice.proposedPath, open,
                                                                    &selected);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool MoverDialogs::Confirm(const QString& question)
{
    // Cancel and closing the box both count as no.
    return QMessageBox::question(parent_, QStringLiteral("KJ6.5 Preset Mover"), question,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void MoverDialogs::ShowError(const QString& text)
{
    QMessageBox::warning(parent_, QStringLiteral("KJ6.5 Preset Mover"), text);
}

// ---- Construction -------------------------------------------------------------------------------

PresetMoverWindow::PresetMoverWindow(Link& link, UpdateServices& services, QSettings& settings, const QString& userFolder,
               const QString& editorFilesFolder, HelpViewer help, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      link_(link),
      services_(services),
      settings_(settings),
      editorFiles_(editorFilesFolder),
      help_(std::move(help)),
      mover_(link, services, userFolder)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("KJ6.5 Preset Mover"));
    setToolTip(kFormHint);
    // The core is wired to this view and to the dialogs before anything else runs. BuildControls
    // creates the grids before FormCreate loads a file, so a ListsChanged callback from the core
    // always finds them.
    mover_.SetView(this);
    mover_.SetPrompter(&dialogs_);
    BuildControls();
    FormCreate();
}

// Settings are written when the window is destroyed.
PresetMoverWindow::~PresetMoverWindow() { FormDestroy(); }

// Any value other than kFileList maps to the module grid.
PresetGrid* PresetMoverWindow::Grid(int list) const { return list == PresetMover::kFileList ? StringGrid2 : StringGrid1; }

void PresetMoverWindow::BuildControls()
{
    for (const ButtonRow& row : kButtons_) {
        auto* b = new QPushButton(QLatin1String(row.caption), this);
        b->setObjectName(QLatin1String(row.name));
        SetHint(b, QLatin1String(row.hint));
        b->setEnabled(row.enabledAtStart);
        this->*row.member = b;
    }
    // The hidden button's tag is the destination its click passes to TakeSnapshotToList.
    BtnSnapshot->setProperty("tag", 1);
    BtnSnapshot->hide();
    // The count field's text is passed as typed, possibly empty; the core parses it.
    connect(BtnDownloadPresets, &QPushButton::clicked, this, [this] { mover_.GetPresetsFromModule(EditLastPreset->text()); });
    connect(BtnUploadPresets, &QPushButton::clicked, this, [this] { mover_.ApplyPresetsToModule(); });
    connect(BtnSnapshotToFile, &QPushButton::clicked, this, [this] { mover_.SnapshotToFileList(); });
    connect(BtnSnapshot, &QPushButton::clicked, this, [this] { TakeSnapshotToList(BtnSnapshot->property("tag").toInt()); });
    connect(BtnLoadFileData, &QPushButton::clicked, this, &PresetMoverWindow::BtnLoadFileDataClick);
    connect(BtnSaveFileData, &QPushButton::clicked, this, &PresetMoverWindow::BtnSaveFileDataClick);
    connect(BtnHelpPage, &QPushButton::clicked, this, &PresetMoverWindow::BtnHelpPageClick);
    // Acts on the core's ActiveList and CurrentEntry, which ClickEntry last set from a grid
    // selection.
    connect(BtnEdit, &QPushButton::clicked, this, [this] { mover_.EditEntry(mover_.ActiveList, mover_.CurrentEntry); });
    connect(BtnTryOut, &QPushButton::clicked, this, [this] { mover_.TryOutEntry(mover_.ActiveList, mover_.CurrentEntry); });
    connect(BtnTrashcan, &QPushButton::clicked, this, &PresetMoverWindow::BtnTrashcanClick);

    for (int l : {PresetMover::kModuleList, PresetMover::kFileList}) {
        auto* grid = new PresetGrid(l, this);
        grid->setObjectName(l == PresetMover::kModuleList ? QStringLiteral("StringGrid1") : QStringLiteral("StringGrid2"));
        SetHint(grid, kGridHint);
        grid->onPress = [this](PresetGrid* g, QMouseEvent* e) { StringGridMouseDown(g, e); };
        grid->onMove = [this](PresetGrid* g, QMouseEvent* e) { return StringGridMouseMove(g, e); };
        grid->onRelease = [this](PresetGrid* g, QMouseEvent* e) { return StringGridMouseUp(g, e); };
        // Runs only after a release that was no drop. It reports the first selected row once the
        // grid has settled its selection.
        grid->onClicked = [this](PresetGrid* g) { mover_.ClickEntry(g->ListIndex(), g->FirstSelectedRow()); };
        grid->onKeyUp = [this](PresetGrid* g, QKeyEvent* e) { StringGridKeyUp(g, e); };
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid] { StringGridDblClick(grid); });
        // cellChanged also fires while ShowList fills the cells; StringGridCellEdited filters
        // those out through Filling.
        connect(grid, &QTableWidget::cellChanged, this,
                [this, grid](int row, int column) { StringGridCellEdited(grid, row, column); });
        (l == PresetMover::kModuleList ? StringGrid1 : StringGrid2) = grid;

        auto* search = new QLineEdit(this);
        search->setObjectName(l == PresetMover::kModuleList ? QStringLiteral("EditSearch1") : QStringLiteral("EditSearch2"));
        search->setPlaceholderText(QStringLiteral("Search name"));
        SetHint(search, QStringLiteral("Search entry by name"));
        auto* find = new QToolButton(this);
        find->setObjectName(l == PresetMover::kModuleList ? QStringLiteral("BtnSearch1") : QStringLiteral("BtnSearch2"));
        find->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
        // Falls back to a text caption when the icon theme has no find icon.
        if (find->icon().isNull())
            find->setText(QStringLiteral("Find"));
        SetHint(find, QStringLiteral("Search entry by name"));
        connect(find, &QToolButton::clicked, this, [this, l] { BtnSearchClick(l); });
        // Both the find button and Return in the field search the same list.
        connect(search, &QLineEdit::returnPressed, this, [this, l] { BtnSearchClick(l); });
        (l == PresetMover::kModuleList ? EditSearch1 : EditSearch2) = search;
        (l == PresetMover::kModuleList ? BtnSearch1 : BtnSearch2) = find;
    }

    Label1 = new QLabel(QStringLiteral("Presets in File:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LabelFileName = new QLabel(QStringLiteral("(not loaded)"), this);
    LabelFileName->setObjectName(QStringLiteral("LabelFileName"));
    // The red "(not loaded)" remains until ShowFileName clears the style after a successful load
    // or save.
    LabelFileName->setStyleSheet(QStringLiteral("color: red;"));
    CheckBoxAutoLoad = new QCheckBox(QStringLiteral("Get Presets from KJ6.5 on Start"), this);
    CheckBoxAutoLoad->setObjectName(QStringLiteral("CheckBoxAutoLoad"));
    SetHint(CheckBoxAutoLoad, QStringLiteral("Get Presets from KJ6.5 when Preset Mover is started"));
    Labe17 = new QLabel(QStringLiteral("0 to "), this);
    Labe17->setObjectName(QStringLiteral("Labe17"));
    EditLastPreset = new QLineEdit(QStringLiteral("19"), this);
    EditLastPreset->setObjectName(QStringLiteral("EditLastPreset"));
    // Accepts zero to two digits, so the text may be empty or anything from 0 to 99.
    EditLastPreset->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), EditLastPreset));
    EditLastPreset->setAlignment(Qt::AlignRight);
    SetHint(EditLastPreset,
            QStringLiteral("Enter count of Presets to be transferred (1..99). Lower value yields faster transfer."));
    LED_busy = new QLabel(QStringLiteral("BUSY"), this);
    LED_busy->setObjectName(QStringLiteral("LED_busy"));
    LED_busy->setAlignment(Qt::AlignCenter);
    // Must run after LED_busy exists, since SetBusyLamp reads and writes its style sheet.
    SetBusyLamp(false);
    TransferProgress = new QProgressBar(this);
    TransferProgress->setObjectName(QStringLiteral("TransferProgress"));
    // Range until the core calls SetProgressMaximum for a transfer.
    TransferProgress->setRange(0, preset::kMaxPresets);
    TransferProgress->setValue(0);
    TransferProgress->setTextVisible(false);
    SetHint(TransferProgress, QStringLiteral("Send/Read Progress"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(kStatusIdle);

    ListBoxDrag = new QListWidget(this);
    ListBoxDrag->setObjectName(QStringLiteral("ListBoxDrag"));
    // childAt skips mouse-transparent widgets, so the floating list never hides the drop target
    // below it from DropTargetAt.
    ListBoxDrag->setAttribute(Qt::WA_TransparentForMouseEvents);
    ListBoxDrag->setFocusPolicy(Qt::NoFocus);
    ListBoxDrag->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBoxDrag->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBoxDrag->setStyleSheet(QStringLiteral("QListWidget { background: rgb(255, 255, 225); border: 1px solid rgb(96, 96, 96); }"));
    ListBoxDrag->hide();
    // The arrow marks the boundary a drop would insert at; it is also mouse-transparent.
    BtnArrow = new QLabel(QStringLiteral("\u25B6"), this);
    BtnArrow->setObjectName(QStringLiteral("BtnArrow"));
    BtnArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    BtnArrow->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0); font-weight: bold;"));
    BtnArrow->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Polls the link and busy state every 350 ms to enable the transfer buttons.
    Timer1->setInterval(350);
    connect(Timer1, &QTimer::timeout, this, &PresetMoverWindow::Timer1Timer);
    Timer1->start();

    // The width is fixed; only the height changes, and LayOut stretches the grids to fill it.
    setFixedWidth(kWidth);
    setMinimumHeight(kMinHeight);
}

void PresetMoverWindow::LayOut()
{
    const int h = height();
    // At the designed height of 560: progressTop = 560 - 24 - 22 = 514 and gridHeight = 514 - 8 -
    // 104 = 402. At the minimum of 460 the grids get 302.
    const int progressTop = h - kStatusHeight - 22;
    const int gridHeight = progressTop - 8 - kGridsTop;
    BtnDownloadPresets->setGeometry(kLeftList, 8, 100, 26);
    Labe17->setGeometry(kLeftList + 106, 8, 30, 26);
    EditLastPreset->setGeometry(kLeftList + 136, 9, 34, 24);
    BtnUploadPresets->setGeometry(kLeftList + 176, 8, kListWidth - 176, 26);
    CheckBoxAutoLoad->setGeometry(kLeftList, 40, kListWidth, 26);
    Label1->setGeometry(kRightList, 8, 100, 26);
    LabelFileName->setGeometry(kRightList + 100, 8, kListWidth - 100, 26);
    BtnLoadFileData->setGeometry(kRightList, 40, 86, 26);
    BtnSaveFileData->setGeometry(kRightList + 92, 40, 86, 26);
    BtnSnapshotToFile->setGeometry(kRightList + 184, 40, kListWidth - 184, 26);
    for (int l : {PresetMover::kModuleList, PresetMover::kFileList}) {
        const int x = l == PresetMover::kModuleList ? kLeftList : kRightList;
        (l == PresetMover::kModuleList ? EditSearch1 : EditSearch2)->setGeometry(x, 72, kListWidth - 48, 26);
        (l == PresetMover::kModuleList ? BtnSearch1 : BtnSearch2)->setGeometry(x + kListWidth - 44, 72, 44, 26);
        Grid(l)->setGeometry(x, kGridsTop, kListWidth, gridHeight);
    }
    BtnEdit->setGeometry(kButtons, kGridsTop, kButtonWidth, 30);
    BtnTryOut->setGeometry(kButtons, kGridsTop + 36, kButtonWidth, 30);
    BtnTrashcan->setGeometry(kButtons, kGridsTop + 72, kButtonWidth, 44);
    LED_busy->setGeometry(kButtons, kGridsTop + 128, kButtonWidth, 24);
    // The Help button sits bottom-aligned with the grids, so it moves with the height.
    BtnHelpPage->setGeometry(kButtons, kGridsTop + gridHeight - 30, kButtonWidth, 30);
    // Spans both lists: 336 + 280 - 28 = 588 pixels wide.
    TransferProgress->setGeometry(kLeftList, progressTop, kRightList + kListWidth - kLeftList, 16);
    StatusBar1->setGeometry(0, h - kStatusHeight, width(), kStatusHeight);
}

void PresetMoverWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

// ---- Life cycle ---------------------------------------------------------------------------------

void PresetMoverWindow::FormCreate()
{
    // Falls back to 120,120 at 780 by 560 when nothing is stored.
    setGeometry(RestoredGeometry(settings_, kGeometryKeys, QRect(120, 120, kWidth, kDesignedHeight)));
    const QString file = settings_.value(kFileKey).toString();
    // An empty setting leaves the core's own default FilePath.
    if (!file.isEmpty())
        mover_.FilePath = file;
    CheckBoxAutoLoad->setChecked(settings_.value(kAutoLoadKey, false).toBool());
    // Start state: the module list is active with one entry selected at list row 1, the first row
    // under the title.
    mover_.ActiveList = PresetMover::kModuleList;
    mover_.CurrentEntry = 1;
    mover_.EntryCount = 1;
    // A path that is no regular file is not loaded. The label is updated only on success and
    // otherwise stays "(not loaded)".
    if (QFileInfo(mover_.FilePath).isFile() && mover_.LoadFile(mover_.FilePath))
        ShowFileName();
    ListsChanged();
    LayOut();
}

void PresetMoverWindow::FormActivate()
{
    // Any drag still running when the window is activated again is dropped.
    EndDrag();
    // Checked on every activation, so the automatic download happens at the first activation at
    // which the link is up and nothing has been downloaded yet.
    if (!mover_.Downloaded() && CheckBoxAutoLoad->isChecked() && link_.IsConnected())
        mover_.GetPresetsFromModule(EditLastPreset->text());
}

void PresetMoverWindow::FormDestroy()
{
    SaveGeometry(settings_, kGeometryKeys, geometry());
    settings_.setValue(kFileKey, mover_.FilePath);
    settings_.setValue(kAutoLoadKey, CheckBoxAutoLoad->isChecked());
}

bool PresetMoverWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip: {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // Returning true keeps the event from going further.
        StatusBar1->showMessage(tip.isEmpty() ? kStatusIdle : tip);
        return true;
    }
    case QEvent::WindowActivate:
        // After the activation has been handled: a download may run its event loop.
        QTimer::singleShot(0, this, &PresetMoverWindow::FormActivate);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void PresetMoverWindow::Timer1Timer()
{
    // Transfers need the link and must not start while another long operation runs.
    const bool ready = link_.IsConnected() && !services_.IsBusy();
    // Runs on each timer tick and after each ListsChanged, so a change of link or busy state shows
    // within 350 ms.
    for (QPushButton* b : {BtnDownloadPresets, BtnUploadPresets, BtnEdit, BtnTryOut})
        b->setEnabled(ready);
    // Taking a snapshot into the file list also requires the file list to be active.
    BtnSnapshotToFile->setEnabled(ready && mover_.ActiveList == PresetMover::kFileList);
}

// ---- What the core shows ------------------------------------------------------------------------

void PresetMoverWindow::SetBusyLamp(bool on)
{
    const QString lamp = on ? QStringLiteral("background: rgb(255, 16, 0); color: white; font-weight: bold;")
                            : QStringLiteral("background: rgb(32, 0, 0); color: rgb(32, 32, 32); font-weight: bold;");
    if (LED_busy->styleSheet() != lamp)  // setting it again would restyle and repaint the lamp
        LED_busy->setStyleSheet(lamp);
}

// Kept at least 1, because a 0..0 range makes QProgressBar show a busy indicator rather than a
// bar.
void PresetMoverWindow::SetProgressMaximum(int maximum) { TransferProgress->setMaximum(qMax(1, maximum)); }

void PresetMoverWindow::SetProgress(int position) { TransferProgress->setValue(position); }

void PresetMoverWindow::ListsChanged()
{
    for (int l : {PresetMover::kModuleList, PresetMover::kFileList}) {
        PresetGrid* grid = Grid(l);
        grid->ShowList(mover_.List(l), mover_.ActiveList == l);
        const bool active = mover_.ActiveList == l;
        // The active list shows the core's selection (CurrentEntry and EntryCount rows). The other
        // list shows one row at its own current row. qMax keeps the title row out: a current row
        // of 0 selects row 1.
        const int first = active ? mover_.CurrentEntry : mover_.List(l).CurrentRow();
        grid->SelectListRows(qMax(1, first), active ? mover_.EntryCount : 1);
    }
    // Refreshes the buttons at once rather than waiting for the next tick.
    Timer1Timer();
}

void PresetMoverWindow::ShowFileName()
{
    // Shows only the file name, without the folder, and removes the red style.
    LabelFileName->setText(QFileInfo(mover_.FilePath).fileName());
    LabelFileName->setStyleSheet(QString());
}

// ---- Buttons ------------------------------------------------------------------------------------

void PresetMoverWindow::TakeSnapshotToList(int destination) { mover_.TakeSnapshotToList(destination); }

void PresetMoverWindow::BtnSearchClick(int list)
{
    mover_.FindEntry(list, (list == PresetMover::kModuleList ? EditSearch1 : EditSearch2)->text());
}

void PresetMoverWindow::BtnLoadFileDataClick()
{
    // The core returns true when a file was loaded, and only then does the label change.
    if (mover_.BtnLoadFileDataClick())
        ShowFileName();
}

void PresetMoverWindow::BtnSaveFileDataClick()
{
    if (mover_.BtnSaveFileDataClick())
        ShowFileName();
}

void PresetMoverWindow::BtnHelpPageClick()
{
    // The viewer is optional; without one, Help does nothing.
    if (help_)
        help_(QDir(editorFiles_).filePath(QStringLiteral("help_presetmover.txt")), QStringLiteral("Preset Mover Help"));
}

void PresetMoverWindow::BtnTrashcanClick()
{
    // Any drag is ended before the core asks whether to delete.
    EndDrag();
    mover_.DeleteEntriesAsked();
}

// ---- Lists: mouse, keys, names ------------------------------------------------------------------

void PresetMoverWindow::StringGridMouseDown(PresetGrid* grid, QMouseEvent* event)
{
    // The grid has already handled the press, so FirstSelectedRow reports the new selection to the
    // core.
    EndDrag();
    const int l = grid->ListIndex();
    mover_.ClickEntry(l, grid->FirstSelectedRow());
    // Only ShowList runs here, so both lists repaint their active state while the user's fresh
    // selection stays as it is.
    for (int other : {PresetMover::kModuleList, PresetMover::kFileList})
        Grid(other)->ShowList(mover_.List(other), mover_.ActiveList == other);
    const QModelIndex index = grid->indexAt(event->position().toPoint());
    // Only a left press on a name cell (column 1) may preview or arm a drag; the number column
    // never does.
    if (!index.isValid() || index.column() != 1 || event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() == Qt::ControlModifier) {
        // Grid row i is list row i + 1.
        mover_.PreviewEntry(l, index.row() + 1);  // a preview only: no "8605=1"
        return;
    }
    // The press position is kept in global coordinates, so a move over the other grid measures
    // from the same point.
    armed_ = true;
    pressPos_ = event->globalPosition().toPoint();
}

bool PresetMoverWindow::StringGridMouseMove(PresetGrid* grid, QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // Starts at the platform's drag distance, measured as a Manhattan length: a move 6 right and 4
    // down counts as 10.
    if (dragSource_ < 0 && armed_ && (global - pressPos_).manhattanLength() >= QApplication::startDragDistance())
        StartDrag(grid, global);
    if (dragSource_ < 0)
        return armed_;  // no rubber-band selection while a drag may start
    // Once a drag runs, every move is taken from the grid.
    DragOver(global);
    return true;
}

bool PresetMoverWindow::StringGridMouseUp(PresetGrid*, QMouseEvent* event)
{
    // A release always disarms, drag or not.
    armed_ = false;
    // False lets the grid finish the release itself and call onClicked.
    if (dragSource_ < 0)
        return false;
    DragDrop(event->globalPosition().toPoint());
    return true;
}

void PresetMoverWindow::StringGridKeyUp(PresetGrid* grid, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    // Only Return or Enter steps the entry.
    mover_.StepEntry(grid->ListIndex());
}

void PresetMoverWindow::StringGridDblClick(PresetGrid* grid)
{
    const int row = grid->currentRow();
    // Opens the name cell of the current row for editing; -1 means no current row.
    if (row >= 0)
        grid->editItem(grid->item(row, 1));
}

void PresetMoverWindow::StringGridCellEdited(PresetGrid* grid, int gridRow, int column)
{
    // Without the Filling check, ShowList's own cell writes would reach the core as renames.
    if (grid->Filling() || column != 1)
        return;
    // Converts the grid row to the list row, as elsewhere: list row = grid row + 1.
    mover_.SetEditedName(grid->ListIndex(), gridRow + 1, grid->item(gridRow, 1)->text());
}

void PresetMoverWindow::keyReleaseEvent(QKeyEvent* event)
{
    // Escape, Return and Enter end a drag at window level; the key still goes on to QWidget.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        EndDrag();
    QWidget::keyReleaseEvent(event);
}

// ---- Drag and drop ------------------------------------------------------------------------------

void PresetMoverWindow::StartDrag(PresetGrid* grid, const QPoint& globalPos)
{
    const int l = grid->ListIndex();
    const int first = grid->FirstSelectedRow();
    const int count = grid->SelectedRun();
    // If the core refuses the copy, no drag starts; armed_ stays set, so the next move tries
    // again.
    if (!mover_.CopyToClipboard(l, first, count))
        return;
    dragSource_ = l;
    ListBoxDrag->clear();
    ListBoxDrag->addItems(mover_.DragNames(l, first, count));
    // The number of visible names follows the core's EntryCount, not count. For example, 3 entries
    // give 3 names, and 5 or more give 6.
    const int shown = mover_.EntryCount > 4 ? kDragShownNames : mover_.EntryCount;
    // Falls back to 16 px when the list gives no row size. Six names then make 6 × 16 + 4 = 100
    // pixels.
    const int itemHeight = ListBoxDrag->sizeHintForRow(0) > 0 ? ListBoxDrag->sizeHintForRow(0) : 16;
    ListBoxDrag->resize(kListWidth - 60, shown * itemHeight + 4);
    ListBoxDrag->show();
    ListBoxDrag->raise();
    // Places the list and arrow at once, before the next mouse move.
    DragOver(globalPos);
}

QWidget* PresetMoverWindow::DropTargetAt(const QPoint& globalPos) const
{
    // Walks from the deepest child up through its parents, so a point over a grid's viewport or
    // cell editor resolves to the grid itself.
    for (QWidget* w = childAt(mapFromGlobal(globalPos)); w; w = w->parentWidget()) {
        for (QWidget* target : std::initializer_list<QWidget*>{StringGrid1, StringGrid2, BtnEdit, BtnTryOut,
                                                               BtnTrashcan, EditSearch1, EditSearch2})
            if (w == target)
                return w;
    }
    return nullptr;
}

void PresetMoverWindow::DragOver(const QPoint& globalPos)
{
    const QPoint local = mapFromGlobal(globalPos);
    // The floating list trails 12 pixels right of and below the mouse.
    ListBoxDrag->move(local + QPoint(12, 12));
    auto* grid = qobject_cast<PresetGrid*>(DropTargetAt(globalPos));
    if (!grid) {
        BtnArrow->hide();
        return;
    }
    const QPoint inViewport = grid->viewport()->mapFromGlobal(globalPos);
    // A point above the viewport (over the header) gives -1, and so does one below the last row,
    // via ListRowAt.
    const int row = inViewport.y() < 0 ? -1 : grid->ListRowAt(inViewport);
    if (!mover_.DropValid(dragSource_, grid->ListIndex(), row)) {
        BtnArrow->hide();
        return;
    }
    // DropRow turns the row under the mouse into the insertion boundary, and RowTop gives that
    // boundary's y in the viewport.
    const int top = grid->RowTop(mover_.DropRow(grid->ListIndex(), row));
    const QPoint at = grid->viewport()->mapTo(this, QPoint(0, top));
    BtnArrow->adjustSize();
    // The arrow sits in the gap left of the grid, vertically centred on the boundary.
    BtnArrow->move(grid->x() - BtnArrow->width() - 2, at.y() - BtnArrow->height() / 2);
    BtnArrow->show();
    BtnArrow->raise();
}

void PresetMoverWindow::DragDrop(const QPoint& globalPos)
{
    // The source and names are read before EndDrag resets dragSource_ to -1.
    const int source = dragSource_;
    const QStringList names = mover_.DragNames(source, mover_.CurrentEntry, mover_.EntryCount);
    EndDrag();
    QWidget* target = DropTargetAt(globalPos);
    if (auto* grid = qobject_cast<PresetGrid*>(target)) {
        const QPoint inViewport = grid->viewport()->mapFromGlobal(globalPos);
        // The same row mapping as in DragOver, so the drop lands where the arrow pointed.
        mover_.DropOnList(source, grid->ListIndex(), inViewport.y() < 0 ? -1 : grid->ListRowAt(inViewport));
    } else if (target == BtnEdit) {
        // Unlike the Edit button, a drop passes false as the third argument.
        mover_.EditEntry(source, mover_.CurrentEntry, false);
    } else if (target == BtnTryOut) {
        mover_.TryOutEntry(source, mover_.CurrentEntry);
    } else if (target == BtnTrashcan) {
        mover_.DeleteEntriesAsked();
    } else if (auto* search = qobject_cast<QLineEdit*>(target); search && !names.isEmpty()) {
        search->setText(names.front());
    }
    // Both lists are redrawn after every drop, even one released over nothing.
    ListsChanged();
}

void PresetMoverWindow::EndDrag()
{
    // armed_ is left alone here; the next release clears it.
    dragSource_ = -1;
    ListBoxDrag->hide();
    ListBoxDrag->clear();
    BtnArrow->hide();
}

}  // namespace kj65
