// The update/finalize window against the in-process virtual module: the lock of its timer, a full
// update from the sample files, full updates that fail, the three program variants, the EEPROM
// dump, the user name, the scan core, the DSP item and the Cancel of a running transfer.
// Questions and file dialogs are answered by a scripted prompter.
#include "link/link.h"
#include "module_stack.h"
#include "sim/sample_files.h"
#include "update/ui/update_window.h"
#include "update/update_services.h"
#include "test_waits.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

using namespace kj65;

namespace {

// Answers every question as told and records what was asked.
struct UpdateWindowAnswers : UpdateWindowPrompter {
    // The answer to every yes/no question except the Cancel button's question, which cancelAnswer
    // decides.
    t_answer yesNo = t_answer::yes;
    // Returned by every OK/Cancel question, such as the file-replace question and the SD-card
    // confirmation.
    bool okCancel = true;
    // Returned by every open dialog; the tests clear it when a dialog should count as cancelled.
    QString openFile;
    QString saveFile;
    // Every question, warning and sync-failure text in the order it came; tests check the first,
    // the last, or filter by prefix.
    QStringList asked;
    // The setup of every file dialog, so tests can check its title, folder, filter entry and file
    // name.
    QList<t_file_dialog> dialogs;
    std::function<void()> onQuestion;  // runs when a question is asked
    t_answer cancelAnswer = t_answer::no;  // to the question the Cancel button brings up

    t_answer AskYesNo(const QString& text) override
    {
        asked << text;
        // Matching on the prefix lets a test answer Cancel differently from the cable question
        // asked earlier in the same run.
        return text.startsWith(QLatin1String("Cancel the update?")) ? cancelAnswer : yesNo;
    }
    bool AskOkCancel(const QString& text) override
    {
        asked << text;
        // The hook runs before the answer is returned, so a test can change the module or rig
        // while the flow waits on the question.
        if (onQuestion)
            onQuestion();
        return okCancel;
    }
    void ShowWarning(const QString& text) override { asked << text; }
    void ShowSyncFailureBox(const QString& text) override { asked << text; }
    QString ChooseOpenFile(const t_file_dialog& d) override
    {
        dialogs << d;
        return openFile;
    }
    QString ChooseSaveFile(const t_file_dialog& d) override
    {
        dialogs << d;
        return saveFile;
    }
};

// The port dialog, confirmed with the pre-selection (MIDI), or the virtual serial device.
struct AcceptPorts : LinkPrompter {
    bool serial = false;
    // Always confirms the dialog. With serial set it switches to the serial device and picks its
    // first row; otherwise it keeps whatever the dialog pre-selected.
    bool ChoosePorts(PortChoice& choice) override
    {
        choice.useFtdi = serial;
        if (serial)
            choice.ftdiSelectedRow = 0;
        return true;
    }
};

// A virtual module on both links, the update services and the window, with the sample files in
// a demo folder.
struct UpdateWindowRig : test::ModuleStack {
    // Builds a fresh temporary folder for each rig. The sample files go into demo, which serves as
    // both of the first two folders, beside a user folder and a transcripts folder that the
    // transcript test reads.
    explicit UpdateWindowRig(t_update_variant variant = t_update_variant::updater, bool serial = false)
        : ModuleStack(test::t_rig_link::both)
    {
        ports.serial = serial;
        // The port prompter is set before anything connects, so the first connect uses it instead
        // of a real dialog.
        link.SetPrompter(&ports);
        module.SetBootMs(50);
        demo = dir.filePath(QStringLiteral("demo"));
        QString error;
        // The error text is not checked; a failure shows up later as missing files in the tests
        // that use them.
        sample_files::WriteSampleFiles(demo, &error);
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        t_update_window_setup setup;
        setup.variant = variant;
        setup.folders = {demo, demo, dir.filePath(QStringLiteral("user")), dir.filePath(QStringLiteral("transcripts"))};
        // This path is never created, so the DSP item cannot find its tool.
        setup.dreamAppDefault = dir.filePath(QStringLiteral("no-such-tool/DreamDFU.exe"));
        setup.editorFiles = dir.filePath(QStringLiteral("editor_files"));
        // The help item's request is captured here instead of opening anything, for the variant
        // test to compare.
        setup.showHelp = [this](const QString& path, const QString& title) { help = {path, title}; };
        window = std::make_unique<UpdateWindow>(link, services, settings, setup);
        t_update_window_peers peers;
        peers.log = &logWindow;
        window->SetPeers(peers);
        window->SetPrompter(&prompter);
        // Timings are set on the window's flows before any test starts a flow, so every update in
        // these tests runs with them.
        window->Flows().GetActivation().times = {300, 300, 50, 0, 50};
        window->Flows().reinitMs = 50;
        // Every services message is copied here; the tests search it, join it for failure output
        // and cut the summary out of it.
        QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
    }
    ~UpdateWindowRig()
    {
        // Resetting in the body destroys the window before any member or the base stack, while the
        // link, services and settings it was given still exist.
        window.reset();
    }
    void Connect()
    {
        window->ConnectMenuClick();
        QVERIFY(link.IsConnected());
    }
    // Lets the window's timer run once, after what is queued.
    void Tick()
    {
        // Queued events, such as the busy signal, are handled first so the timer's tick sees the
        // state they leave.
        QCoreApplication::processEvents();
        kj65::test::Tick(window->Timer1);
    }
    QString Text() const { return messages.join(QLatin1Char('\n')); }

    QTemporaryDir dir;
    QString demo;
    // Settings live in an ini file inside the temporary folder, so each rig starts from an empty
    // file of its own.
    QSettings settings{dir.filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat};
    AcceptPorts ports;
    UpdateServices services{ctx.log};
    UpdateWindowAnswers prompter;
    QWidget logWindow;
    QStringList help;  // the file and title the help item asked for
    std::unique_ptr<UpdateWindow> window;
    QStringList messages;
};

// Returns the lines between the last summary header and the next closing line of hashes. For
// example, a header at index 10, two step names and a closing line at 13 give mid(11, 2), the two
// names. It returns an empty list when no header was written.
QStringList SummaryOf(const QStringList& messages)
{
    const qsizetype from = messages.lastIndexOf(QStringLiteral("####### UPDATE SUMMARY #######"));
    if (from < 0)
        return {};
    return messages.mid(from + 1, messages.indexOf(QStringLiteral("##########################"), from) - from - 1);
}

}  // namespace

// Registering the enums lets QFETCH carry them in the data columns of the tests below.
Q_DECLARE_METATYPE(kj65::t_update_variant)
Q_DECLARE_METATYPE(kj65::ModuleFault)

class TestUpdateWindow : public QObject {
    Q_OBJECT

private slots:
    // The window applies the busy lock from its timer, so each change of busy state is awaited
    // with QTRY rather than checked at once.
    void busyLocksTheWindowWithinATickAndUnlocksAfter()
    {
        UpdateWindowRig rig;
        rig.window->show();
        QList<QWidget*> linkButtons{rig.window->BtnRefreshInfo, rig.window->BtnUpdateAll, rig.window->BtnDisconnect,
                                    rig.window->BtnResetKJ6, rig.window->BtnGetSaveEEPROMblock};
        // Not connected: only Connect and the EEPROM dump are offered.
        rig.Tick();
        QVERIFY(rig.window->BtnConnect->isEnabled());
        QVERIFY(!rig.window->BtnRefreshInfo->isEnabled());
        QVERIFY(!rig.window->GetBoardInfo1->isEnabled());

        rig.Connect();
        rig.Tick();
        for (QWidget* w : linkButtons)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(rig.window->UpdaterMenu->menuAction()->isEnabled());
        QVERIFY(rig.window->BtnDisconnect->isVisible());
        QVERIFY(!rig.window->BtnConnect->isVisible());

        rig.services.SetBusy(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window->BtnRefreshInfo->isEnabled(), kj65::test::kGenerousWaitMs);
        for (QWidget* w : linkButtons)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The lock covers menu actions as well as buttons, so keyboard shortcuts cannot start a
        // flow either.
        for (QAction* a : {rig.window->UpdaterMenu->menuAction(), rig.window->GetBoardInfo1, rig.window->ReInit1,
                           rig.window->OpenandExecuteINImenu, rig.window->AllAutobyScript1})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        // A click that slips through before the lock starts nothing.
        const qsizetype before = rig.messages.size();
        // Called directly to mimic a click that arrives before the lock has disabled the button;
        // an unchanged message count shows nothing started.
        rig.window->BtnRefreshInfoClick();
        QCOMPARE(rig.messages.size(), before);

        rig.services.SetBusy(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->BtnRefreshInfo->isEnabled(), kj65::test::kGenerousWaitMs);
        for (QWidget* w : linkButtons)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(rig.window->UpdaterMenu->menuAction()->isEnabled());

        // Without a link the lock holds Connect too: no second connect while one runs.
        rig.window->CloseConnectionMenuClick();
        rig.Tick();
        QVERIFY(rig.window->BtnConnect->isEnabled());
        rig.services.SetBusy(true);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.window->BtnConnect->isEnabled(), kj65::test::kGenerousWaitMs);
        rig.services.SetBusy(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->BtnConnect->isEnabled(), kj65::test::kGenerousWaitMs);
    }

    void fullUpdateFromTheSampleFilesEndsWithTheSummaryAndAFinalizedBoard_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("midi") << false;
        QTest::newRow("serial") << true;
    }
    void fullUpdateFromTheSampleFilesEndsWithTheSummaryAndAFinalizedBoard()
    {
        QFETCH(bool, serial);
        UpdateWindowRig rig(t_update_variant::updater, serial);
        rig.window->show();
        rig.Connect();
        rig.Tick();
        // After connecting, the device-type radio button follows the board that was read, here the
        // Plexi expander.
        QVERIFY(rig.window->RadioButtonPlexiExpander->isChecked());
        // Watch the status bar while the update runs.
        QStringList transferLines;
        // The 5 ms watch can only fire while the update itself lets events run, because mouseClick
        // returns after the whole update has ended. Only distinct lines showing a kB count are
        // kept.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString line = rig.window->TransferLine();
            if (line.contains(QLatin1String(" kB")) && !transferLines.contains(line))
                transferLines << line;
        });
        watch.start(5);

        QTest::mouseClick(rig.window->BtnUpdateAll, Qt::LeftButton);
        watch.stop();

        QVERIFY2(rig.messages.contains(QStringLiteral("Update done!")), qPrintable(rig.Text()));
        QVERIFY2(!rig.Text().contains(QLatin1String("ERROR")), qPrintable(rig.Text()));
        // An FPGA image activated in the same run is not listed.
        QCOMPARE(SummaryOf(rig.messages),
                 QStringList({"Firmware", "EEPROM (Defaults)", "Scan Driver", "Wavesets", "Taperings", "FIR coefficients",
                              "Presets", "Basic CC Sets", "Custom CC Sets"}));
        // The cable question is the first thing asked during a full update.
        QVERIFY(rig.prompter.asked.first().startsWith(QLatin1String("Please remove all MIDI DIN cables")));
        QVERIFY(rig.link.IsConnected());
        QVERIFY(rig.link.BoardInfo.IsFinalized);
        // Only the first five characters of the shown firmware text are compared with the sample
        // version.
        QCOMPARE(rig.window->EditFirmwareVersion->text().left(5), QString::fromLatin1(sample_files::kFirmwareVersion));
        QCOMPARE(rig.window->EditFPGAversion->text(), QString::fromLatin1(sample_files::kFpgaVersion));
        QVERIFY(!rig.services.IsBusy());
        QVERIFY(!rig.services.UploadRecord.ScriptRunning);
        QVERIFY(!transferLines.isEmpty());
        // At least one progress line must name the main image and end with the time left.
        QVERIFY2(std::any_of(transferLines.begin(), transferLines.end(),
                             [](const QString& l) { return l.startsWith(QLatin1String("kj6_main.bin ")) && l.endsWith(QLatin1String(" left")); }),
                 qPrintable(transferLines.join(QLatin1Char('\n'))));

        // One more tick lets the window repaint its finalized state, which the checks below read.
        rig.Tick();
        QVERIFY(rig.window->PanelFinalized->styleSheet().contains(QLatin1String("rgb(0, 255, 0)")));
        QVERIFY(!rig.window->LabelActivatePending->isVisible());
        QVERIFY(rig.window->BtnUpdateAll->isEnabled());
        QVERIFY(!rig.window->BtnFinalize->isVisible());  // finalized, nothing pending
        QVERIFY(rig.window->TransferLine().startsWith(QLatin1String("Move button")));
    }

    // Each row names the failure message expected, whether the cable question was reached, and the
    // summary expected. The silent module fails at sync before asking anything. A module that goes
    // silent after the board read fails the pre-flight after the question. With the script file
    // missing, the run fails but still writes a summary saying no step completed.
    void fullUpdateThatCannotRunReportsTheFailureAndNoSummary_data()
    {
        QTest::addColumn<ModuleFault>("fault");
        QTest::addColumn<bool>("withScripts");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("asked");  // whether the cable question came
        QTest::addColumn<QStringList>("summary");  // empty: none is written
        QTest::newRow("silent module") << ModuleFault::silence << true << "ERROR: Sync failed!" << false << QStringList();
        // The pre-flight gets no answer to whether the module may take the sample files.
        QTest::newRow("silent after the board read")
            << ModuleFault::silent_after_connect << true << "ERROR: Pre-flight check failed, nothing sent." << true
            << QStringList();
        QTest::newRow("scripts missing") << ModuleFault::none << false << "ERROR: Update failed!" << true
                                         << QStringList{"No update step completed."};
    }
    void fullUpdateThatCannotRunReportsTheFailureAndNoSummary()
    {
        QFETCH(ModuleFault, fault);
        QFETCH(bool, withScripts);
        QFETCH(QString, failure);
        QFETCH(bool, asked);
        QFETCH(QStringList, summary);
        UpdateWindowRig rig;
        rig.Connect();
        // Removing the script from the demo folder makes the update fail after the cable question
        // while the module itself answers normally.
        if (!withScripts)
            QFile::remove(rig.demo + QStringLiteral("/update_script.ini"));
        // The fault is set after connecting, so the connect itself succeeds.
        rig.SetFault(fault);
        rig.window->AllbyUpdaterScript1Click();
        QVERIFY2(rig.messages.contains(failure), qPrintable(rig.Text()));
        QVERIFY2(!rig.messages.contains(QStringLiteral("Update done!")), qPrintable(rig.Text()));
        QVERIFY(!rig.messages.contains(QStringLiteral("No updates done, device is up to date.")));
        QCOMPARE(SummaryOf(rig.messages), summary);
        QCOMPARE(!rig.prompter.asked.isEmpty(), asked);
        QVERIFY(!rig.services.IsBusy());
        QVERIFY(!rig.services.UploadRecord.ScriptRunning);
        // Clearing the fault before the rig is destroyed keeps the teardown from running against a
        // faulty module.
        rig.SetFault(ModuleFault::none);
    }

    void fullUpdateAgainstAModuleThatRefusesTheActivationFails_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("midi") << false;
        QTest::newRow("serial") << true;
    }
    void fullUpdateAgainstAModuleThatRefusesTheActivationFails()
    {
        QFETCH(bool, serial);
        UpdateWindowRig rig(t_update_variant::updater, serial);
        rig.window->show();
        rig.Connect();
        rig.SetFault(ModuleFault::refuse_activation);
        rig.window->AllbyUpdaterScript1Click();
        // The refusal is reported with the module's own "8501=" reply text.
        QVERIFY2(rig.Text().contains(QLatin1String("ERROR: KJ6 responded 8501=")), qPrintable(rig.Text()));
        QVERIFY2(rig.messages.contains(QStringLiteral("ERROR: Update failed!")), qPrintable(rig.Text()));
        QVERIFY2(!rig.messages.contains(QStringLiteral("Update done!")), qPrintable(rig.Text()));
        QVERIFY(!rig.messages.contains(QStringLiteral("No updates done, device is up to date.")));
        // What was not activated is not listed as updated.
        const QStringList summary = SummaryOf(rig.messages);
        // Firmware and EEPROM both depend on activation, so neither may appear in the summary.
        QVERIFY2(!summary.contains(QStringLiteral("Firmware")) && !summary.contains(QStringLiteral("EEPROM (Defaults)")),
                 qPrintable(summary.join(QLatin1Char('\n'))));
        QVERIFY(!rig.link.BoardInfo.IsFinalized);
        rig.Tick();
        QVERIFY(!rig.window->PanelFinalized->styleSheet().contains(QLatin1String("rgb(0, 255, 0)")));
        QVERIFY(!rig.services.IsBusy());
        rig.SetFault(ModuleFault::none);
    }

    void cancellingTheCableQuestionLeavesTheWindowUnlocked()
    {
        UpdateWindowRig rig;
        rig.Connect();
        // Answering No to the cable question ends the run before any script starts, which the
        // missing "Running script" text confirms.
        rig.prompter.yesNo = t_answer::no;
        rig.window->AllbyUpdaterScript1Click();
        rig.Tick();
        QVERIFY(!rig.services.IsBusy());
        QVERIFY(!rig.services.UploadRecord.ScriptRunning);
        QVERIFY(rig.window->BtnUpdateAll->isEnabled());
        QVERIFY(!rig.window->LabelActivatePending->isVisible());
        QVERIFY(!rig.Text().contains(QLatin1String("Running script")));
    }

    void customOrganShowsTheNoticeAndAsksForItsScript()
    {
        UpdateWindowRig rig;
        rig.Connect();
        // Choosing the custom-organ button makes the update show the custom-setup notice, ask for
        // a configuration script, and open the script dialog in the demo folder.
        rig.window->RadioButtonCustomOrgan->setChecked(true);
        rig.window->AllbyUpdaterScript1Click();
        QVERIFY(rig.messages.contains(QStringLiteral("######## CUSTOM SETUP ########")));
        QVERIFY(rig.prompter.asked.contains(QStringLiteral(
            "Non-standard KJ6.5 device detected. Do you want to run a custom configuration file for your device?")));
        QCOMPARE(rig.prompter.dialogs.last().title, QStringLiteral("Open INI Script:"));
        QCOMPARE(rig.prompter.dialogs.last().folder, rig.demo);
        // The prompter's open file is empty here, so no script runs and the update still counts as
        // done.
        QVERIFY(rig.messages.contains(QStringLiteral("Update done!")));  // no script chosen: nothing failed
        // Both board type codes are checked to map to the custom-organ device type.
        QCOMPARE(DeviceTypeFor(3), t_device_type::custom_organ);  // t_custom_fatar
        QCOMPARE(DeviceTypeFor(4), t_device_type::custom_organ);  // t_custom_sr61
    }

    void variantsDifferInCaptionMenusAndFinalize_data()
    {
        QTest::addColumn<t_update_variant>("variant");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("updaterMenu");
        QTest::addColumn<bool>("editorMenu");
        QTest::addColumn<bool>("windowMenu");
        QTest::addColumn<bool>("finalizeWhenFinalized");  // BtnFinalize shown on a finalized board
        QTest::addColumn<QString>("helpFile");
        // The expected captions, menu visibility, Finalize rule and help file for each of the
        // three variants.
        QTest::newRow("editor") << t_update_variant::editor << "KJ6.5 Update/Finalize Version 5.625" << false << true
                                << true << true << "help_finalize.txt";
        QTest::newRow("panel") << t_update_variant::panel << "KJ6.5 Update/Finalize" << true << true << true << true
                               << "help_finalize.txt";
        QTest::newRow("updater") << t_update_variant::updater << "KJ6.5 Updater Version 5.622" << true << false << false
                                 << false << "help_updater.txt";
    }
    void variantsDifferInCaptionMenusAndFinalize()
    {
        QFETCH(t_update_variant, variant);
        QFETCH(QString, caption);
        QFETCH(bool, updaterMenu);
        QFETCH(bool, editorMenu);
        QFETCH(bool, windowMenu);
        QFETCH(bool, finalizeWhenFinalized);
        QFETCH(QString, helpFile);
        UpdateWindowRig rig(variant);
        UpdateWindow& w = *rig.window;
        w.show();
        QCOMPARE(w.windowTitle(), caption);
        w.HelpWindow2->trigger();
        // The help request joins the editor-files folder with the variant's help file and always
        // uses the title "Update Instructions".
        QCOMPARE(rig.help, QStringList({rig.dir.filePath("editor_files/" + helpFile), "Update Instructions"}));
        QCOMPARE(w.UpdaterMenu->menuAction()->isVisible(), updaterMenu);
        QCOMPARE(w.EditorUpdateMenu->menuAction()->isVisible(), editorMenu);
        QCOMPARE(w.PanelMenu->menuAction()->isVisible(), windowMenu);
        // Windows the program does not have stay disabled; the log window opens.
        QVERIFY(!w.ParameterEditor1->isEnabled());
        QVERIFY(!w.OpenMIDICCEditor1->isEnabled());
        QVERIFY(w.LogWindow2->isEnabled());
        w.LogWindow1->trigger();
        QVERIFY(rig.logWindow.isVisible());
        // No key is claimed twice, and the hidden SD-card menu claims none.
        QMap<QString, QString> keys;
        for (QAction* a : w.findChildren<QAction*>()) {
            const QString key = a->shortcut().toString();
            if (key.isEmpty())
                continue;
            QVERIFY2(!keys.contains(key), qPrintable(key + " " + a->objectName() + " " + keys.value(key)));
            keys.insert(key, a->objectName());
        }
        // Ctrl+Shift+A is claimed only when the editor menu is visible, while Ctrl+Alt+A is
        // claimed by some action in every variant.
        QCOMPARE(keys.contains(QStringLiteral("Ctrl+Shift+A")), editorMenu);
        QCOMPARE(keys.value(QStringLiteral("Ctrl+Alt+A")).isEmpty(), false);

        rig.Connect();
        rig.Tick();
        QVERIFY(rig.link.BoardInfo.IsFinalized);
        // The virtual module reads as finalized after connecting, so Finalize shows only in the
        // variants whose rule allows it.
        QCOMPARE(w.BtnFinalize->isVisible(), finalizeWhenFinalized);
        // Setting the pending flag directly shows Finalize, enabled and with its hint, in every
        // variant.
        rig.services.UploadRecord.ActivationPending = true;
        rig.Tick();
        QVERIFY(w.BtnFinalize->isVisible());
        QVERIFY(w.BtnFinalize->isEnabled());
        QCOMPARE(w.LabelActivatePending->text(), QStringLiteral("Click \"Finalize\" when ALL necessary files have been uploaded!"));
    }

    void firmwareUploadThenFinalizeActivatesRestartsAndFinalizes()
    {
        UpdateWindowRig rig;
        rig.Connect();
        rig.prompter.openFile = rig.demo + QStringLiteral("/firmware.bin");
        // Item 1 is the firmware upload, which opens its dialog on filter entry 2 in the demo
        // folder.
        rig.window->UpdateviaMIDIorFTDIDeviceClick(1);
        QCOMPARE(rig.prompter.dialogs.first().title, QStringLiteral("Open Firmware Flash BIN File:"));
        QCOMPARE(rig.prompter.dialogs.first().filterEntry, 2);
        QCOMPARE(rig.prompter.dialogs.first().folder, rig.demo);
        for (const char* line : {"Firmware Update OK", "Click \"Finalize\" to activate updates.", "File upload to KJ6.5 OK."})
            QVERIFY2(rig.messages.contains(QString::fromLatin1(line)), line);
        rig.Tick();
        QVERIFY(rig.window->LabelActivatePending->isVisibleTo(rig.window.get()));
        QVERIFY(!rig.window->BtnFinalize->isHidden());
        // A successful upload clears the finalized flag and shows the pending-activation hint.
        QVERIFY(!rig.link.BoardInfo.IsFinalized);  // an upload clears the flag

        // Finalize asks the OK/Cancel reboot question, which is answered OK. The module is then
        // rebooted and activated, the device's configuration script runs, and the board reads as
        // finalized with the new firmware and the same owner name.
        rig.window->BtnFinalizeClick();
        QVERIFY(rig.prompter.asked.contains(
            QStringLiteral("Firmware/EEPROM not activated. Click OK to ReBoot KJ6.5 and activate firmware.")));
        QVERIFY2(rig.messages.contains(QStringLiteral("Activate new Firmware and Reboot")), qPrintable(rig.Text()));
        QVERIFY(rig.messages.contains(QStringLiteral("Finalizing...")));
        QVERIFY(rig.Text().contains(QLatin1String("Running script \"config_plexi_expander.ini\"")));
        QVERIFY(!rig.Text().contains(QLatin1String("ERROR")));
        QVERIFY(rig.link.IsConnected());
        QVERIFY(rig.link.BoardInfo.IsFinalized);
        QCOMPARE(rig.link.BoardInfo.FirmwareVersionStr.left(5), QString::fromLatin1(sample_files::kFirmwareVersion));
        QCOMPARE(rig.link.BoardInfo.UserName, QStringLiteral("Virtual Organist"));  // the owner is kept
        QVERIFY(!rig.services.UploadRecord.ActivationPending);
        rig.Tick();
        // With the board finalized and nothing pending, the updater variant hides Finalize again.
        QVERIFY(rig.window->BtnFinalize->isHidden());  // the updater's rule: finalized, nothing pending
    }

    void sdCardUpdateSendsItsCommandOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void sdCardUpdateSendsItsCommandOnlyWhenConfirmed()
    {
        QFETCH(bool, confirmed);
        UpdateWindowRig rig(t_update_variant::editor);
        rig.Connect();
        rig.prompter.okCancel = confirmed;
        rig.messages.clear();
        // With debug messages on, the sent commands reach the link log, where the lines are
        // collected and searched.
        rig.ctx.state.DebugMessages = true;  // the log then shows what was sent
        QStringList log;
        QObject::connect(&rig.ctx.log, &LinkLog::linesAppended, [&](const QStringList& lines) { log << lines; });
        rig.window->UpdateViaSDClick(3);
        QCOMPARE(rig.prompter.asked.last(),
                 QStringLiteral("Confirm KJ6 Update from SD card. Check Message field for further instructions."));
        // The follow-up hints and the UPD2=1 command appear only when the confirmation is answered
        // OK.
        QCOMPARE(rig.messages.contains(QStringLiteral("Click \"ReInit\" to refresh values.")), confirmed);
        QCOMPARE(rig.messages.contains(QStringLiteral("If using USB MIDI, please close")), confirmed);
        QCOMPARE(log.join('\n').contains(QLatin1String("UPD2=1")), confirmed);

        if (!confirmed)
            return;
        // A module that does not accept the command started nothing.
        rig.SetFault(ModuleFault::err);
        rig.messages.clear();
        rig.window->UpdateViaSDClick(3);
        QVERIFY2(rig.messages.contains(QStringLiteral("ERROR: SD card update not started!")), qPrintable(rig.Text()));
        QVERIFY(!rig.messages.contains(QStringLiteral("Done.")));
        rig.SetFault(ModuleFault::none);
    }

    // The advanced commands, each what it sends and what it says.
    void advancedCommandsSendTheirCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("said");
        QTest::newRow("ReInit") << "ReInit" << "RLD=1" << "Reload Init Values";
        QTest::newRow("ReBoot") << "ReBoot" << "RST=1" << "";
        QTest::newRow("Initialize Presets") << "InitPresets" << "DFI=1" << "Presets initialized.";
        QTest::newRow("Execute INI file") << "ExecuteIni" << "1010=42" << "";
    }
    void advancedCommandsSendTheirCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, sent);
        QFETCH(QString, said);
        // Every command runs over the serial link. The ini file, written with CRLF line ends, sets
        // value 1010 to 42 between WEN=1 and WEN=0, and the open dialog returns it for the Execute
        // INI row.
        UpdateWindowRig rig(t_update_variant::updater, true);
        rig.Connect();
        QFile ini(rig.dir.filePath(QStringLiteral("values.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("WEN=1\r\n1010=42\r\nWEN=0\r\n");
        ini.close();
        rig.prompter.openFile = ini.fileName();
        rig.ctx.state.DebugMessages = true;  // the log then shows what was sent
        QStringList log;
        QObject::connect(&rig.ctx.log, &LinkLog::linesAppended, [&](const QStringList& lines) { log << lines; });
        rig.messages.clear();

        // The data rows pick their click handler by name; at() throws on a name with no entry, so
        // each row must use a key from this map.
        const std::map<QString, std::function<void()>> clicks = {
            {QStringLiteral("ReInit"), [&] { rig.window->BtnReInitClick(); }},
            {QStringLiteral("ReBoot"), [&] { rig.window->BtnRebootClick(); }},
            {QStringLiteral("InitPresets"), [&] { rig.window->InitPresets1Click(); }},
            {QStringLiteral("ExecuteIni"), [&] { rig.window->BtnExecuteScriptClick(); }},
        };
        clicks.at(command)();
        QVERIFY2(log.join('\n').contains(sent), qPrintable(log.join('\n')));
        if (!said.isEmpty())
            QVERIFY2(rig.messages.contains(said), qPrintable(rig.Text()));
        QVERIFY2(!rig.Text().contains(QLatin1String("ERROR")), qPrintable(rig.Text()));
        // Even the reboot row must end with the link open again and the services idle.
        QVERIFY(rig.link.IsConnected());  // a restart ends with the module back and read
        QVERIFY(!rig.services.IsBusy());
        // Executing the ini file must leave the module holding the value the file set.
        if (command == QLatin1String("ExecuteIni"))
            QCOMPARE(rig.module.Value(1010), 42);
    }

    void reInitOfAModuleThatStopsAnsweringSaysSo()
    {
        UpdateWindowRig rig(t_update_variant::updater, true);
        rig.Connect();
        // The module goes silent only after connecting, so the reload itself is sent and the wait
        // afterwards fails.
        rig.SetFault(ModuleFault::silence);
        rig.messages.clear();
        rig.window->BtnReInitClick();
        QVERIFY2(rig.messages.contains(QStringLiteral("ERROR: The module did not answer after the reload!")),
                 qPrintable(rig.Text()));
        QVERIFY(!rig.messages.contains(QStringLiteral("Done.")));
        rig.SetFault(ModuleFault::none);
    }

    void saveEepromWritesOnlyWhatWasRead()
    {
        UpdateWindowRig rig;
        const QString path = rig.dir.filePath(QStringLiteral("user/eeprom_new.bin"));
        rig.prompter.saveFile = path;

        // Not connected: the read fails, no file, and the failure is said.
        rig.window->BtnGetSaveEEPROMblockClick();
        QVERIFY(!QFile::exists(path));
        QVERIFY2(rig.messages.contains(QStringLiteral("ERROR: EEPROM read failed, no file written.")), qPrintable(rig.Text()));
        QVERIFY(!rig.messages.contains(QStringLiteral("Done.")));
        QVERIFY(!rig.services.IsBusy());
        const t_file_dialog& d = rig.prompter.dialogs.first();
        QCOMPARE(d.title, QStringLiteral("Save EEPROM content to BIN file:"));
        // The dialog opens on filter entry 5, and the test checks that filters.at(4) is the BIN
        // filter.
        QCOMPARE(d.filterEntry, 5);
        QCOMPARE(QString::fromLatin1(d.filters.at(4).name), QStringLiteral("BIN"));
        QCOMPARE(d.fileName, QStringLiteral("eeprom_new.bin"));

        rig.Connect();
        // Each byte gets i * 7 truncated to a char, a pattern that differs from the zero fill used
        // further down.
        for (int i = 0; i < VirtualModule::kEepromSize; ++i)
            rig.module.Eeprom()[i] = char(i * 7);
        rig.window->BtnGetSaveEEPROMblockClick();
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), rig.module.Eeprom().left(VirtualModule::kEepromSize));
        written.close();

        // The file exists now: "Cancel" to the question keeps it and leaves the lamp off.
        rig.prompter.okCancel = false;
        // After zeroing, a rewrite would change the file, so a file that still differs from the
        // module's EEPROM shows that Cancel kept it.
        rig.module.Eeprom().fill('\0');
        rig.window->BtnGetSaveEEPROMblockClick();
        QCOMPARE(rig.prompter.asked.last(), QStringLiteral("File exists. Replace?"));
        QVERIFY(!rig.services.IsBusy());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll() != rig.module.Eeprom().left(VirtualModule::kEepromSize));
    }

    void newUserNameIsSentOnlyWhenItFitsTheCommand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sent");
        // Surrounding blanks are trimmed before sending; a double quote or a control character
        // stops the send and the message says "not sent".
        QTest::newRow("letters, blanks around") << "  Organ Maker " << true;
        QTest::newRow("double quote") << "Organ\" X" << false;
        QTest::newRow("control character") << "Organ\tX" << false;
    }
    void newUserNameIsSentOnlyWhenItFitsTheCommand()
    {
        QFETCH(QString, name);
        QFETCH(bool, sent);
        UpdateWindowRig rig;
        rig.Connect();
        const QString before = rig.link.BoardInfo.UserName;
        rig.window->EditNewUserName->setText(name);
        rig.window->BtnSendUserNameClick();
        // Refreshing reads the name back from the module, so the check sees what the module holds,
        // not the edit field.
        rig.window->BtnRefreshInfoClick();
        QCOMPARE(rig.link.BoardInfo.UserName, sent ? name.trimmed() : before);
        QCOMPARE(rig.Text().contains(QLatin1String("not sent")), !sent);
    }

    void scanCoreLongerThanTheLoaderIsRefused()
    {
        UpdateWindowRig rig(t_update_variant::updater, true);
        rig.Connect();
        rig.Tick();
        QVERIFY(rig.window->BtnSendCore->isEnabled());  // serial link open
        const QString path = rig.dir.filePath(QStringLiteral("core.dat"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One longword more than the module's limit, at 4 bytes each, makes the core too long to
        // send.
        f.write(QByteArray((VirtualModule::kScanCoreMaxWords + 1) * 4, '\x11'));
        f.close();
        rig.prompter.openFile = path;
        // The flow refuses before sending: it returns false and reports nothing sent or read, and
        // the link stays open.
        QVERIFY(!rig.window->Flows().SendScanCore());
        QVERIFY2(rig.Text().contains(QLatin1String("nothing sent")), qPrintable(rig.Text()));
        QVERIFY(!rig.Text().contains(QLatin1String("Longwords read")));
        QVERIFY(rig.link.IsConnected());
    }

    void dspItemWithoutTheToolCountsAsFailure()
    {
        UpdateWindowRig rig;
        rig.Connect();
        // Item 9 needs the tool configured at the missing path, so it fails with "not found!" and
        // the general failure warning.
        rig.window->UpdateviaMIDIorFTDIDeviceClick(9);
        QVERIFY2(rig.Text().contains(QLatin1String("not found!")), qPrintable(rig.Text()));
        QVERIFY(rig.messages.contains(QStringLiteral("WARNING: Update failed or cancelled!")));
        QVERIFY(!rig.messages.contains(QStringLiteral("File upload to KJ6.5 OK.")));
    }

    void taperingsUploadsTheWholeGroupFromTheChosenFile()
    {
        UpdateWindowRig rig;
        rig.Connect();
        rig.prompter.openFile = rig.demo + QStringLiteral("/taper1.dat");
        // Choosing taper1 for item 6 sends the four taper files of the group, one after another.
        rig.window->UpdateviaMIDIorFTDIDeviceClick(6);
        QVERIFY(rig.messages.contains(QStringLiteral("File upload to KJ6.5 OK.")));
        QCOMPARE(rig.Text().count(QLatin1String("Sending Taper file")), 4);
        QFile taper4(rig.demo + QStringLiteral("/taper4.dat"));
        QVERIFY(taper4.open(QIODevice::ReadOnly));
        // The last taper file must land in flash at sector 958 of 4096 bytes, byte for byte.
        QCOMPARE(rig.module.Flash().mid(958 * 4096, 4096), taper4.readAll());
        QCOMPARE(rig.prompter.dialogs.first().title, QStringLiteral("Locate Taper1.DAT File:"));
        QCOMPARE(rig.prompter.dialogs.first().filterEntry, 1);
    }

    void cancelAsksAtTheNextBlockAndStopsOnlyOnYes_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("yes");
        QTest::newRow("midi, No") << false << false;
        QTest::newRow("midi, Yes") << false << true;
        QTest::newRow("serial, No") << true << false;
        QTest::newRow("serial, Yes") << true << true;
    }
    void cancelAsksAtTheNextBlockAndStopsOnlyOnYes()
    {
        QFETCH(bool, serial);
        QFETCH(bool, yes);
        UpdateWindowRig rig(t_update_variant::updater, serial);
        // Changing this virtual-module setting makes the message about the FPGA image being half
        // written apply when the run is cancelled.
        rig.module.SetShadowMemory(false);
        rig.Connect();
        rig.prompter.openFile = rig.demo + QStringLiteral("/kj6_main.bin");
        rig.prompter.cancelAnswer = yes ? t_answer::yes : t_answer::no;
        // Press Cancel as soon as the first blocks have gone.
        QTimer press;
        // Polls every millisecond and presses Cancel once, as soon as the button is enabled.
        // Stopping first prevents a second press while the question is open.
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (rig.window->BtnCancel->isEnabled()) {
                press.stop();
                rig.window->BtnCancelClick();
            }
        });
        press.start(1);
        // Item 3 uploads the FPGA image, the main image file chosen above.
        const bool ok = rig.window->Flows().SingleFileUpload(3, true);
        press.stop();
        const QStringList questions = rig.prompter.asked.filter(QStringLiteral("Cancel the update?"));
        // Exactly one Cancel question is asked, and it names what the module holds mid-transfer
        // and warns against powering off.
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().contains(QLatin1String("The FPGA sound engine image is half written")) &&
                     questions.first().contains(QLatin1String("Do not power off the module")),
                 qPrintable(questions.first()));
        // Yes stops the upload, which then reports failure; No lets it finish.
        QCOMPARE(ok, !yes);
        if (yes) {
            QVERIFY2(rig.messages.contains(QStringLiteral("Update cancelled. What the module holds now:")), qPrintable(rig.Text()));
            QVERIFY(rig.Text().contains(QLatin1String("- The FPGA sound engine image is half written")));
            QVERIFY(rig.messages.contains(QStringLiteral("WARNING: Update failed or cancelled!")));
        } else {
            QVERIFY(rig.messages.contains(QStringLiteral("Not cancelled, the update goes on.")));
            QVERIFY(rig.messages.contains(QStringLiteral("File upload to KJ6.5 OK.")));
        }
        QVERIFY(!rig.services.IsBusy());
        rig.Tick();
        // Once idle, the next tick disables Cancel again.
        QVERIFY(!rig.window->BtnCancel->isEnabled());
    }

    void statusLineShowsTheFileAndTheWholeUpdateAndNoHintWhileBusy()
    {
        UpdateWindowRig rig;
        rig.Connect();
        rig.window->show();
        rig.prompter.openFile = rig.demo + QStringLiteral("/waveset0.bin");
        QString lineBetweenFiles;
        QString messageAfterHint = QStringLiteral("(none)");
        // When the fourth wave file starts, the third has just finished. The watch reads the
        // transfer line at that moment, then sends a status-tip hint while the window is busy and
        // records what the status bar shows.
        QMetaObject::Connection watch =
            QObject::connect(&rig.services, &UpdateServices::messageAdded, [&](const QString& m) {
                if (m != QLatin1String("Sending Wave file \"waveset3.bin\"..."))
                    return;
                lineBetweenFiles = rig.window->TransferLine();
                QStatusTipEvent hint(QStringLiteral("Update Firmware only (Controller)"));
                QCoreApplication::sendEvent(rig.window.get(), &hint);
                messageAfterHint = rig.window->StatusBar1->currentMessage();
            });
        // Item 5 with waveset0 chosen sends the whole wave group; the connection is removed before
        // the hint is sent again later.
        QVERIFY(rig.window->Flows().SingleFileUpload(5, false));
        QObject::disconnect(watch);
        // The group's third file is done: its line, and the time the other five take.
        static const QRegularExpression line(QStringLiteral(
            "^waveset2\\.bin 16/16 kB, [0-9.]+ kB/s, 0:00 left \\| update: \\d+:\\d\\d left$"));
        QVERIFY2(line.match(lineBetweenFiles).hasMatch(), qPrintable(lineBetweenFiles));
        // While busy, the hint must not replace the status bar's message.
        QCOMPARE(messageAfterHint, QString());
        // Idle again: hints show.
        QStatusTipEvent hint(QStringLiteral("Update Firmware only (Controller)"));
        QCoreApplication::sendEvent(rig.window.get(), &hint);
        QCOMPARE(rig.window->StatusBar1->currentMessage(), QStringLiteral("Update Firmware only (Controller)"));
    }

    void everyUpdateLeavesATranscriptAndSaysWhere()
    {
        UpdateWindowRig rig;
        rig.Connect();
        rig.prompter.openFile = rig.demo + QStringLiteral("/fir_coe.dat");
        QVERIFY(rig.window->Flows().SingleFileUpload(7, false));
        const QDir folder(rig.dir.filePath(QStringLiteral("transcripts")));
        const QStringList files = folder.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Exactly one transcript is written, named to end with the board's FPGA serial, and its
        // full native path is reported in a message.
        QVERIFY2(files.first().endsWith(QStringLiteral("_serial-%1.txt").arg(rig.link.BoardInfo.FPGAserial)),
                 qPrintable(files.first()));
        QVERIFY(rig.messages.contains(QStringLiteral("Transcript of this update: ") +
                                      QDir::toNativeSeparators(folder.filePath(files.first()))));
        QFile file(folder.filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("Sending FIR COE file \"fir_coe.dat\"..."));
        QVERIFY(text.contains("File upload to KJ6.5 OK."));
        // A cancelled file dialog is no update and leaves no transcript.
        rig.prompter.openFile.clear();
        // An empty open file counts as a cancelled dialog: the flow returns false and the
        // transcript count stays at one.
        QVERIFY(!rig.window->Flows().SingleFileUpload(7, false));
        QCOMPARE(folder.entryList(QDir::Files).size(), 1);
    }
};

QTEST_MAIN(TestUpdateWindow)
#include "tst_update_window.moc"
