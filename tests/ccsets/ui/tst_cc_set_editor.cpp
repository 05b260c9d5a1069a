// CcSetWindow offscreen against the in-process virtual module over MIDI: typing into the grid with
// the ENTER rules, learning from the MIDI monitor, and the question before set 8 is overwritten.
#include "cc_rig_fixture.h"
#include "ccsets/ui/cc_set_window.h"
#include "common/text_file.h"
#include "test_waits.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace kj65::test {

// Each slot builds its own Fixture, so no window, settings or module state carries over from one
// slot to the next.
class TestCcSetEditor : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        // dir is declared first, so it exists when settings is built from its path. window is
        // destroyed first, before the rig and settings it refers to.
        Fixture() : rig(true), settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat)
        {
            window = std::make_unique<CcSetWindow>(rig.link, rig.services, settings, QStringLiteral(KJ65_EDITOR_FILES), dir.path());
            window->SetPrompter(&rig.prompter);
            window->show();
            window->activateWindow();
            // Key clicks need an active window, so the fixture waits until the window is reported
            // active.
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        }
        CcSetEditor& Editor() { return window->Editor(); }
        // Types text into the cell of the current row and presses ENTER in the cell editor.
        void Type(int col, const QString& text)
        {
            QTableView* grid = window->StringGridCCassign;
            // Grid rows count from 0 and editor rows from 1, hence the -1.
            const QModelIndex index = grid->model()->index(Editor().CurrentRow() - 1, col);
            grid->setCurrentIndex(index);
            grid->edit(index);
            // The open cell editor is a QLineEdit child of the viewport.
            auto* editor = grid->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
            // The closed or hidden editor shows that ENTER committed the text.
            QTRY_VERIFY_WITH_TIMEOUT(!grid->viewport()->findChild<QLineEdit*>() || !grid->viewport()->findChild<QLineEdit*>()->isVisible(), kj65::test::kGenerousWaitMs);
        }
        QString Cell(int col) const { return window->Editor().Table().Cell(col, window->Editor().CurrentRow()); }

        QTemporaryDir dir;
        CcRig rig;
        QSettings settings;
        std::unique_ptr<CcSetWindow> window;
    };

private slots:
    void enterRulesWhenTyping()
    {
        Fixture f;
        f.Editor().SetCurrentRow(f.rig.Row(1002));
        // A typed 4 is reset to 0 by the ENTER rules, and the channel list follows to index 0.
        f.Type(cc_col::Channel, QStringLiteral("4"));
        QCOMPARE(f.Cell(cc_col::Channel), QStringLiteral("0"));
        QCOMPARE(f.window->ComboBoxChannel->currentIndex(), 0);
        f.Type(cc_col::Channel, QStringLiteral("2"));
        // Controller 200 is reset to 0, while the typed channel 2 is kept.
        f.Type(cc_col::Controller, QStringLiteral("200"));
        QCOMPARE(f.Cell(cc_col::Channel), QStringLiteral("2"));
        QCOMPARE(f.Cell(cc_col::Controller), QStringLiteral("0"));
        f.Type(cc_col::Controller, QStringLiteral("11"));
        // List indexes equal the values, and channel 2's entry reads "2 (Lower)".
        QCOMPARE(f.window->ComboBoxControl->currentIndex(), 11);
        QCOMPARE(f.window->ComboBoxChannel->currentText(), QStringLiteral("2 (Lower)"));
        // The row went to the module when ENTER took it.
        QCOMPARE(quint8(f.rig.module.TempCcSet()[2]), quint8(11));
        // Channel 2 is stored as 1 in function 1002's channel/mode byte.
        QCOMPARE(quint8(f.rig.module.TempCcSet()[CcSetImage::kChannelModes + 2]), quint8(1));

        // The list keeps a channel ENTER would reset.
        f.window->ComboBoxChannel->setCurrentIndex(4);
        // setCurrentIndex emits no activated signal, so emitting it runs the handler a user's pick
        // would.
        emit f.window->ComboBoxChannel->activated(4);
        QCOMPARE(f.Cell(cc_col::Channel), QStringLiteral("4"));
    }

    void learnFromTheMidiMonitor()
    {
        Fixture f;
        f.Editor().SetCurrentRow(f.rig.Row(1030));
        // Find stays disabled until a control change has been seen.
        QVERIFY(!f.window->BtnFindCC->isEnabled());
        f.rig.module.NoteMidiMessage(QByteArray::fromHex("b00764"));
        // Calling the timer handler directly runs one poll of the MIDI monitor.
        f.window->Timer1Timer();
        QCOMPARE(f.window->LabelMIDIreceived->text(), QStringLiteral("MIDI received: $B0 07 64 (CC #7 Channel 1)"));
        // A control change is shown in green, as the color in the style sheet proves.
        QVERIFY(f.window->LabelMIDIreceived->styleSheet().contains(QStringLiteral("0, 128, 0")));
        QVERIFY(f.window->BtnFindCC->isEnabled());
        QVERIFY(f.window->BtnLearn->isVisible());
        QTest::mouseClick(f.window->BtnLearn, Qt::LeftButton);
        QCOMPARE(f.Cell(cc_col::Channel), QStringLiteral("1"));
        QCOMPARE(f.Cell(cc_col::Controller), QStringLiteral("7"));
        QCOMPARE(f.window->ComboBoxChannel->currentIndex(), 1);
        QCOMPARE(f.window->ComboBoxControl->currentIndex(), 7);
        // Function 1030 is entry 30 of the temp array.
        QCOMPARE(quint8(f.rig.module.TempCcSet()[30]), quint8(7));
    }

    void storingSetEightAsksWithTheTouchOscWarning()
    {
        Fixture f;
        // Timer2Timer checks the module's firmware and, for this one, enables the set actions.
        f.window->Timer2Timer();
        QVERIFY(f.window->Actions1->isEnabled());
        QVERIFY(f.window->BtnTryOut->isEnabled());
        const QByteArray set8 = f.rig.module.CcSet(8);
        const QList<QAction*> store = f.window->SendDataCCs1->actions();
        // The store menu has one action per set.
        QCOMPARE(store.size(), kCcSetCount);
        QCOMPARE(store[8]->text(), QStringLiteral("Set #8 (native KJ6.5/VLT)"));
        // The answer is no, so set 8 keeps its bytes.
        store[8]->trigger();
        QCOMPARE(f.rig.prompter.questions, QStringList{QStringLiteral(
                                               "Do you really want to overwrite the fixed CC set #8? WARNING: TouchOSC "
                                               "MIDI may no longer work!")});
        QCOMPARE(f.rig.module.CcSet(8), set8);
        // Set 9 is stored without asking, so the question count stays at 1.
        store[9]->trigger();
        QCOMPARE(f.rig.prompter.questions.size(), 1);
        QCOMPARE(f.rig.module.CcSet(9), f.Editor().Image().ToBytes());
    }

    void gotoMenuFollowsOpenCsv()
    {
        Fixture f;
        QCOMPARE(f.window->Goto1->actions().size(), f.Editor().GotoEntries().size());
        // The shipped function rows give more than 30 Go to entries.
        QVERIFY(f.window->Goto1->actions().size() > 30);
        const QString csv = f.dir.filePath(QStringLiteral("two.csv"));
        QVERIFY(WriteTextLines(csv, {"Param,x,x,x,x,x,x,\"Two\"", "#,\"First\",,,,,\"\"", "1200,\"a\",0,0,0,127,\"0\"",
                                     "#,\"Second\",,,,,\"\"", "1300,\"b\",0,0,0,127,\"0\""}));
        f.rig.prompter.file = csv;
        // Found by object name, since the load action is not a public member of the window.
        f.window->findChild<QAction*>(QStringLiteral("LoadCSVTable1"))->trigger();
        const QList<QAction*> entries = f.window->Goto1->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1]->text(), QStringLiteral("Second"));
        QCOMPARE(f.window->EditCCname->text(), QStringLiteral("Two"));
        entries[1]->trigger();
        QCOMPARE(f.Editor().CurrentRow(), 4);  // the row below the header
        // Editor row 4 is grid row 3.
        QCOMPARE(f.window->StringGridCCassign->currentIndex().row(), 3);
    }

    void oldFirmwareKeepsTheActionsDisabled()
    {
        Fixture f;
        // With firmware 5.52, Timer2Timer leaves both the actions and Try out disabled.
        f.rig.link.BoardInfo.FirmwareVersion = 5.52;
        f.window->Timer2Timer();
        QVERIFY(!f.window->Actions1->isEnabled());
        QVERIFY(!f.window->BtnTryOut->isEnabled());
    }
};

}  // namespace kj65::test

// QTEST_MAIN supplies main(), and the moc include is needed because the class uses Q_OBJECT in a
// .cpp file.
QTEST_MAIN(kj65::test::TestCcSetEditor)
#include "tst_cc_set_editor.moc"
