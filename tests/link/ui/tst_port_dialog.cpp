// The port selection dialog: what it shows of a PortChoice, the FTDI switch and what it gives back.
#include "link/ui/port_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace kj65;

class TestPortDialog : public QObject {
    Q_OBJECT

private:
    static PortChoice TwoDevices()
    {
        // Two FTDI devices with row 0 selected, and the same two MIDI names on both sides, none
        // checked.
        PortChoice c;
        c.ftdiDevices = {{"A1", "FT232R USB UART", "/dev/ttyUSB0"}, {"KJ6SIM01", "KJ6.5 Virtual Module", "sim"}};
        c.ftdiSelectedRow = 0;
        c.SetInputs({"Midi Through", "KJ6.5 MIDI 1"});
        c.SetOutputs({"Midi Through", "KJ6.5 MIDI 1"});
        return c;
    }
    // Runs ChoosePorts and presses button once the dialog is up.
    static bool Choose(PortDialog& d, PortChoice& c, std::function<void()> whileShown)
    {
        // The zero-delay timer fires inside ChoosePorts's modal loop, so whileShown sees the
        // filled dialog; one still visible afterwards is rejected so that ChoosePorts returns.
        QTimer::singleShot(0, &d, [&] {
            whileShown();
            if (d.isVisible())
                d.reject();  // a failed check above must not leave the dialog open
        });
        // True after OK, with the dialog's state written back into c; false after Cancel, with c
        // left as it was.
        return d.ChoosePorts(c);
    }

private slots:
    void fixedTextsAndColumns()
    {
        PortDialog d;
        QCOMPARE(d.windowTitle(), QString("Select USB Device"));
        QCOMPARE(d.Label22->text(), QString("MIDI Input Devices:"));
        QCOMPARE(d.Label26->text(), QString("MIDI Ouput Devices:"));
        QCOMPARE(d.Label1->text(), QString("Select FTDI Cable or  FT232R device:"));
        QCOMPARE(d.CheckBoxUseFTDI->text(), QString("Use FTDI device instead of MIDI SysEx"));
        QVERIFY(!d.CheckBoxUseFTDI->isChecked());
        QVERIFY(d.OKButton->isDefault());
        QCOMPARE(d.ListView1->headerItem()->text(2), QString("Description"));
        QCOMPARE(d.ListView1->columnWidth(0), 100);
        QCOMPARE(d.ListView1->columnWidth(1), 100);
        QCOMPARE(d.ListView1->columnWidth(2), 250);
    }

    void opensWithTheLastDeviceSelectedAndReturnsTheChoice()
    {
        PortDialog d;
        PortChoice c = TwoDevices();
        c.inputChecked[1] = true;
        c.useFtdi = true;
        const bool ok = Choose(d, c, [&] {
            // Column 0 holds "Device" and the row number, column 2 the device's description.
            QCOMPARE(d.ListView1->topLevelItem(1)->text(0), QString("Device 1"));
            QCOMPARE(d.ListView1->topLevelItem(1)->text(2), QString("KJ6.5 Virtual Module"));
            // Input checks follow c.inputChecked; outputs stay unchecked.
            QCOMPARE(d.lbxInputDevices->item(1)->checkState(), Qt::Checked);
            QCOMPARE(d.lbxOutputDevices->item(1)->checkState(), Qt::Unchecked);
            d.OKButton->click();
        });
        QVERIFY(ok);
        // The choice came in with row 0, yet OK returns row 1, the last device, which the dialog
        // selects on opening.
        QCOMPARE(c.ftdiSelectedRow, 1);
        QVERIFY(c.useFtdi);
        QCOMPARE(c.inputChecked, (QList<bool>{false, true}));
    }

    void cancelLeavesTheChoiceAlone()
    {
        PortDialog d;
        PortChoice c = TwoDevices();
        QVERIFY(!Choose(d, c, [&] {
            d.lbxInputDevices->item(0)->setCheckState(Qt::Checked);
            d.CancelButton->click();
        }));
        // The input checked in the dialog is not copied back after Cancel.
        QCOMPARE(c.inputChecked, (QList<bool>{false, false}));
        QCOMPARE(c.ftdiSelectedRow, 0);
    }

    void doubleClickOnADeviceIsOk()
    {
        PortDialog d;
        PortChoice c = TwoDevices();
        c.useFtdi = true;
        QVERIFY(Choose(d, c, [&] {
            // Double-clicking a device acts as OK, so Choose returns true.
            emit d.ListView1->itemDoubleClicked(d.ListView1->topLevelItem(0), 0);
        }));
    }

    void ftdiSwitchEnablesOneSideAndTogglesBack()
    {
        PortDialog d;
        // Fill sets up the dialog without running it, so the switch can be clicked directly.
        d.Fill(TwoDevices());
        auto state = [&] {
            return QList<bool>{d.ListView1->isEnabled(), d.lbxInputDevices->isEnabled(), d.lbxOutputDevices->isEnabled()};
        };
        const QList<bool> first = state();
        // FTDI off: the device list is disabled and both MIDI lists enabled.
        QCOMPARE(first, (QList<bool>{false, true, true}));
        d.CheckBoxUseFTDI->click();
        QCOMPARE(state(), (QList<bool>{true, false, false}));
        // Enabled, the device list's text is no longer the grey 128, 128, 128 it has when
        // disabled.
        QVERIFY(d.ListView1->palette().color(QPalette::Text) != QColor(128, 128, 128));
        d.CheckBoxUseFTDI->click();
        QCOMPARE(state(), first);
        QCOMPARE(d.ListView1->palette().color(QPalette::Text), QColor(128, 128, 128));
    }
};

QTEST_MAIN(TestPortDialog)
#include "tst_port_dialog.moc"
