// The busy flag and message lines work without any window.

#include "link/link_log.h"
#include "update/update_services.h"

#include <gtest/gtest.h>

namespace kj65 {
namespace {

// Fixture that feeds a LinkLog into UpdateServices and records two streams side by side. Each test
// can then compare what reached the message field with what reached the log. The members are
// declared in this order so that log exists before services is built on it.
struct ServicesFixture {
    LinkLog log;
    UpdateServices services{log};
    QStringList logged;
    QStringList messages;
    ServicesFixture()
    {
        // linesAppended carries a list, so the lines are appended with += and lines from several
        // signals add up in order.
        QObject::connect(&log, &LinkLog::linesAppended, [this](const QStringList& l) { logged += l; });
        QObject::connect(&services, &UpdateServices::messageAdded, [this](const QString& m) { messages << m; });
    }
};

TEST(UpdateServices, MessagesGoToTheFieldAndTheLog)
{
    ServicesFixture f;
    f.services.AddMessage(QStringLiteral("Done."));
    f.services.AddErrorMessage(QStringLiteral("ERROR: Transfer failed!"));
    // This produces the "Please wait…" line in the field. The log list below has only three
    // entries, so this line is not written to the log.
    f.services.AddWaitMinutes(12);
    // An empty message still reaches both streams: "" in the field and a bare "# " in the log.
    f.services.AddMessage(QString());
    EXPECT_EQ(f.messages, (QStringList{"Done.", "ERROR: Transfer failed!",
                                       "Please wait, this will take about 12 minutes", ""}));
    // Log form, as checked: a plain message gets a "# " prefix, and an error line is wrapped as
    // "### … ###".
    EXPECT_EQ(f.logged, (QStringList{"# Done.", "### ERROR: Transfer failed! ###", "# "}));
}

TEST(UpdateServices, BusyFlagSignalsChangesOnly)
{
    ServicesFixture f;
    QList<bool> changes;
    QObject::connect(&f.services, &UpdateServices::busyChanged, [&](bool b) { changes << b; });
    f.services.SetBusy(true);
    // A second SetBusy(true) while already busy must not emit again. That is why changes ends up
    // with exactly two entries.
    f.services.SetBusy(true);
    EXPECT_TRUE(f.services.IsBusy());
    f.services.SetBusy(false);
    EXPECT_FALSE(f.services.IsBusy());
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

// Each BusyScope adds a hold and the flag drops only when the last hold ends. The window's
// SetBusy(true)/SetBusy(false) pair counts as a separate hold, so it cannot clear the flag while
// the operation's scope is alive. busyChanged fires once on entry and once at the very end.
TEST(UpdateServices, NestedOperationsKeepTheFlagUntilTheOutermostEnds)
{
    ServicesFixture f;
    QList<bool> changes;
    QObject::connect(&f.services, &UpdateServices::busyChanged, [&](bool b) { changes << b; });
    {
        BusyScope outer(f.services);
        {
            BusyScope inner(f.services);
        }
        EXPECT_TRUE(f.services.IsBusy());
        f.services.SetBusy(true);   // the window's own hold
        f.services.SetBusy(false);  // does not end the operation's
        EXPECT_TRUE(f.services.IsBusy());
    }
    EXPECT_FALSE(f.services.IsBusy());
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

TEST(UpdateServices, ACancelRequestIsForgottenWhenTheNextOperationStarts)
{
    ServicesFixture f;
    {
        BusyScope op(f.services);
        f.services.RequestCancel();
        // A nested scope is not the start of a new operation, so it leaves the pending cancel
        // request in place.
        BusyScope nested(f.services);
        EXPECT_TRUE(f.services.CancelRequested());  // still seen inside the running operation
    }
    // The outer scope has ended and nothing is busy, so this scope starts a new outermost
    // operation and clears the old request.
    BusyScope next(f.services);
    EXPECT_FALSE(f.services.CancelRequested());
}

// ClearUploadRecord resets every upload and pending flag to its default. It keeps the three
// checksums and ScriptRunning. A default record starts with -1 checksums, and the test compares
// the whole struct with ==, so a new field with a non-default value left behind would fail here.
TEST(UpdateServices, ClearUploadRecordKeepsChecksumsAndTheRunningScript)
{
    ServicesFixture f;
    t_UploadRecord& r = f.services.UploadRecord;
    EXPECT_EQ(r.FirmwareChecksum, -1);
    EXPECT_EQ(r.EepromChecksum, -1);
    r.FirmwareUploaded = r.EepromUploaded = r.FpgaUploaded = r.ScanDriverUploaded = true;
    r.WavesetsUploaded = r.TaperingsUploaded = r.FirUploaded = r.PresetsUploaded = true;
    r.DspUpdated = r.CustomCcUploaded = r.StandardCcUploaded = true;
    r.ActivationPending = r.ReloadPending = r.ScriptRunning = true;
    r.FirmwareChecksum = 1;
    r.EepromChecksum = 2;
    r.LastChecksum = 3;
    f.services.ClearUploadRecord();
    t_UploadRecord expected;
    expected.ScriptRunning = true;
    expected.FirmwareChecksum = 1;
    expected.EepromChecksum = 2;
    expected.LastChecksum = 3;
    EXPECT_EQ(r, expected);
}

}  // namespace
}  // namespace kj65
