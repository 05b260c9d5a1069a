// The drawbar's wheel: one notch moves it to the next mark, from every mark and from between
// two marks, in both directions, up to the end marks and no further.
#include "panel/ui/drawbar.h"

#include <QTest>
#include <QWheelEvent>

using namespace kj65;

namespace {

// The marks of a 0..127 drawbar: the rounded eighths of the range.
const int kMarks[] = {0, 16, 32, 48, 64, 79, 95, 111, 127};

void Turn(Drawbar& bar, bool out)
{
    const QPoint centre = bar.rect().center();
    // The wheel turned down (towards the player) pulls the bar out.
    QWheelEvent event(centre, bar.mapToGlobal(centre), QPoint(), QPoint(0, out ? -120 : 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&bar, &event);
}

}  // namespace

class TestDrawbar : public QObject {
    Q_OBJECT

private slots:
    void wheelMovesToTheNextMark_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("out");
        QTest::addColumn<int>("to");
        const int last = int(std::size(kMarks)) - 1;
        for (int m = 0; m <= last; ++m) {
            QTest::addRow("out from mark %d", m) << kMarks[m] << true << kMarks[qMin(m + 1, last)];
            QTest::addRow("in from mark %d", m) << kMarks[m] << false << kMarks[qMax(m - 1, 0)];
        }
        // Between two marks the wheel goes to the next mark in its direction.
        for (int m = 0; m < last; ++m) {
            QTest::addRow("out from %d", kMarks[m] + 1) << kMarks[m] + 1 << true << kMarks[m + 1];
            QTest::addRow("in from %d", kMarks[m + 1] - 1) << kMarks[m + 1] - 1 << false << kMarks[m];
        }
    }
    void wheelMovesToTheNextMark()
    {
        QFETCH(int, from);
        QFETCH(bool, out);
        QFETCH(int, to);
        Drawbar bar;
        bar.resize(bar.sizeHint());
        bar.setValue(from);
        Turn(bar, out);
        QCOMPARE(bar.value(), to);
    }

    // Notch by notch the bar passes every mark all the way out and all the way back in.
    void wheelTravelsTheWholeBar()
    {
        Drawbar bar;
        bar.resize(bar.sizeHint());
        QList<int> outward{bar.value()};
        for (int i = 0; i < 10; ++i) {
            Turn(bar, true);
            outward << bar.value();
        }
        QCOMPARE(outward, (QList<int>{0, 16, 32, 48, 64, 79, 95, 111, 127, 127, 127}));
        QList<int> inward{bar.value()};
        for (int i = 0; i < 10; ++i) {
            Turn(bar, false);
            inward << bar.value();
        }
        QCOMPARE(inward, (QList<int>{127, 111, 95, 79, 64, 48, 32, 16, 0, 0, 0}));
    }
};

QTEST_MAIN(TestDrawbar)
#include "tst_drawbar.moc"
