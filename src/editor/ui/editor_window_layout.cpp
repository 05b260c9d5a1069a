// TForm1's widgets: the grid with its editors, the connection bar, the row information below
// the grid and the jump panel.
#include "editor/ui/editor_window.h"

#include "editor/jump_buttons.h"
#include "editor/ui/editor_table_model.h"
#include "editor/ui/value_editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTableView>
#include <QVBoxLayout>

namespace kj65 {

namespace {

// Every grid row has this fixed height, because the vertical header uses Fixed resize mode.
constexpr int kRowHeight = 24;
constexpr int kJumpPanelWidth = 330;

// "Jump to Parameters in Table", written upwards along the panel's edge.
class VerticalTitle : public QWidget {
public:
    // The widget is one line height plus 6 px wide. Its minimum height is the text width plus 12
    // px, so the text still fits after it is turned upright.
    VerticalTitle(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
    {
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setFixedWidth(fontMetrics().height() + 6);
        setMinimumHeight(fontMetrics().horizontalAdvance(text_) + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(64, 72, 96));
        p.setPen(Qt::white);
        // Translating to the bottom edge and rotating by -90 degrees makes the painter's x axis
        // run up the widget. That is why the text rectangle is height by width.
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: rgb(32,48,96); padding-top: 4px;"));
    return label;
}

// The validator accepts digits only, including an empty field. Because the field is read-only it
// limits only programmatic or pasted input.
QLineEdit* DigitField(const char* name, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);  // shows the group; nothing reads it back
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
    edit->setMaximumWidth(70);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

}  // namespace

// Builds the parameter grid and its value editors and wires their signals. Editor values go to
// flows_ for the current row. A row change calls StringGrid1SelectCell, and scrolling or column
// resizing calls PlaceEditors so the editors follow their cell.
void TForm1::BuildGrid()
{
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setToolTip(QStringLiteral(
        "Parameter settings - Click on value to edit and to activate group. Press ENTER to send numeric values"));
    StringGrid1->setStatusTip(StringGrid1->toolTip());
    // The grid model works directly on model_, transfers_, flows_ and the link's mirror, so it
    // reflects their contents rather than holding its own copy.
    GridModel = new EditorTableModel(model_, transfers_, flows_, link_.Context().mirror, this);
    StringGrid1->setModel(GridModel);
    delegate_ = new EditorCellDelegate(model_, flows_, this);
    StringGrid1->setItemDelegate(delegate_);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StringGrid1->setWordWrap(false);
    StringGrid1->setAlternatingRowColors(false);
    // Right clicks arrive as customContextMenuRequested, which is connected to
    // StringGrid1MouseDown below.
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* columns = StringGrid1->horizontalHeader();
    columns->setHighlightSections(false);
    // The array is sized by desc_col::Count, so there is one width per column in column order;
    // missing initializers would be zero.
    const int widths[desc_col::Count] = {56, 250, 210, 140, 44, 92, 420, 160};
    for (int c = 0; c < desc_col::Count; ++c)
        columns->resizeSection(c, widths[c]);
    StringGrid1->setStyleSheet(QStringLiteral(
        "QTableView { gridline-color: rgb(212,212,212); selection-background-color: rgb(204,228,247);"
        " selection-color: black; }"));
    // Filters sit on both the view and its viewport, because key events and mouse events arrive at
    // different widgets; eventFilter handles both.
    StringGrid1->installEventFilter(this);
    StringGrid1->viewport()->installEventFilter(this);

    // The editors are children of the viewport, so their positions are in viewport coordinates as
    // PlaceEditors computes them.
    Editors = new ValueEditors(StringGrid1->viewport());
    connect(Editors, &ValueEditors::trackMoved, this, &TForm1::OnTrackMoved);
    connect(Editors, &ValueEditors::tabToggled, this,
            [this](int value) { flows_.SetValueFromEditor(transfers_.CurrentRow(), value); });
    connect(Editors, &ValueEditors::bitsClicked, this,
            [this](int value) { flows_.SetValueFromEditor(transfers_.CurrentRow(), value); });
    // A drop-down choice is written only when IsNewValue reports that it differs, so choosing the
    // current entry again sends nothing.
    connect(Editors, &ValueEditors::dropDownChosen, this, [this](int index) {
        if (flows_.IsNewValue(transfers_.CurrentRow(), index))
            flows_.SetValueFromEditor(transfers_.CurrentRow(), index);
    });
    connect(Editors, &ValueEditors::buttonAssignChosen, this,
            [this](int entry) { OnCodeChosen(model_.ButtonAssignList, entry); });
    connect(Editors, &ValueEditors::analogAssignChosen, this,
            [this](int entry) { OnCodeChosen(model_.AnalogAssignList, entry); });

    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    StringGrid1SelectCell(EditorTableModel::TableRow(current.row()));
            });
    // Typing always goes to the value column.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex& current) {
                // The jump to the value column is queued so that it runs after the selection model
                // has finished its own change. A click on another column of view row 7 ends on row
                // 7's value cell.
                if (current.isValid() && current.column() != desc_col::Value)
                    QMetaObject::invokeMethod(this, [this, row = current.row()] {
                        StringGrid1->setCurrentIndex(GridModel->index(row, desc_col::Value));
                    }, Qt::QueuedConnection);
            });
    connect(delegate_, &EditorCellDelegate::enterPressed, this, &TForm1::StringGrid1Enter);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, &TForm1::StringGrid1MouseDown);
    // One lambda serves all three signals, because scrolling either way or resizing a column moves
    // the cell the editors cover.
    auto replace = [this] { PlaceEditors(); };
    connect(StringGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, replace);
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, replace);
    connect(columns, &QHeaderView::sectionResized, this, replace);
}

QWidget* TForm1::BuildTopBar()
{
    auto* bar = new QFrame(this);
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);

    BtnConnect = new QPushButton(QStringLiteral("Connect"), bar);
    BtnConnect->setObjectName(QStringLiteral("BtnConnect"));
    BtnConnect->setStatusTip(QStringLiteral("Establish connection to KJ6.5 device via MIDI or FTDI cable"));
    BtnDisconnect = new QPushButton(QStringLiteral("Disconnect"), bar);
    BtnDisconnect->setObjectName(QStringLiteral("BtnDisconnect"));
    BtnDisconnect->setStatusTip(QStringLiteral("Close connection to KJ6.5 device"));
    // The Disconnect button starts hidden; Connect is the visible one at start.
    BtnDisconnect->hide();
    BtnUpdateWindow = new QPushButton(QStringLiteral("Update"), bar);
    BtnUpdateWindow->setObjectName(QStringLiteral("BtnUpdateWindow"));
    BtnUpdateWindow->setStatusTip(QStringLiteral("Show Update/Finalize window"));
    for (QPushButton* b : {BtnConnect, BtnDisconnect, BtnUpdateWindow})
        b->setMinimumWidth(96);
    connect(BtnConnect, &QPushButton::clicked, this, &TForm1::BtnConnectClick);
    connect(BtnDisconnect, &QPushButton::clicked, this, &TForm1::BtnCloseClick);
    connect(BtnUpdateWindow, &QPushButton::clicked, this, &TForm1::BtnUpdateWindowClick);

    PanelConnected = new QLabel(QStringLiteral("OK"), bar);
    PanelConnected->setObjectName(QStringLiteral("PanelConnected"));
    PanelConnected->setAlignment(Qt::AlignCenter);
    PanelConnected->setMinimumWidth(56);
    PanelConnected->setStatusTip(QStringLiteral("Connection state: FTDI or MIDI while connected"));
    LED_busy = new QLabel(QStringLiteral("BUSY"), bar);
    LED_busy->setObjectName(QStringLiteral("LED_busy"));
    LED_busy->setAlignment(Qt::AlignCenter);
    LED_busy->setMinimumWidth(56);
    LED_busy->setStatusTip(QStringLiteral("Lights while the KJ6.5 is busy with a transfer"));

    CheckBoxDebugMsg = new QCheckBox(QStringLiteral("Debug Messages"), bar);
    CheckBoxDebugMsg->setObjectName(QStringLiteral("CheckBoxDebugMsg"));
    CheckBoxDebugMsg->setStatusTip(QStringLiteral("Echo requests, replies and frames to the log window"));
    CheckBoxSerialMonitor = new QCheckBox(QStringLiteral("SysEx Serial Monitor"), bar);
    CheckBoxSerialMonitor->setObjectName(QStringLiteral("CheckBoxSerialMonitor"));
    CheckBoxSerialMonitor->setToolTip(QStringLiteral("Send SysEx Debug Info to Serial Port on KJ6  (use TeraTerm)"));
    CheckBoxSerialMonitor->setStatusTip(CheckBoxSerialMonitor->toolTip());
    // Connected to toggled rather than clicked, so programmatic setChecked calls in ReadSettings
    // and BtnCloseClick also run these handlers.
    connect(CheckBoxDebugMsg, &QCheckBox::toggled, this, &TForm1::CheckBoxDebugMsgClick);
    connect(CheckBoxSerialMonitor, &QCheckBox::toggled, this, &TForm1::CheckBoxSerialMonitorClick);

    EditFilter = new QLineEdit(bar);
    EditFilter->setObjectName(QStringLiteral("EditFilter"));
    EditFilter->setPlaceholderText(QStringLiteral("Filter: number or description"));
    EditFilter->setClearButtonEnabled(true);
    EditFilter->setMinimumWidth(240);
    EditFilter->setStatusTip(QStringLiteral("Show only rows whose number or description contains this text"));
    // The filter is applied on every keystroke and when the clear button empties the field.
    connect(EditFilter, &QLineEdit::textChanged, this, &TForm1::ApplyFilter);

    row->addWidget(BtnConnect);
    row->addWidget(BtnDisconnect);
    row->addWidget(BtnUpdateWindow);
    row->addSpacing(8);
    row->addWidget(PanelConnected);
    row->addWidget(LED_busy);
    row->addSpacing(12);
    row->addWidget(CheckBoxDebugMsg);
    row->addWidget(CheckBoxSerialMonitor);
    // The stretch pushes the filter field to the right end of the bar.
    row->addStretch(1);
    row->addWidget(EditFilter);
    return bar;
}

QWidget* TForm1::BuildInfoPanel()
{
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setMinimumHeight(96);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    LabelParamNumber = new QLabel(panel);
    LabelParamNumber->setObjectName(QStringLiteral("LabelParamNumber"));
    QFont bold = LabelParamNumber->font();
    bold.setBold(true);
    // The parameter number and name use a bold font 1.15 times the default size.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    LabelParamNumber->setFont(bold);
    LabelParamNumber->setMinimumWidth(110);
    LabelParamName = new QLabel(panel);
    LabelParamName->setObjectName(QStringLiteral("LabelParamName"));
    LabelParamName->setFont(bold);
    LabelBitMaskHelp = new QLabel(panel);
    LabelBitMaskHelp->setObjectName(QStringLiteral("LabelBitMaskHelp"));
    LabelBitMaskHelp->hide();
    LabelHelpText = new QLabel(panel);
    LabelHelpText->setObjectName(QStringLiteral("LabelHelpText"));
    LabelHelpText->setWordWrap(true);
    LabelHelpText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelHelpText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(LabelParamNumber, 0, 0);
    grid->addWidget(LabelParamName, 0, 1);
    grid->addWidget(LabelBitMaskHelp, 0, 2, Qt::AlignRight);
    // The help text spans all three columns of the second row, and that row takes the extra
    // height.
    grid->addWidget(LabelHelpText, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    return panel;
}

QWidget* TForm1::BuildJumpPanel()
{
    PanelJumpButtons = new QFrame(this);
    PanelJumpButtons->setObjectName(QStringLiteral("PanelJumpButtons"));
    // PanelJumpButtons is declared as a QWidget but is created as a QFrame just above, so the cast
    // reaches the frame setting.
    static_cast<QFrame*>(PanelJumpButtons)->setFrameShape(QFrame::StyledPanel);
    PanelJumpButtons->setFixedWidth(kJumpPanelWidth);
    auto* outer = new QHBoxLayout(PanelJumpButtons);
    outer->setContentsMargins(0, 0, 4, 4);
    outer->addWidget(new VerticalTitle(QStringLiteral("Jump to Parameters in Table"), PanelJumpButtons));
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);

    LabelVibratoActive = new QLabel(QStringLiteral("Active: ?"), PanelJumpButtons);
    LabelVibratoActive->setObjectName(QStringLiteral("LabelVibratoActive"));
    LabelPHRactive = new QLabel(QStringLiteral("Active: ?"), PanelJumpButtons);
    LabelPHRactive->setObjectName(QStringLiteral("LabelPHRactive"));

    QGridLayout* grid = nullptr;
    int cell = 0;
    // A heading starts a new section with its own two-column grid and resets cell. Button n goes
    // to row n / 2, column n % 2; the fourth button, cell 3, lands at row 1, column 1.
    for (const t_jump_button& j : kJumpButtons) {
        if (j.heading) {
            // The ScanVib and PHR "Active:" labels are placed after the section that comes before
            // this heading; the grid check skips them when this heading comes first.
            if (grid && QLatin1String(j.heading) == QLatin1String("Preset/StartupDefault Params")) {
                // What the ScanVib and PHR sections have active, beside their buttons.
                auto* active = new QGridLayout;
                active->addWidget(new QLabel(QStringLiteral("ScanVib"), PanelJumpButtons), 0, 0);
                active->addWidget(LabelVibratoActive, 0, 1);
                active->addWidget(new QLabel(QStringLiteral("PHR"), PanelJumpButtons), 0, 2);
                active->addWidget(LabelPHRactive, 0, 3);
                column->addLayout(active);
            }
            column->addWidget(Heading(QLatin1String(j.heading), PanelJumpButtons));
            grid = new QGridLayout;
            grid->setHorizontalSpacing(4);
            grid->setVerticalSpacing(3);
            column->addLayout(grid);
            cell = 0;
        }
        const QString caption = QLatin1String(j.caption);
        auto* button = new QPushButton(caption, PanelJumpButtons);
        // Spaces and slashes are removed from the caption to form the object name, so a caption
        // "Scan Vib" gives "BtnGoto_ScanVib".
        button->setObjectName(QStringLiteral("BtnGoto_") + QString(caption).remove(QLatin1Char(' ')).remove(QLatin1Char('/')));
        button->setToolTip(QStringLiteral("Will jump in table to this section"));
        button->setStatusTip(button->toolTip());
        button->setProperty("tag", j.tag);
        // The caption and tag are captured by value; BtnGotoTagClick looks up the section by that
        // caption and handles the tag.
        connect(button, &QPushButton::clicked, this, [this, caption, tag = j.tag] { BtnGotoTagClick(caption, tag); });
        JumpButtons.append(button);
        grid->addWidget(button, cell / 2, cell % 2);
        ++cell;
    }

    column->addWidget(Heading(QStringLiteral("Group Range"), PanelJumpButtons));
    auto* range = new QHBoxLayout;
    // The range fields start at 0 and 99 and show the group but are never read back.
    EditRangeStart = DigitField("EditRangeStart", QStringLiteral("0"), PanelJumpButtons);
    EditRangeEnd = DigitField("EditRangeEnd", QStringLiteral("99"), PanelJumpButtons);
    range->addWidget(EditRangeStart);
    range->addWidget(new QLabel(QStringLiteral("to"), PanelJumpButtons));
    range->addWidget(EditRangeEnd);
    range->addStretch(1);
    column->addLayout(range);

    auto* store = new QFrame(PanelJumpButtons);
    store->setFrameShape(QFrame::StyledPanel);
    store->setStyleSheet(QStringLiteral("QFrame { background: rgb(244,244,236); }"));
    auto* storeColumn = new QVBoxLayout(store);
    LabelGroupRange = new QLabel(QStringLiteral("Group: (none selected)"), store);
    LabelGroupRange->setObjectName(QStringLiteral("LabelGroupRange"));
    BtnSaveValues = new QPushButton(QStringLiteral("Store Group Values"), store);
    BtnSaveValues->setObjectName(QStringLiteral("BtnSaveValues"));
    BtnSaveValues->setToolTip(
        QStringLiteral("Store highlighted param group to EEPROM as Init/Finalize Voice resp. Startup Defaults"));
    BtnSaveValues->setStatusTip(BtnSaveValues->toolTip());
    // The store button starts disabled and is enabled separately once a group is active.
    BtnSaveValues->setEnabled(false);
    connect(BtnSaveValues, &QPushButton::clicked, this, [this] { transfers_.StoreGroupValues(); });
    storeColumn->addWidget(LabelGroupRange);
    storeColumn->addWidget(BtnSaveValues);
    // The caption under the button is centred in the store frame.
    storeColumn->addWidget(new QLabel(QStringLiteral("to KJ6.5 Device"), store), 0, Qt::AlignHCenter);
    column->addWidget(store);
    column->addStretch(1);
    return PanelJumpButtons;
}

}  // namespace kj65
