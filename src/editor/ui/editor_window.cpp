/*
 * Builds the editor's main window and drives it: the constructor lays out the grid, menus, panels
 * and timer, loads the editor files into the model and, only if they loaded, installs the transfer
 * hooks, selects the first plain row and starts the 200 ms timer. The window is the view of the
 * transfers and flows, which call back into it for labels, group commands and busy state.
 * Selecting a row sets the transfers' current row and group, colours the labels from the row's
 * destination and places a value editor over the value cell; editor moves and ENTER hand values to
 * the flows. The timer keeps the selection inside the viewport, applies mirror changes, repaints
 * when repaint_ is set and follows the connection state.
 */
#include "editor/ui/editor_window.h"

#include "editor/ui/editor_table_model.h"
#include "editor/ui/qt_editor_prompter.h"
#include "editor/ui/value_editors.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kj65 {

namespace {

// Interval of Timer1; each tick runs Timer1Timer, so selection upkeep, lamps and repaints
// requested through repaint_ lag by at most this.
constexpr int kTimerMs = 200;
// The same parameter the grid model reads; its mirrored value and a row's destination choose the
// label colours and the hint.
constexpr ParamNumber kPresetMask = 1498;
const QColor kBusyOn(255, 16, 0);
const QColor kBusyOff(32, 0, 0);
const QColor kBusyOffText(32, 32, 32);
const QColor kLampOff(0, 48, 0);
const QColor kLampOn(0, 255, 0);

// Style sheet for a lamp-like label; QColor::name gives the #rrggbb form a style sheet takes.
QString Lamp(const QColor& background, const QColor& text)
{
    return QStringLiteral("background: %1; color: %2; font-weight: bold; border: 1px solid #303030;"
                          " padding: 2px 8px;")
        .arg(background.name(), text.name());
}

// Style-sheet form of the grid model's look colours, so the labels and the value cells agree for
// each look.
QString LookStyle(t_dest_look look)
{
    switch (look) {
    case t_dest_look::red:
        return QStringLiteral("color: red;");
    case t_dest_look::fuchsia:
        return QStringLiteral("color: rgb(255,0,255);");
    case t_dest_look::teal:
        return QStringLiteral("color: rgb(0,128,128);");
    case t_dest_look::plain:
        break;
    }
    return QStringLiteral("color: black;");
}

}  // namespace

TForm1::TForm1(Link& link, UpdateServices& services, QSettings& settings, t_editor_window_deps deps, QWidget* parent)
    : QMainWindow(parent),
      link_(link),
      services_(services),
      settings_(settings),
      deps_(std::move(deps)),
      dreamApp_(deps_.dreamApp),
      activation_(link, services, dreamApp_),
      transfers_(link, model_),
      flows_(link, model_, transfers_)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("KJ6.5 Editor Version 5.625"));
    setMinimumSize(1024, 700);
    resize(1280, 860);

    // The Qt prompter must exist before SetPrompter(nullptr), which falls back to it and hands it
    // to the transfers and flows.
    qtPrompter_ = std::make_unique<QtEditorPrompter>(this);
    SetPrompter(nullptr);
    // The window is the view both of them call back into.
    transfers_.SetView(this);
    flows_.SetView(this);
    transfers_.SetUserFolder(deps_.userFolder);
    transfers_.SetEditorFilesFolder(deps_.editorFiles);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // The grid and menus are built first, as the layout below adds StringGrid1.
    BuildGrid();
    BuildMenus();
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(BuildTopBar());
    left->addWidget(StringGrid1, 1);
    left->addWidget(BuildInfoPanel());
    columns->addLayout(left, 1);
    columns->addWidget(BuildJumpPanel());
    central->setLayout(columns);
    setCentralWidget(central);
    statusBar()->showMessage(QString());

    ReadSettings();

    // The four files, then the table in place with row 1 selected.
    const QString missing = MissingEditorFile(deps_.editorFiles);
    QString why;
    // LoadEditorFiles runs only when no file is missing; on its failure why holds the reason,
    // otherwise the missing file's name is logged.
    filesLoaded_ = missing.isEmpty() && LoadEditorFiles(deps_.editorFiles, model_, &why);
    // On failure the window stays with an empty table and no timer; showEvent then informs the
    // user and closes.
    if (!filesLoaded_) {
        Timer1->stop();
        link_.LogLine(QStringLiteral("### ERROR: ") + (missing.isEmpty() ? why : QStringLiteral("Missing ") + missing));
        return;
    }
    // The code-list editors get their items once, from the lists just loaded.
    Editors->SetCodeLists(ButtonAssignItems(model_.ButtonAssignList), AnalogAssignItems(model_.AnalogAssignList));
    Editors->TabPanel->SetOn(false);
    transfers_.InstallHooks();
    TableLoaded();
    SelectRow(transfers_.PlainRow(1));  // never a group whose store recalls a preset
    link_.State().DebugMessages = CheckBoxDebugMsg->isChecked();
    ApplyConnectionState();
    Timer1->start();
}

TForm1::~TForm1()
{
    Timer1->stop();
    WriteSettings();
    // The grid reads the table, which goes before the widgets do.
    hide();
    // Filters are removed before the grid is deleted, and the null pointer makes eventFilter fall
    // back to the default for anything still arriving.
    StringGrid1->removeEventFilter(this);
    StringGrid1->viewport()->removeEventFilter(this);
    delete StringGrid1;
    StringGrid1 = nullptr;
    // The mirror is only referred to by the window, so its hooks are cleared to stop calls into a
    // window that is gone.
    link_.Context().mirror.SetValueReceivedHook({});
    link_.Context().mirror.SetValueSourceHook({});
}

void TForm1::SetPrompter(EditorPrompter* prompter)
{
    // Null selects the window's own Qt prompter; the chosen one goes to the transfers and flows
    // alike.
    prompter_ = prompter ? prompter : qtPrompter_.get();
    transfers_.SetPrompter(prompter_);
    flows_.SetPrompter(prompter_);
}

// ---- EditorView -------------------------------------------------------------------------------

void TForm1::ShowLabel(EditorLabel label, const QString& text)
{
    switch (label) {
    case EditorLabel::LabelGroupRange:
        LabelGroupRange->setText(text);
        break;
    case EditorLabel::EditRangeStart:
        EditRangeStart->setText(text);
        break;
    case EditorLabel::EditRangeEnd:
        EditRangeEnd->setText(text);
        break;
    case EditorLabel::LabelVibratoActive:
        LabelVibratoActive->setText(text);
        break;
    case EditorLabel::LabelPHRactive:
        LabelPHRactive->setText(text);
        break;
    }
}

void TForm1::EnableGroupCommands(bool enabled)
{
    BtnSaveValues->setEnabled(enabled);
    // The store button shows red while enabled and returns to the default look when disabled;
    // StringGrid1SelectCell recolours it while enabled.
    BtnSaveValues->setStyleSheet(enabled ? QStringLiteral("color: red;") : QString());
    Action(QStringLiteral("StoreGroupValues1"))->setEnabled(enabled);
    Action(QStringLiteral("Getgroupvalues1"))->setEnabled(enabled);
}

void TForm1::SelectRow(int row)
{
    // The title row and rows past the end are ignored.
    if (row < 1 || row >= model_.table.RowCount())
        return;
    const QModelIndex index = GridModel->index(EditorTableModel::ModelRow(row), desc_col::Value);
    if (StringGrid1->currentIndex().row() == index.row()) {
        StringGrid1SelectCell(row);  // a selection of the same row runs its steps all the same
        return;
    }
    StringGrid1->setCurrentIndex(index);
}

void TForm1::RefreshParamLabel()
{
    const int row = transfers_.CurrentRow();
    // Shows number=value, such as 1200=64, from the current row's cells, with the value as typed.
    LabelParamNumber->setText(model_.table.Cell(desc_col::Number, row) + QLatin1Char('=') +
                              model_.table.Cell(desc_col::Value, row));
    // The grid repaints on the next timer tick.
    repaint_ = true;
}

void TForm1::TableLoaded()
{
    // The model reset comes first so the jump buttons, the menu and the filter work on the new
    // rows; a current row past the shorter table falls back to 1 before the editors are placed.
    GridModel->Reload();
    RefreshJumpButtons();
    RebuildGotoMenu();
    ApplyFilter();
    if (transfers_.CurrentRow() >= model_.table.RowCount())
        transfers_.SetCurrentRow(1);
    PlaceEditors();
}

void TForm1::SetBusy(bool busy)
{
    // Busy calls nest: each true pushes a BusyScope, each false pops the latest one, and a false
    // with none pushed is ignored.
    if (busy)
        busy_.push_back(std::make_unique<BusyScope>(services_));
    else if (!busy_.empty())
        busy_.pop_back();
}

// ---- Selection and editors --------------------------------------------------------------------

void TForm1::StringGrid1SelectCell(int row)
{
    const DescriptionTable& table = model_.table;
    if (row < 1 || row >= table.RowCount())
        return;
    transfers_.SetCurrentRow(row);
    // The group is computed from the new current row, so the labels and repaint below see the new
    // group.
    transfers_.ComputeGroup();
    LabelHelpText->setText(table.Cell(desc_col::Help, row));
    const t_savedest dest = table.items[row].row_type;
    // The colours and hint depend on the mirrored value of parameter 1498 as well as on the row's
    // destination.
    const quint8 mask = link_.Context().mirror.Get(kPresetMask);
    const QString colour = LookStyle(DestinationLook(dest, mask));
    LabelParamName->setStyleSheet(colour);
    LabelParamNumber->setStyleSheet(colour);
    LabelBitMaskHelp->setStyleSheet(colour);
    // The store button takes the row's colour only while enabled, keeping the default look when
    // disabled.
    if (BtnSaveValues->isEnabled())
        BtnSaveValues->setStyleSheet(colour);
    const QString hint = SaveDestinationHint(dest, mask);
    LabelBitMaskHelp->setText(hint);
    // An empty hint hides the label instead of leaving a blank line.
    LabelBitMaskHelp->setVisible(!hint.isEmpty());
    RefreshParamLabel();
    LabelParamName->setText(table.Cell(desc_col::Description, row));
    // Every cell repaints, since the current row, group and colours can change anywhere in the
    // grid.
    GridModel->RepaintAll();
    PlaceEditors();
}

void TForm1::PlaceEditors()
{
    const DescriptionTable& table = model_.table;
    const int row = transfers_.CurrentRow();
    // No editor for an invalid or header row or one the filter hides.
    if (row < 1 || row >= table.RowCount() || table.items[row].row_type == t_savedest::save_header ||
        StringGrid1->isRowHidden(EditorTableModel::ModelRow(row))) {
        Editors->HideAll();
        return;
    }
    const t_sg_item& item = table.items[row];
    const QRect cell = StringGrid1->visualRect(GridModel->index(EditorTableModel::ModelRow(row), desc_col::Value));
    // None either for rows without an editor type, or when the value cell is outside the viewport.
    if (item.edit_type == t_edit_type::et_none || !cell.isValid() || !StringGrid1->viewport()->rect().intersects(cell)) {
        Editors->HideAll();
        return;
    }
    t_editor_place place;
    place.type = item.edit_type;
    // A value cell that holds no number places the editor at 0.
    place.value = CellNumber(table.Cell(desc_col::Value, row)).value_or(0);
    place.max = item.max;
    if (item.edit_type == t_edit_type::et_dropdown)
        place.dropDownItems = DropDownItems(model_.DropDownList, item.param_nr);
    // Code-list editors receive the list entry of the current code, not the code itself.
    if (item.edit_type == t_edit_type::et_dropdown_btn)
        place.codeEntry = EntryOfCode(model_.ButtonAssignList, place.value);
    if (item.edit_type == t_edit_type::et_dropdown_adc)
        place.codeEntry = EntryOfCode(model_.AnalogAssignList, place.value);
    Editors->Place(place, cell);
}

void TForm1::OnTrackMoved(int position)
{
    // Only a position different from the row's value goes to the flows, so setting the editor to
    // the value it already shows sends nothing.
    if (flows_.IsNewValue(transfers_.CurrentRow(), position))
        flows_.SetValueFromEditor(transfers_.CurrentRow(), position);
}

void TForm1::OnCodeChosen(const ListTable& list, int entry)
{
    // The chosen list entry is turned back into its code before comparing.
    const int code = CodeOfEntry(list, entry);
    if (flows_.IsNewValue(transfers_.CurrentRow(), code))
        flows_.SetValueFromEditor(transfers_.CurrentRow(), code);
}

void TForm1::StringGrid1Enter(int row)
{
    // Sends the text that setData stored for this row.
    flows_.SendTypedValue(row);
    repaint_ = true;
    PlaceEditors();
    // Focus returns to the value cell of what is now the current row.
    StringGrid1->setCurrentIndex(GridModel->index(EditorTableModel::ModelRow(transfers_.CurrentRow()), desc_col::Value));
}

void TForm1::StringGrid1MouseDown(const QPoint& pos)
{
    const QModelIndex index = StringGrid1->indexAt(pos);
    if (!index.isValid())
        return;
    // The menu acts on the row it was opened on: select it first, then name its group.
    SelectRow(EditorTableModel::TableRow(index.row()));
    // Without group rows the click only selects; no menu opens.
    if (!transfers_.Group().HasRows())
        return;
    const ParamNumber first = transfers_.Group().firstNumber;
    const ParamNumber last = transfers_.Group().lastNumber;
    // The captions name the group's first and last parameter numbers.
    Action(QStringLiteral("GetGroupValues2"))->setText(GroupMenuCaption(QStringLiteral("Get Group Values"), first, last));
    Action(QStringLiteral("StoreGroupValues2"))
        ->setText(GroupMenuCaption(QStringLiteral("Store Group Values"), first, last));
    PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(pos) + QPoint(15, -10));
}

// ---- Filter and scrolling ---------------------------------------------------------------------

void TForm1::ApplyFilter()
{
    // FilterRows gives one flag per table row; index 0, the title row, has no model row and is
    // skipped.
    const QList<bool> visible = FilterRows(model_.table, EditFilter->text());
    for (int r = 1; r < visible.size(); ++r)
        StringGrid1->setRowHidden(EditorTableModel::ModelRow(r), !visible[r]);
    PlaceEditors();
}

void TForm1::EnsureShown(int row)
{
    if (StringGrid1->isRowHidden(EditorTableModel::ModelRow(row)))
        EditFilter->clear();  // a jump or find to a row the filter hides shows the whole table
}

void TForm1::ScrollToTop(int row)
{
    EnsureShown(row);
    // After a hiding filter is cleared, the row is scrolled to the top of the viewport.
    StringGrid1->scrollTo(GridModel->index(EditorTableModel::ModelRow(row), 0), QAbstractItemView::PositionAtTop);
}

void TForm1::KeepSelectionVisible()
{
    const QRect view = StringGrid1->viewport()->rect();
    // rowAt(0) is the first model row showing; -1 for an empty or fully hidden grid ends the
    // check.
    const int top = StringGrid1->rowAt(0);
    if (top < 0)
        return;
    const int currentModelRow = EditorTableModel::ModelRow(transfers_.CurrentRow());
    const QRect current = StringGrid1->visualRect(GridModel->index(currentModelRow, desc_col::Value));
    // A current row that is hidden or lies above the view hands the selection to the top row
    // shown.
    if (StringGrid1->isRowHidden(currentModelRow) || current.bottom() < 0) {
        SelectRow(EditorTableModel::TableRow(top));
        return;
    }
    if (current.bottom() > view.bottom()) {
        // The last row shown whole.
        int last = StringGrid1->rowAt(view.bottom());
        if (last < 0)
            return;
        // When the row at the bottom edge is cut off, the nearest visible row above it is taken;
        // with none, the cut row stays.
        if (StringGrid1->visualRect(GridModel->index(last, 0)).bottom() > view.bottom()) {
            for (int m = last - 1; m >= top; --m) {
                if (!StringGrid1->isRowHidden(m)) {
                    last = m;
                    break;
                }
            }
        }
        SelectRow(EditorTableModel::TableRow(last));
    }
}

// ---- Timer ------------------------------------------------------------------------------------

void TForm1::Timer1Timer()
{
    KeepSelectionVisible();
    // A style sheet set again is parsed and the lamp repainted again: only on a change.
    if (const QString lamp = services_.IsBusy() ? Lamp(kBusyOn, Qt::white) : Lamp(kBusyOff, kBusyOffText);
        LED_busy->styleSheet() != lamp)
        LED_busy->setStyleSheet(lamp);
    if (isVisible())
        transfers_.ApplyMirrorChanges();
    if (repaint_) {
        // Cleared before repainting, so a request made during the repaint waits for the next tick.
        repaint_ = false;
        GridModel->RepaintAll();
        PlaceEditors();
    }
    BtnDisconnect->setVisible(link_.IsConnected());
    BtnConnect->setVisible(!link_.IsConnected());
    Action(QStringLiteral("SaveActiveGrouptoINI1"))->setEnabled(transfers_.Group().HasRows());
    // This action's enabled state reflects the last applied connection state, so a mismatch means
    // the link changed since.
    if (Action(QStringLiteral("Closeconnection1"))->isEnabled() != link_.IsConnected())
        ApplyConnectionState();
    RefreshWindowMenu();
}

void TForm1::ApplyConnectionState()
{
    const bool connected = link_.IsConnected();
    // These need a connection; the connect action takes the opposite state.
    for (const char* name : {"SendallParamValues1", "ReInitBoardMenu", "Closeconnection1", "Getallvalues1",
                             "Getgroupvalues1", "StoreGroupValues2", "GetGroupValues2"})
        Action(QString::fromLatin1(name))->setEnabled(connected);
    Action(QStringLiteral("ConnecttoKJ65board1"))->setEnabled(!connected);
    // ReInit runs the update window's command: only with that window.
    if (!deps_.window || !deps_.window(QStringLiteral("TForm3")))
        Action(QStringLiteral("ReInitBoardMenu"))->setEnabled(false);
    if (connected) {
        // The lamp names the link kind: FTDI for the FTDI serial kind, MIDI for any other; when
        // disconnected the last text stays.
        PanelConnected->setText(link_.Kind() == LinkKind::FtdiSerial ? QStringLiteral("FTDI") : QStringLiteral("MIDI"));
        PanelConnected->setStyleSheet(Lamp(kLampOn, Qt::black));
    } else {
        PanelConnected->setStyleSheet(Lamp(kLampOff, QColor(160, 160, 160)));
    }
}

// ---- Events -----------------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Everything below runs on the first show only.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    BindPanel();
    RefreshWindowMenu();
    ApplyConnectionState();
    if (!filesLoaded_) {
        // Nothing to edit without the files: say so and end the program.
        QTimer::singleShot(0, this, [this] {
            prompter_->Inform(kEditorFilesMissing);
            close();
        });
        return;
    }
    // Deferred so the first layout is done and visualRect gives real cell positions.
    QTimer::singleShot(0, this, &TForm1::PlaceEditors);
    if (deps_.connectAtStart)
        QTimer::singleShot(0, this, [this] { ConnectToModule(true); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The link closes first; the window named TForm8, when there is one, closes with this one.
    CloseLink();
    if (QWidget* find = deps_.window ? deps_.window(QStringLiteral("TForm8")) : nullptr)
        find->close();
    QMainWindow::closeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Once the destructor has set StringGrid1 to null, events go straight to the default.
    if (!StringGrid1)
        return QMainWindow::eventFilter(watched, event);
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {  // while typing the cell editor has the keys
            // ENTER outside a cell editor sends the current row's typed value, as ENTER in the
            // editor does.
            StringGrid1Enter(transfers_.CurrentRow());
            return true;
        }
    }
    // A resized viewport moves the value cell; the editors are placed again after the resize is
    // laid out.
    if (watched == StringGrid1->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &TForm1::PlaceEditors);
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kj65
