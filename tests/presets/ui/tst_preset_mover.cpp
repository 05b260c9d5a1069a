// The preset mover window driven by the mouse and the keys as a user drives it: drags within a
// list move, drags to the other list copy, drops on the trash, the search boxes and invalid rows,
// the drag list and the drop marker, Enter, and the settings the window keeps.
#include "../../support/module_link_rig.h"
#include "../preset_entries_fixture.h"
#include "link/link.h"
#include "presets/ui/preset_grid.h"
#include "presets/ui/preset_mover_window.h"
#include "update/update_services.h"
#include "test_waits.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kj65;
using kj65::test::Fill;

namespace {


// Test double for the window's confirmation prompt: it records every question text in order and
// returns ok, so a drop on the trash can be checked by its exact wording without showing a dialog.
class MoverWindowAnswers : public MoverPrompter {
public:
    // The answer given to every question; no shown test changes it, so confirmed deletions go
    // ahead.
    bool ok = true;
    QStringList questions;
    bool Confirm(const QString& q) override
    {
        questions << q;
        return ok;
    }
};

}  // namespace

class TestPresetMover : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh temporary directory and INI file, so settings one test writes cannot
    // reach the next. The window is built on link_, which no shown code connects. List 0 gets five
    // entries A to E and list 1 gets F1 and F2; entry 1 of list 0 is clicked before the window is
    // shown.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(dir_->filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat);
        form_ = std::make_unique<PresetMoverWindow>(link_, services_, *settings_, dir_->path(), dir_->path());
        form_->Mover().SetPrompter(&answers_);
        Fill(form_->Mover().List(0), {"A", "B", "C", "D", "E"});
        Fill(form_->Mover().List(1), {"F1", "F2"});
        form_->Mover().ClickEntry(0, 1);
        form_->show();
        // Waiting for exposure lets the rows get their geometry; Cell reads that geometry to find
        // where to press.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        Refresh();
    }
    // The window goes first because it holds a reference to *settings_ and writes its settings
    // when it is destroyed (see buttonsFollowTheLinkAndTheSettingsAreKept). The directory goes
    // last because deleting it removes the INI file.
    void cleanup()
    {
        form_.reset();
        settings_.reset();
        dir_.reset();
    }

    // Rows are counted from 1 here. Pressing on B (row 2) and hovering over row 3, just below it,
    // shows B in the drag list but no arrow, because a drop there would leave the order as it is.
    // Over row 5 the arrow appears. Releasing there puts B before E, so CurrentEntry becomes 4,
    // B's new row.
    void dragWithinAListMovesAndShowsTheMarkerOnlyWhereADropActs()
    {
        PresetGrid* g = form_->StringGrid1;
        Press(g, 2);
        MoveTo(g, g->viewport(), Cell(g, 3));  // directly under the dragged row: no drop there
        QVERIFY(form_->ListBoxDrag->isVisible());
        QCOMPARE(form_->ListBoxDrag->item(0)->text(), QStringLiteral("B"));
        QVERIFY(!form_->BtnArrow->isVisible());
        MoveTo(g, g->viewport(), Cell(g, 5));
        QVERIFY(form_->BtnArrow->isVisible());
        Release(g, g->viewport(), Cell(g, 5));
        QCOMPARE(Names(0), (QStringList{"A", "C", "D", "B", "E"}));
        QCOMPARE(form_->Mover().CurrentEntry, 4);
        QVERIFY(!form_->ListBoxDrag->isVisible());
        QVERIFY(!form_->BtnArrow->isVisible());

        Press(g, 2);  // "C" onto the row under it: nothing changes
        MoveTo(g, g->viewport(), Cell(g, 3));
        Release(g, g->viewport(), Cell(g, 3));
        QCOMPARE(Names(0), (QStringList{"A", "C", "D", "B", "E"}));
    }

    // The click and the shift-click select C and D. Pressing inside that selection keeps both
    // rows, so the drag list holds 2 names. Dropping on row 1 of the right grid inserts copies
    // before F1, leaves the left list unchanged and makes list 1 active.
    void dragToTheOtherListCopiesTheSelectedRows()
    {
        PresetGrid* g = form_->StringGrid1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 3));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, Cell(g, 4));
        Press(g, 3);  // a press inside the selection keeps it
        MoveTo(g, form_->StringGrid2->viewport(), Cell(form_->StringGrid2, 1));
        QCOMPARE(form_->ListBoxDrag->count(), 2);
        Release(g, form_->StringGrid2->viewport(), Cell(form_->StringGrid2, 1));
        QCOMPARE(Names(1), (QStringList{"C", "D", "F1", "F2"}));
        QCOMPARE(Names(0), (QStringList{"A", "B", "C", "D", "E"}));
        QCOMPARE(form_->Mover().ActiveList, 1);

        // Below the last row: appended.
        Press(g, 1);
        // A point 4 pixels above the bottom of the right viewport lies below its four rows, so the
        // dropped A is appended at the end.
        const QPoint below(20, form_->StringGrid2->viewport()->height() - 4);
        MoveTo(g, form_->StringGrid2->viewport(), below);
        Release(g, form_->StringGrid2->viewport(), below);
        QCOMPARE(Names(1), (QStringList{"C", "D", "F1", "F2", "A"}));
    }

    // Seven entries are selected (rows 1 to 7) and dragged. The drag list shows the first five
    // names and "..." as a sixth line, and it is sized to six rows plus 4 pixels.
    void dragListShowsFiveNamesThenDots()
    {
        Fill(form_->Mover().List(0), {"1", "2", "3", "4", "5", "6", "7"});
        Refresh();
        PresetGrid* g = form_->StringGrid1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, Cell(g, 7));
        Press(g, 1);
        MoveTo(g, g->viewport(), Cell(g, 4));
        QStringList shown;
        for (int i = 0; i < form_->ListBoxDrag->count(); ++i)
            shown << form_->ListBoxDrag->item(i)->text();
        QCOMPARE(shown, (QStringList{"1", "2", "3", "4", "5", "..."}));
        QCOMPARE(form_->ListBoxDrag->height(), 6 * form_->ListBoxDrag->sizeHintForRow(0) + 4);
        // Row 4 is one of the dragged rows, so the release changes nothing and all 7 entries
        // remain.
        Release(g, g->viewport(), Cell(g, 4));  // onto the dragged rows: nothing
        QCOMPARE(Names(0).size(), 7);
    }

    // Dropping F2 on the trash asks exactly one question through the prompter, and it is answered
    // yes, so only F1 is left. No arrow is shown over the trash. Dropping D on the right search
    // box writes its name into the box and copies nothing.
    void dropsOnTheTrashAndTheSearchBox()
    {
        PresetGrid* g = form_->StringGrid2;
        Press(g, 2);
        const QPoint trash = form_->BtnTrashcan->rect().center();
        MoveTo(g, form_->BtnTrashcan, trash);
        QVERIFY(!form_->BtnArrow->isVisible());
        Release(g, form_->BtnTrashcan, trash);
        QCOMPARE(answers_.questions, QStringList{"Delete entry \"F2\" from File Preset list (right)?"});
        QCOMPARE(Names(1), QStringList{"F1"});

        Press(form_->StringGrid1, 4);
        const QPoint search = form_->EditSearch2->rect().center();
        MoveTo(form_->StringGrid1, form_->EditSearch2, search);
        Release(form_->StringGrid1, form_->EditSearch2, search);
        QCOMPARE(form_->EditSearch2->text(), QStringLiteral("D"));
        QCOMPARE(Names(1), QStringList{"F1"});
    }

    // A press in column 0, the number column, followed by a move of 60 pixels starts no drag and
    // leaves the order as it was. Return moves from entry 4 to 5, and a second Return wraps from
    // the last entry, 5, to entry 1.
    void clicksOnNumbersNeverDragAndEnterSteps()
    {
        PresetGrid* g = form_->StringGrid1;
        // A point 5 pixels inside column 0 of grid row 1, which is list row 2.
        const QPoint number(g->columnViewportPosition(0) + 5, g->rowViewportPosition(1) + 5);
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, number);
        QTest::mouseMove(g->viewport(), number + QPoint(0, 60));
        QVERIFY(!form_->ListBoxDrag->isVisible());
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, number + QPoint(0, 60));
        QCOMPARE(Names(0), (QStringList{"A", "B", "C", "D", "E"}));

        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell(g, 4));
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(form_->Mover().CurrentEntry, 5);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(form_->Mover().CurrentEntry, 1);
    }

    void aCtrlClickPreviewsWithoutDragAndEndsWithTheLampOff()
    {
        PresetGrid* g = form_->StringGrid1;
        // With Ctrl held, the click on B shows no drag list; the lamp check after it expects the
        // dark red style.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(g, 2));
        QVERIFY(!form_->ListBoxDrag->isVisible());
        // No link: the send fails with its log line, the lamp is off again.
        QVERIFY(form_->LED_busy->styleSheet().contains(QStringLiteral("rgb(32, 0, 0)")));
    }

    void buttonsFollowTheLinkAndTheSettingsAreKept()
    {
        // Calling the timer slot directly updates the buttons for the unconnected link without
        // waiting for the timer to fire.
        form_->Timer1Timer();
        QVERIFY(!form_->BtnDownloadPresets->isEnabled());
        QVERIFY(!form_->BtnEdit->isEnabled());
        QVERIFY(form_->BtnTrashcan->isEnabled());
        QCOMPARE(form_->LabelFileName->text(), QStringLiteral("(not loaded)"));

        form_->CheckBoxAutoLoad->setChecked(true);
        form_->Mover().FilePath = dir_->filePath(QStringLiteral("mine.dat"));
        form_->resize(form_->width(), 600);
        // Destroying the window writes the three settings checked below. form_ is null afterwards,
        // so the reset in cleanup does nothing more.
        form_.reset();
        QCOMPARE(settings_->value(QStringLiteral("PresetMoverAutoLoad")).toBool(), true);
        QCOMPARE(settings_->value(QStringLiteral("PresetMoverFile")).toString(), dir_->filePath(QStringLiteral("mine.dat")));
        QCOMPARE(settings_->value(QStringLiteral("PresetMoverFormHeight")).toInt(), 600);
        // A second window on the same settings reads back the check box, the file path and the
        // height.
        PresetMoverWindow again(link_, services_, *settings_, dir_->path(), dir_->path());
        QVERIFY(again.CheckBoxAutoLoad->isChecked());
        QCOMPARE(again.Mover().FilePath, dir_->filePath(QStringLiteral("mine.dat")));
        QCOMPARE(again.height(), 600);
    }

    // With the virtual module on the serial cable: a drop on TryOut plays the entry, and the
    // first activation with "Get Presets from KJ6.5 on Start" checked downloads the presets.
    void dropOnTryOutPlaysTheEntryAndActivationDownloads()
    {
        // The rig gives a connected link to the virtual module. AutoLoad is stored before the
        // window is built so that the window reads it, and the first activation then starts the
        // download.
        test::ModuleLinkRig rig(test::t_rig_link::serial);
        QVERIFY(rig.link.IsConnected());
        settings_->setValue(QStringLiteral("PresetMoverAutoLoad"), true);
        PresetMoverWindow form(rig.link, rig.services, *settings_, dir_->path(), dir_->path());
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY_WITH_TIMEOUT(form.Mover().Downloaded(), kj65::test::kGenerousWaitMs);
        // 19 rows are expected after the download; grid row 4 holds the fifth preset.
        QCOMPARE(form.StringGrid1->rowCount(), 19);
        QCOMPARE(form.StringGrid1->item(4, 1)->text(), QStringLiteral("Preset 05"));
        QTRY_VERIFY_WITH_TIMEOUT(form.BtnTryOut->isEnabled(), kj65::test::kGenerousWaitMs);

        // A record whose byte 0 is 8; after the drop on TryOut, value 1000 of the module reads 8,
        // the log has the TryOut line and the lamp is off again.
        QByteArray record = test::Named(QStringLiteral("Loud"));
        record[0] = char(8);  // upper 16' all out
        form.Mover().List(1).SetRecords({t_preset_entry{}, {record, false}});
        form.ShowLists();
        Press(form.StringGrid2, 1);
        const QPoint button = form.BtnTryOut->rect().center();
        MoveTo(form.StringGrid2, form.BtnTryOut, button);
        Release(form.StringGrid2, form.BtnTryOut, button);
        QCOMPARE(rig.module.Value(1000), 8);
        QVERIFY(rig.Logged(QStringLiteral("# TryOut Preset #1")));
        QVERIFY(form.LED_busy->styleSheet().contains(QStringLiteral("rgb(32, 0, 0)")));

        // Entry 2 moved before row 5 and applied: presets 2..4 change, as moved, and no other.
        QList<QByteArray> before;
        // Presets 800 to 899 are saved before the move. Moving entry 2 before row 5 gives the
        // order 0,1,3,4,2, so after the upload record 2 must equal the old record 3, record 4 the
        // old record 2, and every record from 5 on must be unchanged.
        for (int k = 0; k < 100; ++k)
            before << rig.Record(800 + k);
        Press(form.StringGrid1, 2);
        MoveTo(form.StringGrid1, form.StringGrid1->viewport(), Cell(form.StringGrid1, 5));
        Release(form.StringGrid1, form.StringGrid1->viewport(), Cell(form.StringGrid1, 5));
        QTest::mouseClick(form.BtnUploadPresets, Qt::LeftButton);
        const QList<int> moved{0, 1, 3, 4, 2};
        for (int k = 0; k < 100; ++k)
            QCOMPARE(rig.Record(800 + k), before[k < 5 ? moved[k] : k]);
    }

private:
    // qWait(0) runs the pending events, so the grids have their new rows before the test reads
    // positions or text.
    void Refresh()
    {
        form_->ShowLists();
        QTest::qWait(0);
    }
    // Reads column 1 of each grid row; l 0 selects the left grid and any other value the right
    // one.
    QStringList Names(int l) const
    {
        QStringList names;
        PresetGrid* g = l == 0 ? form_->StringGrid1 : form_->StringGrid2;
        for (int row = 0; row < g->rowCount(); ++row)
            names << g->item(row, 1)->text();
        return names;
    }
    // The middle of list row's name cell, in the grid's viewport.
    static QPoint Cell(PresetGrid* g, int listRow)
    {
        // List row 1 maps to grid row 0. The point is 20 pixels into column 1, halfway down the
        // row.
        return QPoint(g->columnViewportPosition(1) + 20, g->rowViewportPosition(listRow - 1) + g->rowHeight(listRow - 1) / 2);
    }
    // Presses the left button in the middle of a row's name cell.
    void Press(PresetGrid* g, int listRow) { QTest::mousePress(g->viewport(), Qt::LeftButton, {}, Cell(g, listRow)); }
    // The mouse stays with the grid it was pressed in; at is a point of over.
    static void MoveTo(PresetGrid* from, QWidget* over, const QPoint& at)
    {
        // Every event goes to the viewport that took the press, as it would while the mouse is
        // grabbed. The target is mapped through global coordinates, so a point over another widget
        // falls outside that viewport.
        QTest::mouseMove(from->viewport(), from->viewport()->mapFromGlobal(over->mapToGlobal(at)));
    }
    static void Release(PresetGrid* from, QWidget* over, const QPoint& at)
    {
        // Releases the button in the same coordinates that MoveTo uses.
        QTest::mouseRelease(from->viewport(), Qt::LeftButton, {}, from->viewport()->mapFromGlobal(over->mapToGlobal(at)));
    }

    // ctx_ is declared before link_ and services_, which are built from it; members are
    // initialized in declaration order.
    LinkContext ctx_;
    Link link_{ctx_};
    UpdateServices services_{ctx_.log};
    // Declared before form_, so it is destroyed after it, and the window's prompter pointer stays
    // valid for the window's whole lifetime.
    MoverWindowAnswers answers_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<PresetMoverWindow> form_;
};

QTEST_MAIN(TestPresetMover)
#include "tst_preset_mover.moc"
