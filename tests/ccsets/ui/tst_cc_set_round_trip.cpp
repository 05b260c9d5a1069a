// A CC set edited in CcSetWindow, stored to set 9 of kj65-sim, read back and saved as CSV and DAT
// gives the same files as kj65 read-cc-set and kj65 cc-convert, over the serial link (a
// pseudo-terminal) and over MIDI (JACK ports).
#include "apps/link_assembly.h"
#include "cc_rig_fixture.h"
#include "ccsets/ui/cc_set_window.h"
#include "kj65_process_fixture.h"
#include "test_waits.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace kj65::test {

namespace {

// An unopenable file gives an empty array, so the comparisons below fail rather than crash.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Picks the module the way kj65 --serial / --midi does.
class ModulePicker : public LinkPrompter {
public:
    explicit ModulePicker(const QString& serialPath, const QString& midiTag) : path_(serialPath), tag_(midiTag) {}
    // With a MIDI tag, checks the ports matching it and succeeds only if both an input and an
    // output are checked. Otherwise it picks the serial device whose canonical path equals the
    // simulator's.
    bool ChoosePorts(PortChoice& choice) override
    {
        if (!tag_.isEmpty()) {
            choice.useFtdi = false;
            choice.UncheckAll();
            choice.PreselectPorts(tag_);
            return choice.LastCheckedInput() >= 0 && choice.LastCheckedOutput() >= 0;
        }
        for (int i = 0; i < choice.ftdiDevices.size(); ++i) {
            // canonicalFilePath resolves links, so a link to the pseudo-terminal matches its
            // target.
            if (QFileInfo(choice.ftdiDevices[i].portName).canonicalFilePath() == QFileInfo(path_).canonicalFilePath()) {
                choice.useFtdi = true;
                choice.ftdiSelectedRow = i;
                return true;
            }
        }
        return false;
    }

private:
    QString path_;
    QString tag_;
};

}  // namespace

class TestCcSetRoundTrip : public QObject {
    Q_OBJECT

private slots:
    // One run over serial and one over MIDI.
    void editedStoredReadBackAndSaved_data()
    {
        QTest::addColumn<bool>("overMidi");
        QTest::newRow("serial") << false;
        QTest::newRow("midi") << true;
    }

    void editedStoredReadBackAndSaved()
    {
        QFETCH(bool, overMidi);
        QTemporaryDir dir;
        JackServer jack;
        SimProcess sim;
        QString tag;
        QStringList linkArgs;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (overMidi) {
            QString problem;
            // Without a JACK server the MIDI row is skipped instead of failed.
            if (!jack.Ensure(problem))
                QSKIP(qPrintable(problem));
            // The process id keeps this run's port names apart from other runs.
            tag = QStringLiteral("ccwin%1").arg(QCoreApplication::applicationPid());
            QVERIFY2(sim.Start({}, tag), qPrintable(sim.Problem()));
            env = JackEnvironment();
            // Set for this process; env carries the JACK setup to the kj65 child processes.
            qputenv("KJ65_MIDI_API", "jack");
            linkArgs = {QStringLiteral("--midi"), tag};
        } else {
            QVERIFY2(sim.Start({}), qPrintable(sim.Problem()));
            // Lets this process list the simulator's pseudo-terminal among its serial ports.
            qputenv("KJ65_SERIAL_PORTS", QFile::encodeName(sim.DevicePath()));
            linkArgs = {QStringLiteral("--serial"), sim.DevicePath()};
        }

        LinkAssembly assembly(false, overMidi);
        Link& link = assembly.GetLink();
        ModulePicker picker(sim.DevicePath(), tag);
        link.SetPrompter(&picker);
        link.Connect(false);
        QVERIFY(link.IsConnected());
        QVERIFY(link.ReadBoardInfo());
        UpdateServices services(link.Context().log);
        QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        ScriptedCcPrompter prompter;
        {
            CcSetWindow window(link, services, settings, QStringLiteral(KJ65_EDITOR_FILES), dir.path());
            window.SetPrompter(&prompter);
            window.show();
            CcSetEditor& editor = window.Editor();

            // Edit: channel and controller typed into the grid, a mode from its list, a name.
            const int row = editor.Table().RowOfEntry(5);
            editor.SetCurrentRow(row);
            QTableView* grid = window.StringGridCCassign;
            for (const auto& [col, text] : {std::pair{int(cc_col::Channel), "2"}, std::pair{int(cc_col::Controller), "74"}}) {
                const QModelIndex index = grid->model()->index(row - 1, col);
                grid->setCurrentIndex(index);
                grid->edit(index);
                auto* cell = grid->viewport()->findChild<QLineEdit*>();
                QVERIFY(cell);
                cell->selectAll();
                QTest::keyClicks(cell, QLatin1String(text));
                QTest::keyClick(cell, Qt::Key_Return);
                // Waits until the committed text reaches the table.
                QTRY_COMPARE_WITH_TIMEOUT(editor.Table().Cell(col, row), QLatin1String(text), kj65::test::kGenerousWaitMs);
            }
            window.ComboBoxMode->setCurrentIndex(2);
            // List index 2 gives the mode "2  (Ignore out of range)".
            emit window.ComboBoxMode->activated(2);
            window.EditCCname->selectAll();
            QTest::keyClicks(window.EditCCname, QStringLiteral("Roundtrip"));

            // Store as set 9, clear the table, read set 9 back, save both files.
            window.Timer2Timer();
            QVERIFY(window.Actions1->isEnabled());
            // Set 9 is a custom set, so it is stored without a question.
            window.SendDataCCs1->actions()[9]->trigger();
            QVERIFY(prompter.questions.isEmpty());
            // Clearing first means the values read back can only have come from the module.
            editor.ClearTable();
            QCOMPARE(editor.Table().Cell(cc_col::Channel, row), QStringLiteral("0"));
            window.GetDatafromKJ65CCs1->actions()[9]->trigger();
            QCOMPARE(editor.Table().Cell(cc_col::Controller, row), QStringLiteral("74"));
            QCOMPARE(editor.Table().Cell(cc_col::Mode, row), QStringLiteral("2  (Ignore out of range)"));
            QCOMPARE(window.EditCCname->text(), QStringLiteral("Roundtrip"));
            prompter.file = dir.filePath(QStringLiteral("window.csv"));
            QVERIFY(editor.SaveCsv());
            prompter.file = dir.filePath(QStringLiteral("window.dat"));
            QVERIFY(editor.SaveDat());
        }
        link.Disconnect();

        // Runs the kj65 command-line tool with the same link arguments and environment, and fails
        // unless it finishes with exit code 0.
        auto kj65 = [&](const QStringList& args) {
            const Kj65Run run = RunKj65(linkArgs + args, env);
            QVERIFY2(run.finished && run.exitCode == 0, Describe(linkArgs + args, run).c_str());
        };
        // The same read of set 9 is done twice, once to a .csv and once to a .dat output.
        kj65({QStringLiteral("read-cc-set"), QStringLiteral("9"), QStringLiteral("-o"), dir.filePath(QStringLiteral("kj65.csv"))});
        kj65({QStringLiteral("read-cc-set"), QStringLiteral("9"), QStringLiteral("-o"), dir.filePath(QStringLiteral("kj65.dat"))});
        // Converts the window's DAT to CSV and its CSV to DAT, so each comparison below sets a
        // conversion against the window's own file in that format.
        kj65({QStringLiteral("cc-convert"), dir.filePath(QStringLiteral("window.dat")), QStringLiteral("-o"),
              dir.filePath(QStringLiteral("converted.csv"))});
        kj65({QStringLiteral("cc-convert"), dir.filePath(QStringLiteral("window.csv")), QStringLiteral("-o"),
              dir.filePath(QStringLiteral("converted.dat"))});
        const QByteArray csv = ReadFile(dir.filePath(QStringLiteral("window.csv")));
        const QByteArray dat = ReadFile(dir.filePath(QStringLiteral("window.dat")));
        // The window's DAT file must be exactly 3072 bytes.
        QCOMPARE(dat.size(), 3072);
        // The edited row as written: function 1005 with its name, channel 2, controller 74, the 0
        // and 127 columns and the mode text, ending in CRLF.
        QVERIFY(csv.contains("1005,\"Upper drawbar 2'\",2,74,0,127,\"2  (Ignore out of range)\"\r\n"));
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("kj65.csv"))), csv);
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("converted.csv"))), csv);
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("kj65.dat"))), dat);
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("converted.dat"))), dat);
    }
};

}  // namespace kj65::test

QTEST_MAIN(kj65::test::TestCcSetRoundTrip)
#include "tst_cc_set_round_trip.moc"
