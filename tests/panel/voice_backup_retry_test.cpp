// The voice backup over a cable that garbles the module's replies to one query: a reply that is
// not a number is asked for again, as a missing one is, and only a reply that stays garbled fails
// the backup.
#include "../support/pass_through_pipe.h"
#include "link/link.h"
#include "module_stack.h"
#include "panel/panel_backups.h"
#include "sim/module_pipe.h"
#include "update/activation.h"
#include "update/script_interpreter.h"
#include "update/update_services.h"
#include "update/upload_engine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kj65::test {
namespace {

// The module's pipe, with the digits of the replies to the first `times` queries of one
// parameter turned into letters up to the prompt.
class GarblingPipe : public PassThroughPipe {
public:
    // The counter is held by reference, so every pipe the source creates counts down the same
    // `GarblingSource::times`; a reconnect does not reset it, and the test can read how many
    // garbled replies are left.
    GarblingPipe(std::unique_ptr<SerialPipe> inner, QByteArray query, int& times)
        : PassThroughPipe(std::move(inner)), query_(std::move(query)), times_(times)
    {
    }
    // A write that carries the query while the count is positive uses up one garbled reply and
    // arms the reply side. Later writes of the query pass through untouched once the count is
    // zero.
    bool Write(const QByteArray& bytes) override
    {
        if (bytes.contains(query_) && times_ > 0) {
            --times_;
            armed_ = true;
        }
        return PassThroughPipe::Write(bytes);
    }
    // While armed, each digit becomes the letter at the same place after 'a' ("7" becomes "h").
    // The first '>' disarms, and the loop stops there, so later bytes in the same chunk pass as
    // they are.
    QByteArray ReadAvailable() override
    {
        QByteArray bytes = PassThroughPipe::ReadAvailable();
        for (char& c : bytes) {
            if (!armed_)
                break;
            if (c >= '0' && c <= '9')
                c = char('a' + (c - '0'));
            else if (c == '>')
                armed_ = false;
        }
        return bytes;
    }

private:
    QByteArray query_;
    int& times_;
    // Kept across calls, so a reply split over several reads stays garbled until its prompt
    // arrives.
    bool armed_ = false;
};

// Wraps the module's serial source: it lists the same devices, and each pipe it creates garbles
// replies to one query, all drawing on the shared `times`.
class GarblingSource : public SerialDeviceSource {
public:
    GarblingSource(SerialModule& module, QByteArray query) : inner_(module), query_(std::move(query)) {}
    QList<FtdiDeviceEntry> ListDevices() override { return inner_.ListDevices(); }
    std::unique_ptr<SerialPipe> CreatePipe(const FtdiDeviceEntry& entry) override
    {
        return std::make_unique<GarblingPipe>(inner_.CreatePipe(entry), query_, times);
    }
    // Left at zero until the test sets it, so only the queries sent after that are garbled.
    int times = 0;  // replies still to garble

private:
    ModuleSerialSource inner_;
    QByteArray query_;
};

// One ask plus at most two retries: with one or two garbled replies a later ask gets the number,
// and three garbled replies exhaust the asks and fail the backup.
TEST(VoiceBackupRetry, AGarbledReplyIsAskedForAgainAndOnlyAPersistentOneFails)
{
    struct Case {
        int garbled;  // replies to "1005?" garbled
        bool ok;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
        QTemporaryDir dir;
        std::unique_ptr<GarblingSource> garbling;
        t_assembly_parts parts;
        // The stack calls this while it is being built, so `garbling` is only set once the stack
        // exists; the reference below must be taken after construction.
        parts.moduleSerialSource = [&garbling](SerialModule& serial) -> SerialDeviceSource& {
            garbling = std::make_unique<GarblingSource>(serial, "1005?");
            return *garbling;
        };
        ModuleStack stack{t_rig_link::serial, parts};
        GarblingSource& source = *garbling;
        VirtualModule& module = stack.module;
        // A known value to find in the file; a garbled reply for it reads "h" instead of "7".
        module.SetValue(1005, 7);
        ASSERT_EQ(module.Execute("901=0").reply, "OK");
        LinkContext& ctx = stack.ctx;
        Link& link = stack.link;
        stack.Connect();
        ASSERT_TRUE(link.IsConnected());
        QStringList log;
        QObject::connect(&ctx.log, &LinkLog::linesAppended, [&log](const QStringList& l) { log << l; });
        UpdateServices services{ctx.log};
        UploadEngine engine{link, services};
        QString dreamApp;
        Activation activation{link, services, dreamApp};
        ScriptInterpreter scripts{link, services, engine, activation, dir.path()};
        PanelBackups backups{link, services, engine, scripts, dir.path()};

        // Set after connecting, so the connection's own traffic is never garbled and the count
        // goes to the backup alone.
        source.times = c.garbled;
        const QString path = dir.filePath(QStringLiteral("voices.ini"));
        EXPECT_EQ(backups.BackupVoices(path), c.ok) << c.garbled << '\n' << log.join('\n').toStdString();
        // Zero shows that each garbled reply was actually asked for: three asks in the failing
        // case.
        EXPECT_EQ(source.times, 0) << c.garbled;
        // One retry line per re-ask; with three garbled replies the third is not followed by
        // another retry, hence the cap at 2.
        EXPECT_EQ(log.filter(QStringLiteral("# INFO: Query Retry #")).size(), qMin(c.garbled, 2)) << c.garbled;
        if (c.ok) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = f.readAll().split('\n');
            // Splitting on LF leaves the CR of each CR LF line end in place. Index 2 + 6 counts
            // from the select line at 2 past 1000..1004 to reach 1005.
            EXPECT_EQ(lines.value(2 + 6), QByteArray("1005=7\r"));  // upper voice 0: select, then 1000..
        } else {
            // A failed backup must leave no partial file behind.
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_FALSE(log.filter(QStringLiteral("### ERROR: Voice backup failed at 1005?: not a value")).isEmpty())
                << log.join('\n').toStdString();
        }
    }
}

}  // namespace
}  // namespace kj65::test
