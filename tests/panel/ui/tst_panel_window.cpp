// The tab/drawbar panel window against the in-process virtual module, as a player uses it:
// connect, drawbars, tabs, F-keys, store, the preset item mask, the keyboard and the poll.
#include "../module_link_fixture.h"
#include "panel/panel_backup_tools.h"
#include "panel/panel_live.h"
#include "panel/ui/drawbar.h"
#include "panel/ui/keyboard_strip.h"
#include "panel/ui/manual_section.h"
#include "panel/ui/panel_controls.h"
#include "panel/ui/panel_window.h"
#include "panel/ui/piano_keys.h"
#include "panel/ui/tab_switch.h"
#include "update/update_services.h"
#include "test_waits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kj65;

namespace {

// A fresh module, link and panel window for each test.
struct PanelWindowRig : test::ModuleLink {
    // The window shares the rig's link, uses settings in a temporary file and a default host, and
    // must be exposed before simulated mouse and key events can reach its widgets.
    PanelWindowRig()
    {
        window = std::make_unique<PanelWindow>(link, settings, t_panel_host{});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void Connect()
    {
        // Clicks Connect as a player would and requires the link to come up before tracing starts.
        QTest::mouseClick(window->BtnConnect, Qt::LeftButton);
        QVERIFY(link.IsConnected());
        StartTrace();
    }
    // Finds the widget bound to a parameter through the window's control map, as the requested
    // widget type.
    template <class W>
    W* Control(ParamNumber n) { return window->Controls().As<W>(n); }

    // Declared before the settings so the directory exists when the settings file path is built.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat};
    // Declared last so it is destroyed first, before the settings it writes to on close.
    std::unique_ptr<PanelWindow> window;
};

// The file dialog of a backup, answered with one path, and the restore's list, answered OK.
struct ChosenFile : BackupPorts {
    // Every file dialog is answered with this path, so a test sets it before each save or restore.
    QString path;
    QStringList restoreList;
    std::optional<QString> ChooseFile(const t_backup_file_choice&) override { return path; }
    // Records the presets listed for restore and confirms.
    bool ConfirmRestore(const QString&, const QStringList& presets) override
    {
        restoreList = presets;
        return true;
    }
};

}  // namespace

class TestPanelWindow : public QObject {
    Q_OBJECT

private slots:
    void connectShowsTheModulesValuesAndSendsNothingBack()
    {
        PanelWindowRig rig;
        // Values set before connecting, so the connect itself has to bring them onto the controls.
        rig.module.SetValue(1000, 96);
        rig.module.SetValue(1129, 255);  // "Perc Soft"
        rig.module.SetValue(1225, 40);   // upper GM level, a track bar
        rig.module.SetValue(1226, 9);    // upper GM harmonic, a spin edit
        rig.module.SetValue(1266, 3);    // generator "H100"
        rig.module.SetValue(1176, 255);  // a lower busbar box
        rig.Connect();
        QCOMPARE(rig.Control<Drawbar>(1000)->value(), 96);
        QVERIFY(rig.Control<TabSwitch>(1129)->IsOn());
        QCOMPARE(rig.Control<QAbstractSlider>(1225)->value(), 40);
        QCOMPARE(rig.Control<QSpinBox>(1226)->value(), 9);
        QCOMPARE(rig.Control<QComboBox>(1266)->currentText(), QStringLiteral("H100"));
        QVERIFY(rig.Control<QCheckBox>(1176)->isChecked());
        QCOMPARE(rig.window->EditPresetName->text(), QStringLiteral("Preset 00"));
        // The connection label names MIDI, and only the Disconnect button is visible.
        QCOMPARE(rig.window->PanelConnected->text(), QStringLiteral("MIDI"));
        QVERIFY(rig.window->BtnDisconnect->isVisibleTo(rig.window.get()));
        QVERIFY(!rig.window->BtnConnect->isVisibleTo(rig.window.get()));
        // Three poll ticks: values already shown must not be sent back.
        for (int tick = 0; tick < 3; ++tick)
            kj65::test::Tick(rig.window->Timer2);  // the poll finds nothing to send either
        QVERIFY(rig.TakeSent().filter(QStringLiteral("SetVal")).isEmpty());
        // No warning or error lines in the log.
        QVERIFY(rig.lines.filter(QStringLiteral("###")).isEmpty());
    }

    void draggingTheBassDrawbarSendsEachPositionOnce()
    {
        PanelWindowRig rig;
        rig.Connect();
        Drawbar* bar = rig.Control<Drawbar>(1000);
        // The bass drawbar, 1000, is the widget named ScrollBar1.
        QCOMPARE(bar->objectName(), QStringLiteral("ScrollBar1"));
        QList<int> positions;
        connect(bar, &QAbstractSlider::valueChanged, [&](int v) { positions << v; });
        const int x = bar->width() / 2;
        // Presses at a quarter of the bar's height, moves down 7 pixels at a time to three
        // quarters, then releases.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 4));
        for (int y = bar->height() / 4; y < bar->height() * 3 / 4; y += 7)
            QTest::mouseMove(bar, QPoint(x, y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, bar->height() * 3 / 4));
        // Waits until the send path is idle so the last position has reached the module.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window->Live().Sending(), kj65::test::kGenerousWaitMs);
        QVERIFY(positions.size() > 3);
        QStringList expected;
        // Each position the bar took must go out once, in order, with none repeated or skipped.
        for (int v : positions)
            expected << QStringLiteral("SetVal 1000 to %1").arg(v);
        QCOMPARE(rig.TakeSent(), expected);
        QCOMPARE(rig.module.Value(1000), positions.last());
    }

    // Every control of the map, as the user sets it, reaches the module; and every value the
    // module reports appears on its control.
    void everyControlMovesTheModuleAndFollowsIt()
    {
        PanelWindowRig rig;
        rig.Connect();
        // Checks and tabs are set to 255, the rest to one below their maximum; a 0..127 drawbar
        // gets 126.
        auto userValue = [](const t_panel_control& c) { return c.kind == t_panel_kind::check || c.kind == t_panel_kind::tab ? 255 : c.max - 1; };
        for (const t_panel_control& c : ControlMap()) {
            if (c.param > panel::kSendLast)
                continue;  // the swell pedal is not sent
            QWidget* w = rig.Control<QWidget>(c.param);
            const int v = userValue(c);
            switch (c.kind) {
            case t_panel_kind::tab:
                QTest::mouseClick(w, Qt::LeftButton);
                break;
            case t_panel_kind::check:
                static_cast<QCheckBox*>(w)->setChecked(true);
                break;
            case t_panel_kind::combo:
                static_cast<QComboBox*>(w)->setCurrentIndex(v);
                // setCurrentIndex alone does not emit activated, which Qt emits only for user
                // choices, so the test emits it as the user would.
                emit static_cast<QComboBox*>(w)->activated(v);
                break;
            case t_panel_kind::spin:
                static_cast<QSpinBox*>(w)->setValue(v);
                break;
            default:
                static_cast<QAbstractSlider*>(w)->setValue(v);
                break;
            }
            // Checked at once, with no waiting, after each control is set.
            QVERIFY2(rig.module.Value(c.param) == v, qPrintable(c.name));
        }
        rig.TakeSent();

        for (const t_panel_control& c : ControlMap()) {
            if (c.param > panel::kSendLast)
                continue;
            // Checks and tabs are turned off and every other control is set to 1, so each control
            // moves away from the value it was set to above.
            rig.pair.SysEx().ChangeOnOrgan(c.param, c.kind == t_panel_kind::check || c.kind == t_panel_kind::tab ? 0 : 1);
            QTest::qWait(2);  // a player's hands, not a flood the MIDI input could not hold
        }
        // Each control waits for its own value, since the changes arrive through the poll.
        for (const t_panel_control& c : ControlMap()) {
            if (c.param > panel::kSendLast)
                continue;
            QWidget* w = rig.Control<QWidget>(c.param);
            switch (c.kind) {
            case t_panel_kind::tab:
                QTRY_VERIFY2_WITH_TIMEOUT(!static_cast<TabSwitch*>(w)->IsOn(), qPrintable(c.name), kj65::test::kGenerousWaitMs);
                break;
            case t_panel_kind::check:
                QTRY_VERIFY2_WITH_TIMEOUT(!static_cast<QCheckBox*>(w)->isChecked(), qPrintable(c.name), kj65::test::kGenerousWaitMs);
                break;
            case t_panel_kind::combo:
                QTRY_COMPARE_WITH_TIMEOUT(static_cast<QComboBox*>(w)->currentIndex(), 1, kj65::test::kGenerousWaitMs);
                break;
            case t_panel_kind::spin:
                QTRY_COMPARE_WITH_TIMEOUT(static_cast<QSpinBox*>(w)->value(), 1, kj65::test::kGenerousWaitMs);
                break;
            default:
                QTRY_VERIFY2_WITH_TIMEOUT(static_cast<QAbstractSlider*>(w)->value() == 1, qPrintable(c.name), kj65::test::kGenerousWaitMs);
                break;
            }
        }
        // Showing the organ's changes must send nothing back and log no warning or error.
        QVERIFY(rig.TakeSent().filter(QStringLiteral("SetVal")).isEmpty());
        QVERIFY(rig.lines.filter(QStringLiteral("###")).isEmpty());
    }

    void everyBoundControlTakesKeysAndTheWheel()
    {
        PanelWindowRig rig;
        rig.Connect();
        Drawbar* bar = rig.Control<Drawbar>(1004);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Down);  // towards the player: pulled out one step
        // The arrow key moves one step, to 1; one wheel notch from 1, which lies between two
        // marks, then goes to the next mark, 16.
        QCOMPARE(bar->value(), 1);
        QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar, &wheel);
        QCOMPARE(bar->value(), 16);  // one notch: the next mark
        TabSwitch* tab = rig.Control<TabSwitch>(1130);
        tab->setFocus();
        // Return switches the focused tab on.
        QTest::keyClick(tab, Qt::Key_Return);
        QVERIFY(tab->IsOn());
        // The drawbar's send is awaited; by then the tab's 255 has reached the module too.
        QTRY_COMPARE_WITH_TIMEOUT(rig.module.Value(1004), 16, kj65::test::kGenerousWaitMs);
        QCOMPARE(rig.module.Value(1130), 255);
        // Every control of the map must be reachable with the Tab key.
        for (const t_panel_control& c : ControlMap())
            QVERIFY2(rig.Control<QWidget>(c.param)->focusPolicy() & Qt::TabFocus, qPrintable(c.name));
    }

    void gatingH100WithPercOnShowsTheH100Labels()
    {
        PanelWindowRig rig;
        rig.Connect();
        // Gating 1 set on the organ reaches the window through the poll.
        rig.pair.SysEx().ChangeOnOrgan(1267, 1);
        ManualSection* upper = rig.window->Manuals[0];
        QCheckBox* busbar = rig.Control<QCheckBox>(1160);
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->Live().GatingState(), 1, kj65::test::kGenerousWaitMs);
        // In state 1 without Perc ON the busbar box is disabled, the mixtures drawbar enabled and
        // the envelope drawbar disabled.
        QVERIFY(!busbar->isEnabled());
        QVERIFY(rig.Control<Drawbar>(1009)->isEnabled());   // mixtures
        QVERIFY(!rig.Control<Drawbar>(1048)->isEnabled());  // envelope
        // Clicking Perc ON sends 255, labels the upper manual "H100 Percussion" and enables the
        // busbar boxes, 1187 included.
        QTest::mouseClick(rig.Control<TabSwitch>(1128), Qt::LeftButton);
        QCOMPARE(upper->LabelEnable1->text(), QStringLiteral("H100 Percussion"));
        QVERIFY(busbar->isEnabled());
        QVERIFY(rig.Control<QCheckBox>(1187)->isEnabled());
        QVERIFY(rig.TakeSent().contains(QStringLiteral("SetVal 1128 to 255")));
    }

    void f5UnderPresetRecallsPresetFive()
    {
        PanelWindowRig rig;
        rig.Connect();
        // F5 in the name edit recalls preset 5: the name is requested before 1268=5, and both
        // preset lists select 5.
        rig.window->EditPresetName->setFocus();
        QTest::keyClick(rig.window->EditPresetName, Qt::Key_F5);
        const QStringList sent = rig.TakeSent();
        QVERIFY2(sent.indexOf(QStringLiteral("9805?")) >= 0, qPrintable(sent.join(' ')));
        QVERIFY(sent.indexOf(QStringLiteral("1268=5")) > sent.indexOf(QStringLiteral("9805?")));
        QCOMPARE(rig.window->ComboBoxGetPreset->currentIndex(), 5);
        QCOMPARE(rig.window->ComboBoxSetPreset->currentIndex(), 5);
        QCOMPARE(rig.window->EditPresetName->text(), QStringLiteral("Preset 05"));
    }

    void storeToSevenLandsInBlock807()
    {
        PanelWindowRig rig;
        rig.Connect();
        // Drawbar 1002's value is expected at byte 2 of the stored record.
        rig.Control<Drawbar>(1002)->setValue(101);
        rig.window->EditPresetName->setText(QStringLiteral("Gospel"));
        // Store destination 7 puts the record in flash block 807.
        rig.window->ComboBoxSetPreset->setCurrentIndex(7);
        QTest::mouseClick(rig.window->BtnStorePreset, Qt::LeftButton);
        const QByteArray record = rig.module.Flash().mid(qsizetype(807) * VirtualModule::kFlashBlockSize, 512);
        QCOMPARE(int(quint8(record[2])), 101);
        // The name's length is at byte 192 and its bytes follow from 193.
        QCOMPARE(record.mid(193, quint8(record[192])), QByteArray("Gospel"));
        QVERIFY(rig.lines.contains(QStringLiteral("# Done!")));
    }

    void maskBoxesReadAndWrite1498()
    {
        PanelWindowRig rig;
        // 0x21 sets bits 0 and 5. Clicking bit 7 gives 0x21 | 0x80 = 0xA1, sent as 161 inside a
        // write-enable bracket at the end of the trace.
        rig.module.SetValue(1498, 0x21);
        rig.Connect();
        rig.window->PageControl1->setCurrentIndex(PanelWindow::kPresetsPage);
        QVERIFY(rig.window->CheckBits[0]->isChecked());
        QVERIFY(!rig.window->CheckBits[1]->isChecked());
        QVERIFY(rig.window->CheckBits[5]->isChecked());
        QTest::mouseClick(rig.window->CheckBits[7], Qt::LeftButton);
        QCOMPARE(rig.module.Value(1498), 0xA1);
        const QStringList sent = rig.TakeSent();
        QCOMPARE(sent.mid(sent.size() - 3), QStringList({"WEN=1", "1498=161", "WEN=0"}));
    }

    void hoveredKeyEndsItsOwnNoteAfterAnOctaveChange()
    {
        PanelWindowRig rig;
        rig.Connect();
        // The keyboard hint stays hidden while connected and shows again after disconnecting.
        QVERIFY(!rig.window->Keyboard->LabelKeyboardHint->isVisibleTo(rig.window.get()));
        KeyButton* c = rig.window->findChild<KeyButton*>(QStringLiteral("Button1"));
        QCOMPARE(c->text(), QStringLiteral("C"));
        // Entering the C key starts note 60 on channel 0. The octave then moves so C starts at 84,
        // yet leaving the key ends 60, the note it started.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), c->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(c, &enter);
        rig.window->Keyboard->ScrollOctave->setValue(7);
        QCOMPARE(rig.window->Keyboard->LabelCstart->text(), QStringLiteral("84"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(c, &leave);
        const QList<t_note_received> expected{{0, 60, 64}, {0, 60, 0}};
        QTRY_COMPARE_WITH_TIMEOUT(rig.pair.SysEx().Notes().Notes(), expected, kj65::test::kGenerousWaitMs);
    }

    void heldKeysEndOnModeSwitchAndDisconnect()
    {
        PanelWindowRig rig;
        rig.Connect();
        KeyboardStrip* kb = rig.window->Keyboard;
        // In toggle mode a click holds the key (shown bold); switching toggle mode off ends the
        // held note.
        kb->CheckBoxToggleKey->setChecked(true);
        rig.window->PageControl1->setCurrentIndex(1);  // the lower page plays channel 2
        QCOMPARE(kb->ComboBoxKBch->currentIndex(), 1);
        KeyButton* d = rig.window->findChild<KeyButton*>(QStringLiteral("Button2"));
        QTest::mouseClick(d, Qt::LeftButton);
        QVERIFY(d->font().bold());
        kb->CheckBoxToggleKey->setChecked(false);
        QVERIFY(!d->font().bold());
        kb->CheckBoxToggleKey->setChecked(true);
        // The key is held again and ended this time by disconnecting. Both starts and ends go out
        // as note 62 on channel 1, the lower page's channel.
        QTest::mouseClick(d, Qt::LeftButton);
        QTest::mouseClick(rig.window->BtnDisconnect, Qt::LeftButton);
        const QList<t_note_received> expected{{1, 62, 64}, {1, 62, 0}, {1, 62, 64}, {1, 62, 0}};
        QTRY_COMPARE_WITH_TIMEOUT(rig.pair.SysEx().Notes().Notes(), expected, kj65::test::kGenerousWaitMs);
        QVERIFY(rig.window->Keyboard->LabelKeyboardHint->isVisibleTo(rig.window.get()));
        QVERIFY(rig.window->BtnConnect->isVisibleTo(rig.window.get()));
    }

    void aChangeOnTheOrganAppearsWithinThePoll()
    {
        PanelWindowRig rig;
        rig.Connect();
        // Both organ changes appear through the poll alone, and nothing is sent back.
        rig.pair.SysEx().ChangeOnOrgan(1005, 70);
        rig.pair.SysEx().ChangeOnOrgan(1136, 255);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Control<Drawbar>(1005)->value(), 70, kj65::test::kGenerousWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(rig.Control<TabSwitch>(1136)->IsOn(), kj65::test::kGenerousWaitMs);
        QVERIFY(rig.TakeSent().filter(QStringLiteral("SetVal")).isEmpty());
        QVERIFY(rig.lines.filter(QStringLiteral("###")).isEmpty());
    }

    void hiddenPanelIgnoresTheEditorsShowCalls()
    {
        PanelWindowRig rig;
        EditorPanel* panel = rig.window.get();
        // While hidden, ShowPanelValue leaves the drawbar at 0, yet SetPanelValue still reaches
        // the live panel. Once shown again, ShowPanelValue moves the drawbar.
        rig.window->hide();
        panel->ShowPanelValue(1001, 55);
        QCOMPARE(rig.Control<Drawbar>(1001)->value(), 0);
        panel->SetPanelValue(1001, 55);
        QCOMPARE(rig.window->Live().PanelValue(1001), 55);
        rig.window->show();
        panel->ShowPanelValue(1001, 66);
        QCOMPARE(rig.Control<Drawbar>(1001)->value(), 66);
    }

    void backupButtonsSaveAndRestoreWhatTheModuleHolds()
    {
        PanelWindowRig rig;
        UpdateServices services(rig.ctx.log);
        // Both backup folders are the rig's temporary directory.
        rig.window->SetBackups(std::make_unique<PanelBackupTools>(rig.link, services, rig.dir.path(), rig.dir.path()));
        QVERIFY(!rig.window->BtnSaveVoices->isEnabled());  // nothing to back up from yet
        rig.Connect();
        // After connecting, every backup button and the last-preset edit are enabled.
        for (QWidget* w : std::initializer_list<QWidget*>{rig.window->BtnSaveVoices, rig.window->BtnRestoreVoices,
                                                          rig.window->BtnSavePresets, rig.window->BtnRestorePresets,
                                                          rig.window->EditLastPreset})
            QVERIFY(w->isEnabled());

        ChosenFile ports;
        // From here each file dialog is answered with ports.path.
        rig.window->Backups()->SetPorts(&ports);
        ports.path = rig.dir.filePath(QStringLiteral("voices.ini"));
        QTest::mouseClick(rig.window->BtnSaveVoices, Qt::LeftButton);
        QFile voices(ports.path);
        QVERIFY(voices.open(QIODevice::ReadOnly));
        // The voice file has PanelBackups::kVoiceScriptLines lines, each ended by CR LF.
        QCOMPARE(voices.readAll().count("\r\n"), PanelBackups::kVoiceScriptLines);

        const QString voicesPath = ports.path;
        ports.path = rig.dir.filePath(QStringLiteral("presets.dat"));
        // With 2 as the last preset, presets 0, 1 and 2 are saved, one 4096-byte block each.
        rig.window->EditLastPreset->setText(QStringLiteral("2"));
        QTest::mouseClick(rig.window->BtnSavePresets, Qt::LeftButton);
        QCOMPARE(QFileInfo(ports.path).size(), 3 * 4096);  // presets 0..2, a block each

        // Scramble upper voice 0 and preset 1, then restore both from the files.
        constexpr int kVoiceBlock = 790, kPresetBlock = 801, kBlock = 4096;
        const QByteArray voicesBefore = rig.module.Flash().mid(kVoiceBlock * kBlock, kBlock);
        const QByteArray presetBefore = rig.module.Flash().mid(kPresetBlock * kBlock, 512);
        // Drawbars 1000..1011 set to 99 are stored over voice 0 (901=0) and preset 1 (900=1), so
        // the flash differs before the restore.
        for (ParamNumber n = 1000; n < 1012; ++n)
            rig.module.SetValue(n, 99);
        QVERIFY(rig.link.Command(QStringLiteral("901=0"), 200).Ok());
        QVERIFY(rig.link.Command(QStringLiteral("900=1"), 200).Ok());
        QVERIFY(rig.module.Flash().mid(kVoiceBlock * kBlock, kBlock) != voicesBefore);
        QVERIFY(rig.module.Flash().mid(kPresetBlock * kBlock, 512) != presetBefore);

        ports.path = voicesPath;
        // Restoring voices brings block 790 back exactly.
        QTest::mouseClick(rig.window->BtnRestoreVoices, Qt::LeftButton);
        QCOMPARE(rig.module.Flash().mid(kVoiceBlock * kBlock, kBlock), voicesBefore);
        ports.path = rig.dir.filePath(QStringLiteral("presets.dat"));
        QTest::mouseClick(rig.window->BtnRestorePresets, Qt::LeftButton);
        // The restore lists all three presets for confirmation and then returns preset 1's record
        // as it was.
        QCOMPARE(ports.restoreList.size(), 3);  // presets 0..2 listed before they were sent
        QCOMPARE(rig.module.Flash().mid(kPresetBlock * kBlock, 512), presetBefore);
    }

    void positionIsKeptInTheSettings()
    {
        PanelWindowRig rig;
        rig.window->move(40, 30);
        // Closing the window stores its position in the settings.
        rig.window->close();
        QVERIFY(rig.settings.contains(QStringLiteral("PanelFormTop")));
        QVERIFY(rig.settings.contains(QStringLiteral("PanelFormLeft")));
    }
};

QTEST_MAIN(TestPanelWindow)
#include "tst_panel_window.moc"
