// The com monitor log window: its first lines, its saved geometry, lines from other threads,
// clearing, a very long log, and that it only shows: the link does its own work without it.
#include "link/ftdi_transport.h"
#include "link/ftdi_wire.h"
#include "link/link.h"
#include "link/link_context.h"
#include "link/ui/log_window.h"

#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>
#include <thread>

using namespace kj65;

namespace {

// One string per text block of the memo, so an empty line, first or last, shows as an empty
// string.
QStringList Blocks(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (QTextBlock b = memo->document()->firstBlock(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines;
}

// What a new window's memo holds: an empty line, the welcome line, another empty line.
const QStringList kFreshLog = {QString(), QStringLiteral("# Welcome to KJ6.5 Com Monitor!"), QString()};

// A serial device that says when bytes arrive, from the event loop, as a real port does.
class NoticingPipe : public SerialPipe {
public:
    bool Open() override { return open = true; }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    // Reset, line setting and writes succeed only while the pipe is open.
    bool Reset() override { return open; }
    bool SetLine(int) override { return open; }
    bool Write(const QByteArray&) override { return open; }
    // All queued bytes come back in one read.
    QByteArray ReadAvailable() override { return std::exchange(pending, {}); }
    bool WaitForInput(int) override { return !pending.isEmpty(); }
    bool Failed() const override { return false; }
    // Keeps the callback the transport registers for input notices.
    void SetInputNotice(const std::function<void()>& n) override { notice = n; }

    // Queues the bytes at once but calls the notice only from a zero-delay timer, so the transport
    // learns of them when the event loop next runs, not inside Arrive.
    void Arrive(const QByteArray& bytes)
    {
        pending += bytes;
        QTimer::singleShot(0, [this] {
            // Before the transport has registered a notice, arriving bytes just wait in pending.
            if (notice)
                notice();
        });
    }

    bool open = false;
    QByteArray pending;
    std::function<void()> notice;
};

class NoticingSource : public SerialDeviceSource {
public:
    QList<FtdiDeviceEntry> ListDevices() override { return {{"S1", "Serial port", "/dev/null"}}; }
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry&) override
    {
        auto p = std::make_unique<NoticingPipe>();
        pipe = p.get();
        return p;
    }
    NoticingPipe* pipe = nullptr;
};

}  // namespace

class TestLogWindow : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh temporary directory, an INI file in it, a context and a link over
    // that context.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        settings_ = std::make_unique<QSettings>(dir_->filePath(QStringLiteral("kj65.ini")), QSettings::IniFormat);
        context_ = std::make_unique<LinkContext>();
        link_ = std::make_unique<Link>(*context_);
    }
    void cleanup()
    {
        // Torn down in reverse, so the link is gone before the context it was built on.
        link_.reset();
        context_.reset();
        settings_.reset();
        dir_.reset();
    }

    void freshLogStartsWithEmptyLineWelcomeAndEmptyLine()
    {
        // Building the window fills the memo but does not show it.
        LogWindow form(*link_, *settings_);
        QCOMPARE(Blocks(form.Memo1), kFreshLog);
        QVERIFY(!form.isVisible());
    }

    void geometrySurvivesARestart()
    {
        const QRect moved(130, 140, 610, 333);
        {
            LogWindow form(*link_, *settings_);
            // The geometry is in the settings, under four keys, once the window is destroyed at
            // the end of this scope.
            form.setGeometry(moved);
        }
        QCOMPARE(settings_->value(QStringLiteral("LogFormTop")).toInt(), moved.top());
        QCOMPARE(settings_->value(QStringLiteral("LogFormLeft")).toInt(), moved.left());
        QCOMPARE(settings_->value(QStringLiteral("LogFormHeight")).toInt(), moved.height());
        QCOMPARE(settings_->value(QStringLiteral("LogFormWidth")).toInt(), moved.width());
        // A new window reads the four keys back.
        LogWindow again(*link_, *settings_);
        QCOMPARE(again.geometry(), moved);
    }

    void missingValuesKeepTheDesignedDefault()
    {
        QRect designed;
        {
            LogWindow form(*link_, *settings_);  // empty settings: the designed geometry
            designed = form.geometry();
        }
        // Only left and height are stored; top and width keep the designed values.
        settings_->clear();
        settings_->setValue(QStringLiteral("LogFormLeft"), 77);
        settings_->setValue(QStringLiteral("LogFormHeight"), 222);
        LogWindow form(*link_, *settings_);
        QCOMPARE(form.geometry(), QRect(77, designed.top(), designed.width(), 222));
    }

    void garbledSettingsKeepTheDesignedDefault()
    {
        QRect designed;
        {
            LogWindow form(*link_, *settings_);
            designed = form.geometry();
        }
        // Text values, a negative height and a zero width, then bytes that are no INI file at all;
        // each must leave the designed geometry.
        const QByteArray garbled[] = {
            "[General]\nLogFormTop=abc\nLogFormHeight=-5\nLogFormWidth=0\n",  // values no window can use
            QByteArray("\x01\x02\xff\x00[[[=\n\n", 10),                         // not a settings file at all
        };
        for (const QByteArray& bytes : garbled) {
            // The old QSettings goes away before the file is rewritten, since a QSettings may
            // write its contents back when destroyed.
            settings_.reset();
            QFile file(dir_->filePath(QStringLiteral("kj65.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            settings_ = std::make_unique<QSettings>(file.fileName(), QSettings::IniFormat);
            LogWindow form(*link_, *settings_);
            QCOMPARE(form.geometry(), designed);
        }
        // Garbled settings leave the log's first lines unchanged.
        LogWindow form(*link_, *settings_);
        QCOMPARE(Blocks(form.Memo1), kFreshLog);
    }

    void linesFromAnotherThreadArriveInOrder()
    {
        LogWindow form(*link_, *settings_);
        constexpr int kLines = 2000;
        // 2000 lines logged from a worker thread, joined before anything else runs.
        std::thread worker([this] {
            for (int i = 0; i < kLines; ++i)
                link_->LogLine(QString::number(i));
        });
        worker.join();
        // A line of the user-interface thread comes after everything logged before it.
        link_->LogLine(QStringLiteral("last"));
        // No events are processed before the comparison, so the memo must already hold the
        // worker's lines, in order, ahead of the user-interface thread's "last".
        QStringList expected = kFreshLog;
        for (int i = 0; i < kLines; ++i)
            expected.append(QString::number(i));
        expected.append(QStringLiteral("last"));
        QCOMPARE(Blocks(form.Memo1), expected);
    }

    void clearLogEmptiesTheLog()
    {
        LogWindow form(*link_, *settings_);
        link_->LogLine(QStringLiteral("# something"));
        // Clearing removes the welcome lines too.
        link_->ClearLog();
        QCOMPARE(form.Memo1->toPlainText(), QString());
        // The first line after clearing is the first line of the memo, even an empty one.
        link_->LogLine(QString());
        link_->LogLine(QStringLiteral("# after clearing"));
        // The empty first line after clearing is kept as the memo's first block.
        QCOMPARE(Blocks(form.Memo1), QStringList({QString(), QStringLiteral("# after clearing")}));
    }

    void staysUsableWithTwoHundredThousandLines()
    {
        LogWindow form(*link_, *settings_);
        // Shown, then 200000 lines, then a single pass of the event loop.
        form.show();
        constexpr int kLines = 200000;
        for (int i = 0; i < kLines; ++i)
            link_->LogLine(QStringLiteral("<-- 1000=%1").arg(i));
        QCoreApplication::processEvents();
        // Exactly the three fresh lines plus every logged line, so none is dropped or trimmed.
        QCOMPARE(form.Memo1->blockCount(), kFreshLog.size() + kLines);
        QCOMPARE(form.Memo1->document()->lastBlock().text(), QStringLiteral("<-- 1000=199999"));
        link_->LogLine(QStringLiteral("# still here"));
        QCOMPARE(form.Memo1->document()->lastBlock().text(), QStringLiteral("# still here"));
        link_->ClearLog();
        // Clearing a long log empties it as well.
        QCOMPARE(form.Memo1->toPlainText(), QString());
    }

    // Closing or destroying the window leaves the serial device open, and values the module
    // sends on its own still reach the mirror, with no window polling.
    void closingAndReopeningChangesNothingAboutTheLink()
    {
        NoticingSource source;
        FtdiTransport ftdi(*context_, {&source});
        // Only the serial transport; no MIDI side.
        link_->SetTransports(&ftdi, nullptr);
        ftdi.FtdiListDevices();
        // The device is opened before any window exists.
        QCOMPARE(ftdi.FtdiOpen(0), QStringLiteral("### USB connected"));
        {
            LogWindow form(*link_, *settings_);
            form.show();
            form.close();
        }
        LogWindow again(*link_, *settings_);
        again.show();
        again.close();
        QVERIFY(ftdi.FtdiIsOpen());

        // An unsolicited value frame for 1016 = 7, announced through the event loop.
        source.pipe->Arrive(wire::ValueFrame(wire::kFrameUnsolicited, 1016, QByteArray(1, char(7))));
        // QTRY_COMPARE keeps the event loop running until the mirror holds the value, with no
        // window alive.
        QTRY_COMPARE(int(context_->mirror.Get(1016)), 7);
        QCOMPARE(context_->state.LastBlockStart.load(), 1016);
        QVERIFY(ftdi.FtdiIsOpen());
        // Detaches the transports before the local ftdi is destroyed, since link_ lives on until
        // cleanup.
        link_->SetTransports(nullptr, nullptr);
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<LinkContext> context_;
    std::unique_ptr<Link> link_;
};

QTEST_MAIN(TestLogWindow)
#include "tst_log_window.moc"
