// The editor window against the in-process virtual module: which editor each row gets, what
// the editors and ENTER send (read back from the module's trace of what it received), the
// pop-up menu, connecting with the firmware check, the timer, navigation and the settings.
#include "apps/link_assembly.h"
#include "editor/ui/editor_table_model.h"
#include "editor/ui/editor_window.h"
#include "editor/ui/find_dialog.h"
#include "editor/ui/value_editors.h"
#include "sim/virtual_module.h"
#include "test_waits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kj65;

namespace {

// A table with a row for every editor, the code lists and the drop-down items.
const QStringList kDescription = {
    "Nr,Description,Value,Destination,Max,Editor,Help,Remark,",
    "#,\"Upper Manual\",,\"Upper DB\",,,\"Drawbars\",,",
    "1000,\"Upper 16'\",,voice_valid_upper,,Track,\"Drawbar 16'\",,",
    "1001,\"Upper 8'\",,voice_valid_upper,127,Track,,,",
    "1002,Percussion,,preset_valid_1,1,Button,,,",
    "1003,\"Vibrato Mode\",,preset_valid_2,,DropDown,,,",
    "#,Switches,,Tabs,,,,,",
    "1400,\"Switch 1\",,eep_valid,,DropDownBtn,,,",
    "1401,\"Pot 1\",,eep_valid,,DropDownADC,,,",
    "1402,\"Not described\",,eep_valid,,None,,,",
    "#,\"System Inits\",,\"System Inits\",,,,,",
    "1498,\"Preset item mask\",,init_valid,255,Bits,,,",
    "1499,\"Init B\",,init_valid,,,,,",
};
// Each code line holds a code, its name and an empty field after the last comma; the -1 entry is
// the one the drop-down shows first.
const QStringList kButtons = {"-1,Off,", "0,\"Button 0\",", "1,\"Button 1\","};
const QStringList kAnalog = {"-1,None,", "0,\"Pot 0\","};
// Drop-down items follow a title row and are keyed by parameter number. Parameter 1003 gets three
// items, so choosing index 2 sends "1003=2".
const QStringList kDropDowns = {"Param,Item,", "1003,Sine,", "1003,Triangle,", "1003,Square,"};

// Lines are joined with CRLF and one more CRLF is added after the last, so an empty list still
// writes a single CRLF. On failure, QVERIFY returns from this helper only, not from the calling
// test.
void WriteLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
}

// A scripted prompter: it records every message and question, returns the preset file for any file
// dialog whatever the choice asks, and answers every question with answer.
class EditorWindowAnswers : public EditorPrompter {
public:
    void Inform(const QString& text) override { informed.append(text); }
    std::optional<QString> ChooseFile(const t_file_choice&) override { return file; }
    bool Confirm(const QString& question) override
    {
        questions.append(question);
        return answer;
    }
    QStringList informed;
    QStringList questions;
    std::optional<QString> file;
    bool answer = false;
};

// removeAll drops every occurrence of these two sets, so comparisons see only the sets the test
// itself caused.
QList<QByteArray> Sets(VirtualModule& module)
{
    QList<QByteArray> sets = module.Trace().Sets();
    sets.removeAll("9903=0");  // the editor's own housekeeping
    sets.removeAll("9900=1");
    return sets;
}

}  // namespace

// Registering the type lets QFETCH carry t_edit_type in a data column.
Q_DECLARE_METATYPE(kj65::t_edit_type)

class TestEditorWindow : public QObject {
    Q_OBJECT

private:
    // The members are torn down in cleanup in an explicit order, not in reverse declaration order.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<LinkAssembly> assembly_;
    std::unique_ptr<UpdateServices> services_;
    std::unique_ptr<EditorWindow> form_;
    std::unique_ptr<FindDialog> find_;
    EditorWindowAnswers prompter_;
    QStringList log_;

    VirtualModule& Module() { return *assembly_->Module(); }
    Link& GetLink() { return assembly_->GetLink(); }

    // The form is built from the link, services and settings owned by this test, and reads its
    // four table files from editor_files/ in the temporary folder.
    void MakeForm()
    {
        t_editor_window_deps deps;
        deps.editorFiles = dir_->filePath(QStringLiteral("editor_files")) + QLatin1Char('/');
        deps.userFolder = dir_->path();
        form_ = std::make_unique<EditorWindow>(GetLink(), *services_, *settings_, deps);
        form_->SetPrompter(&prompter_);
        // The callback reads form_ on each call, so it reaches whichever form is current; find_ is
        // always reset before form_ when a test rebuilds them.
        find_ = std::make_unique<FindDialog>([this](const QString& t) { form_->FindParamNumber(t); });
        t_editor_window_peers peers;
        peers.find = find_.get();
        form_->SetPeers(peers);
    }
    // Connected over the serial cable, every value read.
    void Connect()
    {
        // The window must be exposed before connecting so that visibility checks on its buttons
        // and editors hold.
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        GetLink().Choice().useFtdi = true;
        form_->ConnectToModule(true);
        QVERIFY(GetLink().IsConnected());
        // Clearing the trace drops the reads and housekeeping done while connecting, so Sets
        // afterwards holds only what the test provokes.
        Module().Trace().Clear();
    }
    // This dereferences the optional row without checking it, so n must be a parameter in the
    // loaded table.
    int RowOf(ParamNumber n) const { return *RowOfParam(form_->Model().table, n); }
    QString Cell(ParamNumber n) const { return form_->Model().table.Cell(desc_col::Value, RowOf(n)); }
    ValueEditors& Editors() { return *form_->Editors; }
    // Types into the value cell and presses ENTER, as a user does; a cell that takes no typing
    // (a header row) gets the text put in and ENTER on the grid.
    void PressEnterOn(int row, const QString& typed)
    {
        QTableView* grid = form_->StringGrid1;
        // The grid model has one row fewer than the table (a later test checks this), so table
        // rows go through ModelRow.
        const QModelIndex cell = form_->GridModel->index(EditorTableModel::ModelRow(row), desc_col::Value);
        grid->setCurrentIndex(cell);
        // A header row's value cell is not editable, so its text is set directly and ENTER goes to
        // the grid itself.
        if (!(cell.flags() & Qt::ItemIsEditable)) {
            form_->GridModel->setData(cell, typed, Qt::EditRole);
            QTest::keyClick(grid, Qt::Key_Return);
            return;
        }
        grid->edit(cell);
        // The in-place editor is looked for as the cell's index widget first, then as the
        // viewport's focus widget, and last as any line edit under the viewport.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell) ? grid->indexWidget(cell)
                                                                       : grid->viewport()->focusWidget());
        if (!editor)
            editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Selecting all makes the typed text replace the cell's old value instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Pending events are processed so that whatever the commit and ENTER set off has run
        // before the caller checks the trace.
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        // Each test gets a fresh temporary folder with the four table files and an INI file, so
        // settings and files never carry over between tests.
        dir_ = std::make_unique<QTemporaryDir>();
        QDir(dir_->path()).mkdir(QStringLiteral("editor_files"));
        const QString files = dir_->filePath(QStringLiteral("editor_files")) + QLatin1Char('/');
        WriteLines(files + kDescriptionFile, kDescription);
        WriteLines(files + kButtonAssignFile, kButtons);
        WriteLines(files + kAnalogAssignFile, kAnalog);
        WriteLines(files + kDropDownsFile, kDropDowns);
        settings_ = std::make_unique<QSettings>(dir_->filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat);
        assembly_ = std::make_unique<LinkAssembly>(true, false);
        services_ = std::make_unique<UpdateServices>(assembly_->Context().log);
        log_.clear();
        // Every line the link log appends is collected, so tests can look for warnings and errors
        // by their text.
        connect(&assembly_->Context().log, &LinkLog::linesAppended, this, [this](const QStringList& l) { log_ += l; });
        // This clears the recorded messages and questions, empties the file and sets answer back
        // to false, so every question is declined unless a test says otherwise.
        prompter_ = {};
        MakeForm();
    }
    // The find dialog goes first because its callback uses form_. The form goes before the
    // services, link and settings it was built from; settingsRoundTrip relies on the form writing
    // to settings_ as it is destroyed.
    void cleanup()
    {
        find_.reset();
        form_.reset();
        services_.reset();
        assembly_.reset();
        settings_.reset();
        dir_.reset();
    }

    void eachRowGetsItsEditorAndSelectingSendsNothing_data()
    {
        QTest::addColumn<int>("number");  // -1: the first header row
        QTest::addColumn<t_edit_type>("editor");
        QTest::newRow("header") << -1 << t_edit_type::et_none;
        QTest::newRow("slider") << 1000 << t_edit_type::et_track;
        QTest::newRow("on/off") << 1002 << t_edit_type::et_button;
        QTest::newRow("drop-down") << 1003 << t_edit_type::et_dropdown;
        QTest::newRow("button codes") << 1400 << t_edit_type::et_dropdown_btn;
        QTest::newRow("analog codes") << 1401 << t_edit_type::et_dropdown_adc;
        QTest::newRow("none") << 1402 << t_edit_type::et_none;
        QTest::newRow("bits") << 1498 << t_edit_type::et_bits;
    }
    void eachRowGetsItsEditorAndSelectingSendsNothing()
    {
        QFETCH(int, number);
        QFETCH(t_edit_type, editor);
        Connect();
        // Row 0 is the title row, so row 1 is the "Upper Manual" section header.
        const int row = number < 0 ? 1 : RowOf(number);
        // Typed but not sent: the editor is placed at a value ShownValues does not hold.
        form_->GridModel->setData(form_->GridModel->index(EditorTableModel::ModelRow(row), desc_col::Value),
                                  QStringLiteral("60"), Qt::EditRole);
        form_->SelectRow(row);
        QCOMPARE(form_->CurrentRow(), row);
        QCOMPARE(Editors().Visible(), editor);
        // The bit-mask help label shows for every parameter row in this data and is hidden on the
        // header.
        QCOMPARE(form_->LabelBitMaskHelp->isVisibleTo(form_.get()), number > 0);
        if (number < 0)
            QCOMPARE(form_->LabelGroupRange->text(), QStringLiteral("Group: (none selected)"));
        kj65::test::Tick(form_->Timer1);
        QCOMPARE(Sets(Module()), QList<QByteArray>());
    }

    void sliderRangeIsTheRowsMaximum()
    {
        Connect();
        // Parameter 1000 has an empty Max column, giving 0..255; parameter 1001's Max of 127
        // becomes the slider maximum.
        form_->SelectRow(RowOf(1000));  // column 4 empty: 0..255
        QCOMPARE(Editors().TrackBar1->maximum(), 255);
        form_->SelectRow(RowOf(1001));
        QCOMPARE(Editors().TrackBar1->maximum(), 127);
    }

    void sliderSendsEachPositionOnceAndEnterOnce()
    {
        Connect();
        form_->SelectRow(RowOf(1001));
        QSlider* slider = Editors().TrackBar1;
        // Setting 11 twice changes nothing the second time, so only one "1001=11" is expected. The
        // arrow key from 12 gives the fourth set, 14.
        for (int position : {10, 11, 11, 12})
            slider->setValue(position);
        QTest::keyClick(slider, Qt::Key_Right);  // arrow keys step by 2
        QCOMPARE(Sets(Module()), QList<QByteArray>({"1001=10", "1001=11", "1001=12", "1001=14"}));
        QCOMPARE(Module().Value(1001), 14);
        QCOMPARE(Cell(1001), QStringLiteral("14"));
        // Slider moves mark the row as changed; reading all values back later clears that mark.
        QVERIFY(form_->Flows().IsChanged(RowOf(1001)));

        Module().Trace().Clear();
        // ENTER sends the typed value once and updates the slider, the shown values, the link's
        // mirror and the module together.
        PressEnterOn(RowOf(1001), QStringLiteral("40"));
        QCOMPARE(Sets(Module()), QList<QByteArray>({"1001=40"}));
        QCOMPARE(slider->value(), 40);
        QCOMPARE(form_->Model().shown.Get(1001), quint8(40));
        QCOMPARE(GetLink().Context().mirror.Get(1001), quint8(40));
        QCOMPARE(Module().Value(1001), 40);
        // Read back from the module, the value stays and the row is no longer marked.
        form_->Action(QStringLiteral("Getallvalues1"))->trigger();
        QCOMPARE(Cell(1001), QStringLiteral("40"));
        QVERIFY(!form_->Flows().IsChanged(RowOf(1001)));
    }

    void enterWithoutNumberOrValueSendsNothingAndSaysWhy_data()
    {
        QTest::addColumn<int>("number");  // -1: the first header row
        QTest::addColumn<QString>("typed");
        QTest::newRow("header row") << -1 << "42";
        QTest::newRow("word") << 1001 << "loud";
        QTest::newRow("fraction") << 1001 << "4.5";
        QTest::newRow("above the maximum") << 1001 << "300";
        QTest::newRow("negative") << 1001 << "-1";
    }
    void enterWithoutNumberOrValueSendsNothingAndSaysWhy()
    {
        QFETCH(int, number);
        QFETCH(QString, typed);
        Connect();
        const int row = number < 0 ? 1 : RowOf(number);
        form_->SelectRow(row);
        // The log is cleared after selecting, so the warning that is found can only come from the
        // ENTER press.
        log_.clear();
        PressEnterOn(row, typed);
        QCOMPARE(Sets(Module()), QList<QByteArray>());
        QVERIFY2(!log_.filter(QStringLiteral("### WARNING: Nothing sent")).isEmpty(), qPrintable(log_.join('\n')));
    }

    void editorsSendWhatTheUserChose()
    {
        // 0x80 sets only bit 7. Clicking the bit-0 box near its left edge adds bit 0, so 0x80 |
        // 0x01 = 129 is sent.
        Module().SetValue(1498, 0x80);
        Connect();
        form_->SelectRow(RowOf(1498));
        QVERIFY(Editors().CheckBit[7]->isChecked());
        QTest::mouseClick(Editors().CheckBit[0], Qt::LeftButton, {}, QPoint(6, Editors().CheckBit[0]->height() / 2));
        QCOMPARE(Sets(Module()), QList<QByteArray>({"1498=129"}));

        Module().Trace().Clear();
        form_->SelectRow(RowOf(1002));
        // The on/off button starts at OFF for a value of 0; each click toggles it, sending 255 and
        // then 0.
        QCOMPARE(Editors().TabPanel->text(), QStringLiteral("OFF"));
        QTest::mouseClick(Editors().TabPanel, Qt::LeftButton);
        QTest::mouseClick(Editors().TabPanel, Qt::LeftButton);
        QCOMPARE(Sets(Module()), QList<QByteArray>({"1002=255", "1002=0"}));

        Module().Trace().Clear();
        form_->SelectRow(RowOf(1400));
        // Item 0 of the button list reads "-", and choosing it sends -1, which the module then
        // holds.
        QCOMPARE(Editors().ComboBoxButtonAssign->currentText(), QStringLiteral("0  Button 0"));
        QCOMPARE(Editors().ComboBoxButtonAssign->itemText(0), QStringLiteral("-"));
        Editors().ComboBoxButtonAssign->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, and the editors act on activated, so the test
        // emits it by hand.
        emit Editors().ComboBoxButtonAssign->activated(0);
        form_->SelectRow(RowOf(1003));
        Editors().ComboBoxDropDown->setCurrentIndex(2);
        emit Editors().ComboBoxDropDown->activated(2);
        QCOMPARE(Sets(Module()), QList<QByteArray>({"1400=-1", "1003=2"}));
        QCOMPARE(Module().Value(1400), -1);
    }

    void popupMenuNamesTheGroupOfTheRowItOpensOn()
    {
        Connect();
        // Selecting a row in another group first means the menu captions can only be right if the
        // right-click moves the selection.
        form_->SelectRow(RowOf(1498));  // another group first
        const int row = RowOf(1001);
        const QRect cell = form_->StringGrid1->visualRect(form_->GridModel->index(EditorTableModel::ModelRow(row), 1));
        // A point in column 1 of the row selects that row and opens PopupMenu1, with the group
        // range taken from the section header above it.
        form_->StringGrid1MouseDown(cell.center());
        QCOMPARE(form_->CurrentRow(), row);
        QCOMPARE(form_->Action(QStringLiteral("GetGroupValues2"))->text(), QStringLiteral("Get Group Values  (1000..1003)"));
        QCOMPARE(form_->Action(QStringLiteral("StoreGroupValues2"))->text(),
                 QStringLiteral("Store Group Values  (1000..1003)"));
        QVERIFY(form_->PopupMenu1->isVisible());
        form_->PopupMenu1->close();
    }

    void firmwareCheckOnConnect_data()
    {
        QTest::addColumn<int>("firmware");
        QTest::addColumn<bool>("loaded");
        // Firmware 5500 is refused and 5530 and up are accepted; the window stays connected either
        // way.
        QTest::newRow("5.50 warns") << 5500 << false;
        QTest::newRow("5.53 loads") << 5530 << true;
        QTest::newRow("5.625 loads") << 5625 << true;
    }
    void firmwareCheckOnConnect()
    {
        QFETCH(int, firmware);
        QFETCH(bool, loaded);
        Module().SetFirmwareVersion(firmware);
        Module().SetValue(1001, 77);
        Connect();
        // With refused firmware, no values are read: the cell stays empty and the user is informed
        // once.
        QCOMPARE(Cell(1001), loaded ? QStringLiteral("77") : QString());
        QCOMPARE(prompter_.informed, loaded ? QStringList() : QStringList{kFirmwareDeprecated});
        QCOMPARE(log_.contains(QStringLiteral("### WARNING: Firmware deprecated, params invalid.")), !loaded);
        kj65::test::Tick(form_->Timer1);
        QCOMPARE(form_->BtnDisconnect->isVisible(), true);
        QCOMPARE(form_->PanelConnected->text(), QStringLiteral("FTDI"));
        QVERIFY(form_->Action(QStringLiteral("Getallvalues1"))->isEnabled());
        QVERIFY(!form_->Action(QStringLiteral("ConnecttoKJ65board1"))->isEnabled());
    }

    void disconnectUnticksTheSwitchesAndLocksTheModuleCommands()
    {
        Connect();
        // Ticking debug messages sends "9903=1" to the module, which the trace checks before the
        // connection is closed.
        form_->CheckBoxDebugMsg->setChecked(true);
        form_->CheckBoxSerialMonitor->setChecked(true);
        QVERIFY(Module().Trace().Lines().contains("9903=1"));
        form_->BtnCloseClick();
        QVERIFY(!GetLink().IsConnected());
        QVERIFY(!form_->CheckBoxDebugMsg->isChecked());
        QVERIFY(!GetLink().State().DebugMessages.load());
        QVERIFY(!form_->CheckBoxSerialMonitor->isChecked());
        // Buttons and the enabled state of the actions are updated on the timer, so the test runs
        // it once before checking.
        form_->Timer1Timer();
        QVERIFY(form_->BtnConnect->isVisible());
        QVERIFY(!form_->BtnDisconnect->isVisible());
        for (const char* name : {"SendallParamValues1", "Closeconnection1", "Getallvalues1", "Getgroupvalues1",
                                 "StoreGroupValues2", "GetGroupValues2"})
            QVERIFY2(!form_->Action(QLatin1String(name))->isEnabled(), name);
        QVERIFY(form_->Action(QStringLiteral("ConnecttoKJ65board1"))->isEnabled());
        QCOMPARE(form_->PanelConnected->text(), QStringLiteral("FTDI"));  // the caption stays
    }

    // Another window sets a value on the module and in the mirror: the next tick shows it.
    void timerShowsValuesChangedElsewhere()
    {
        Connect();
        // The value reaches the module and the mirror, but the cell still shows the old 0 until a
        // timer tick copies the mirror into the table.
        GetLink().Set(1001, 90, 500);
        GetLink().Context().mirror.Set(1001, 90);
        QCOMPARE(Cell(1001), QStringLiteral("0"));
        form_->Timer1Timer();
        QCOMPARE(Cell(1001), QStringLiteral("90"));
        QCOMPARE(form_->Model().shown.Get(1001), quint8(90));
    }

    void findSelectsTheRowAndShowsTheRowAboveOnTop()
    {
        // The window is sized so that the grid can scroll the found row's header to the top.
        form_->resize(1100, 720);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->SelectRow(RowOf(1498));
        find_->ShowCentredOn(form_.get());
        find_->Edit1->setText(QStringLiteral("1000"));
        QTest::keyClick(find_->Edit1, Qt::Key_Return);
        QCOMPARE(form_->CurrentRow(), RowOf(1000));
        // After a match, the row above (here the section header) is the first visible row.
        QCOMPARE(form_->StringGrid1->rowAt(0), EditorTableModel::ModelRow(RowOf(1000) - 1));
        find_->Edit1->setText(QStringLiteral("4242"));
        // 4242 is in no row, so the selection stays and the dialog stays open.
        find_->BtnFindClick();
        QCOMPARE(form_->CurrentRow(), RowOf(1000));  // no match: nothing changes
        QVERIFY(find_->isVisible());
    }

    void jumpButtonsEnableFromTheTableAndJump()
    {
        QStringList enabled;
        for (QPushButton* b : form_->JumpButtons) {
            if (b->isEnabled())
                enabled.append(b->text());
        }
        // Of the 28 jump buttons, only those whose caption matches a header's fourth column are
        // enabled.
        QCOMPARE(form_->JumpButtons.size(), 28);
        QCOMPARE(enabled, QStringList({"Upper DB", "Tabs", "System Inits"}));
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->SelectRow(RowOf(1498));
        // The first enabled button selects the first parameter below its header, here 1000.
        QTest::mouseClick(form_->JumpButtons[0], Qt::LeftButton);
        QCOMPARE(form_->CurrentRow(), RowOf(1000));
    }

    void gotoEntrySelectsTheRowBelowTheHeader()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // There is one entry per section header row.
        const QList<QAction*> entries = form_->GotoEntry->actions();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.last()->text(), QStringLiteral("System Inits"));
        entries.last()->trigger();  // the last section: the grid cannot scroll it to the top
        QCOMPARE(form_->CurrentRow(), RowOf(1498));
    }

    void filterNarrowsTheTableAndFindStillWorks()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // The filter matches "Pot 1" regardless of case and keeps its section header, two rows
        // above it, visible; unrelated rows are hidden.
        form_->EditFilter->setText(QStringLiteral("pot"));
        QTableView* grid = form_->StringGrid1;
        QVERIFY(!grid->isRowHidden(EditorTableModel::ModelRow(RowOf(1401))));
        QVERIFY(!grid->isRowHidden(EditorTableModel::ModelRow(RowOf(1401) - 2)));  // its section's header
        QVERIFY(grid->isRowHidden(EditorTableModel::ModelRow(RowOf(1000))));
        // Finding a hidden row selects it and shows it again, even while the filter text stays.
        form_->FindParamNumber(QStringLiteral("1000"));
        QCOMPARE(form_->CurrentRow(), RowOf(1000));
        QVERIFY(!grid->isRowHidden(EditorTableModel::ModelRow(RowOf(1000))));
    }

    void settingsRoundTrip()
    {
        form_->show();
        form_->setGeometry(120, 90, 1100, 760);
        form_->CheckBoxDebugMsg->setChecked(true);
        const QRect placed = form_->geometry();
        // Destroying the form writes its geometry and the debug checkbox to settings_.
        find_.reset();
        form_.reset();
        // The link flag is cleared, so a ticked box after rebuilding can only come from the stored
        // setting.
        GetLink().State().DebugMessages = false;
        QCOMPARE(settings_->value(QStringLiteral("MainFormDebugMessages")).toBool(), true);

        MakeForm();
        QCOMPARE(form_->geometry().top(), placed.top());
        QCOMPARE(form_->geometry().left(), placed.left());
        QCOMPARE(form_->geometry().height(), placed.height());
        QVERIFY(form_->CheckBoxDebugMsg->isChecked());
        QVERIFY(GetLink().State().DebugMessages.load());
    }

    // Scrolling the table keeps the selection on screen, and its editor with it.
    void scrollingDragsTheSelectionAlong()
    {
        QStringList lines = kDescription;
        // 60 extra slider rows (1600..1659) make the table tall enough to scroll well past 1000.
        for (int n = 1600; n < 1660; ++n)
            lines.append(QStringLiteral("%1,\"Long %1\",,eep_valid,,Track,,,").arg(n));
        WriteLines(dir_->filePath(QStringLiteral("editor_files/") + kDescriptionFile), lines);
        find_.reset();
        form_.reset();
        MakeForm();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->SelectRow(RowOf(1000));
        QScrollBar* bar = form_->StringGrid1->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The selection is moved on the timer tick, so the tick must come after scrolling to the
        // bottom.
        form_->Timer1Timer();
        const QRect view = form_->StringGrid1->viewport()->rect();
        const QRect current =
            form_->StringGrid1->visualRect(form_->GridModel->index(EditorTableModel::ModelRow(form_->CurrentRow()), 2));
        QVERIFY(form_->CurrentRow() > RowOf(1000));
        QVERIFY(view.contains(current));
        QCOMPARE(Editors().Visible(), t_edit_type::et_track);
        QVERIFY(current.intersects(Editors().TrackBar1->geometry()));
    }

    // As the shipped table begins: rows that recall a preset and voices above the first header.
    void noGroupThatRecallsIsSelectedByTheProgram()
    {
        // The rows go in at positions 1 to 3, which pushes the first section header down to row 4.
        QStringList lines = kDescription;
        lines.insert(1, "1267,Gating,,\"Temp Values\",4,None,,,");
        lines.insert(2, "1268,Preset,,\"Preset Number\",99,None,,,");
        lines.insert(3, "1269,\"Upper voice\",,temp_value,39,None,,,");
        WriteLines(dir_->filePath(QStringLiteral("editor_files/") + kDescriptionFile), lines);
        find_.reset();
        form_.reset();
        MakeForm();
        // At startup the first header is selected, so no group is chosen and Save Values stays
        // off.
        QCOMPARE(form_->CurrentRow(), 4);  // the first header: no group
        QVERIFY(!form_->BtnSaveValues->isEnabled());
        Module().SetValue(1268, 7);
        Connect();
        QCOMPARE(form_->CurrentRow(), 4);
        QVERIFY(!form_->Action(QStringLiteral("StoreGroupValues1"))->isEnabled());

        // Chosen by the user, the group is stored only after a question that names the recall.
        form_->SelectRow(2);
        QVERIFY(form_->Action(QStringLiteral("StoreGroupValues1"))->isEnabled());
        form_->Action(QStringLiteral("StoreGroupValues1"))->trigger();
        QCOMPARE(prompter_.questions.size(), 1);
        QVERIFY2(prompter_.questions[0].contains(QStringLiteral("1268=7 recalls the preset")),
                 qPrintable(prompter_.questions[0]));
        QCOMPARE(Sets(Module()), QList<QByteArray>());
    }

    void openTableKeepsTheTableWhenTheFileFailsTheCheck()
    {
        Connect();
        form_->SelectRow(RowOf(1001));
        const int rows = form_->Model().table.RowCount();
        const QString value = Cell(1001);
        const QString empty = dir_->filePath(QStringLiteral("empty.kj6"));
        // WriteLines always writes one CRLF, so the file is cut to 0 bytes to make it truly empty.
        WriteLines(empty, {});
        QFile::resize(empty, 0);
        prompter_.file = empty;
        form_->Action(QStringLiteral("Opentable1"))->trigger();
        QCOMPARE(form_->Model().table.RowCount(), rows);
        // The grid model keeps one row fewer than the table, showing the old table is still in
        // place.
        QCOMPARE(form_->GridModel->rowCount(), rows - 1);
        QCOMPARE(Cell(1001), value);
        QVERIFY(form_->Action(QStringLiteral("StoreGroupValues1"))->isEnabled());  // the group is still there
        QCOMPARE(prompter_.informed.size(), 1);
        QVERIFY2(prompter_.informed[0].contains(QStringLiteral("the file is empty")), qPrintable(prompter_.informed[0]));
        QCOMPARE(Sets(Module()), QList<QByteArray>());
    }

    void missingFilesEndTheProgramWithTheMessage()
    {
        // Without the drop-downs file the editor files do not load, and showing the form informs
        // the user and then closes it.
        QFile::remove(dir_->filePath(QStringLiteral("editor_files/") + kDropDownsFile));
        find_.reset();
        form_.reset();
        MakeForm();
        QVERIFY(!form_->FilesLoaded());
        form_->show();
        // The close happens after show, so the test polls for it with a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isVisible(), kj65::test::kGenerousWaitMs);
        QCOMPARE(prompter_.informed, QStringList{kEditorFilesMissing});
    }
};

// QTEST_MAIN supplies the application object that the widgets need and runs every private slot as
// a test.
QTEST_MAIN(TestEditorWindow)
#include "tst_editor_window.moc"
