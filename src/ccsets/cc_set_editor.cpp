/*
 * Drives the CC set editor. It owns the CC table, the set image and the current row, turns user
 * edits into table changes and signals, and talks to the module through the link. An edit of
 * channel, controller or mode sends just the current row at once. Channel and controller edits
 * also start a countdown that TickChecks turns into the duplicate and sustain/sostenuto checks.
 * Whole sets go through the image: try out and store upload it and send one command, and retrieve
 * reads a set into the image and shows it in the table. Module exchanges first check CanTalk, and
 * the longer ones hold a BusyScope on the update services.
 */
#include "ccsets/cc_set_editor.h"

#include "link/link.h"
#include "link/reply_parse.h"
#include "update/update_services.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kj65 {

namespace {

constexpr int kRowSendMs = 250;
constexpr int kSetCommandMs = 500;
constexpr int kPollMs = 500;
constexpr double kActionsFirmware = 5.53;
// EnterPressed keeps a typed channel only in 0..3 and turns any other into 0.
constexpr int kEnterMaxChannel = 3;
constexpr int kMaxController = 127;
constexpr int kTryOut = 4920;
constexpr int kStoreFirst = 4900;
constexpr quint8 kControlChange = 0xB0;
// Cells a CSV save changed, logged one by one up to this many.
constexpr qsizetype kLostCellsLogged = 20;
const QString kSustain = QStringLiteral("64");
const QString kSostenuto = QStringLiteral("66");

const t_cc_set_entry kSetEntries[kCcSetCount] = {
    {"Set #0 (NI B4, send only)", "Load set #0 (NI B4, send only) from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Set #0 (NI B4, send only)"},
    {"Set #1 (Hammond XK, send only)", "Load set  #1 (Hammond XK, send only) from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Set #1 (Hammond XK, send only)"},
    {"Set #2 (Hammond SK, send only)", "Load set Set #2 (Hammond SK, send only)) from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Set #2 (Hammond SK, send only)"},
    {"Set #3 (Versatile, send only)", "Load set #3 (Versatile, send only) from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Set #3 (Versatile send only)"},
    {"Set #4 (Nord C1/C2)", "Load Nord C1/C2 CC set from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Nord C1/C2 set"},
    {"Set #5 (VoceDrawbars)", "Load VoceDrawbars CC set from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace VoceDrawbars set"},
    {"Set #6 (Keyb/Duo)", "Load KeyB/Duo CC set from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace KeyB/Duo set"},
    {"Set #7 (Hamichord)", "Load Hamichord CC set from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Hamichord set"},
    {"Set #8 (native KJ6.5/VLT)", "Load native KJ6.5/VLT CC set from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace native KJ6.5/VLT set"},
    {"Set #9 (Custom 1)", "Load Custom CC set 1 from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Custom 1 set"},
    {"Set #10 (Custom 2)", "Load Custom CC set 2 from KJ6.5 into table",
     "Send current CC set table to KJ6.5 to replace Custom 2 set"},
};

// "$B0 07 64": the three bytes of a 24-bit message in upper-case hexadecimal.
QString MessageHex(int v)
{
    // The value is masked to its low 24 bits, so even a negative reply prints six hex digits,
    // which are then split into pairs.
    const QString hex = QStringLiteral("%1").arg(quint32(v) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("$%1 %2 %3").arg(hex.mid(0, 2), hex.mid(2, 2), hex.mid(4, 2));
}

}  // namespace

// An out-of-range set number is clamped: -1 gives set 0, and 99 gives the last set.
const t_cc_set_entry& CcSetEntry(int n) { return kSetEntries[std::clamp(n, 0, kCcSetCount - 1)]; }

CcSetEditor::CcSetEditor(Link& link, UpdateServices& services, QObject* parent)
    : QObject(parent), link_(link), services_(services)
{
}

void CcSetEditor::Log(const QString& line) { link_.LogLine(line); }

CcLog CcSetEditor::Logger()
{
    // The returned logger captures this, so it must not outlive the editor.
    return [this](const QString& line) { Log(line); };
}

bool CcSetEditor::LoadFunctionRows(const QString& folder)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(kCcFunctionFile));
    QString why;
    const bool loaded = LoadCcCsv(path, table_, &why);
    if (!loaded) {
        // The editor stays usable: every function is listed by its number.
        Log(QStringLiteral("### ERROR: %1 %2; the table lists the function numbers only.").arg(path, why));
        table_.Clear();
        for (int n = kCcFirstFunction; n <= kCcLastFunction; ++n)
            table_.AppendRow({QString::number(n), QStringLiteral("Function %1").arg(n), QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("127"), QStringLiteral("0")});
    }
    CcModeDigitsToText(table_);
    // The image follows the new table at once; rows the conversion refuses are logged through the
    // link.
    CcTableToImage(table_, image_, Logger());
    // SetCurrentRow clamps, so a table with a single row below the title selects row 1.
    SetCurrentRow(2);
    emit tableReplaced();
    return loaded;
}

void CcSetEditor::SetCurrentRow(int row)
{
    // Row 0 is the title and never current: with RowCount 5, row 0 becomes 1 and row 9 becomes 4,
    // and an empty table still gives 1. The signal fires only on a real change.
    const int clamped = std::clamp(row, 1, std::max(1, table_.RowCount() - 1));
    if (clamped == currentRow_)
        return;
    currentRow_ = clamped;
    emit currentRowChanged(currentRow_);
}

void CcSetEditor::SetCell(int col, int row, const QString& text)
{
    // Columns before Channel are Number and Description. Unlike the Choose methods, this neither
    // sends the row nor starts the check countdown.
    if (col < cc_col::Channel || table_.IsHeaderRow(row))
        return;  // numbers, descriptions and headers are not edited
    table_.SetCell(col, row, text);
    emit cellsChanged();
}

QList<QPair<QString, int>> CcSetEditor::GotoEntries() const
{
    QList<QPair<QString, int>> entries;
    for (int row = 1; row < table_.RowCount(); ++row)
        if (table_.IsHeaderRow(row))
            entries.append({table_.Cell(cc_col::Description, row), row});
    return entries;
}

// ---- Editing ------------------------------------------------------------------------------------

void CcSetEditor::EditDone() { countdown_ = kCheckDelayTicks; }

// The index is written as the channel number itself, so index 0 unassigns the row and index 5
// means channel 5.
void CcSetEditor::ChooseChannel(int index)
{
    if (table_.IsHeaderRow(currentRow_) || index < 0)
        return;
    table_.SetCell(cc_col::Channel, currentRow_, QString::number(index));
    emit cellsChanged();
    EditDone();
    SendCcRow();
}

void CcSetEditor::ChooseController(int index)
{
    if (table_.IsHeaderRow(currentRow_) || index < 0)
        return;
    table_.SetCell(cc_col::Controller, currentRow_, QString::number(index));
    emit cellsChanged();
    EditDone();
    SendCcRow();
    const QString controller = QString::number(index);
    // The warning is checked at once only when an assigned row now uses the sustain or sostenuto
    // controller; otherwise it waits for the countdown.
    if (table_.Cell(cc_col::Channel, currentRow_) != QLatin1String("0") && (controller == kSustain || controller == kSostenuto))
        CheckCcWarning();
}

void CcSetEditor::ChooseMode(int index)
{
    // Mode 0 is stored as the digit "0" and the others as the list's text, as CcModeDigitsToText
    // does. EditDone is not called, so a mode change starts no duplicate check.
    if (table_.IsHeaderRow(currentRow_) || index < 0 || index >= CcModeList().size())
        return;
    table_.SetCell(cc_col::Mode, currentRow_, index == 0 ? QStringLiteral("0") : CcModeList()[index]);
    emit cellsChanged();
    SendCcRow();
}

void CcSetEditor::EnterPressed()
{
    const int row = currentRow_;
    if (table_.IsHeaderRow(row))
        return;
    const int channel = CcCellInt(table_.Cell(cc_col::Channel, row), 0);
    // A channel outside 0..3, e.g. 12, becomes 0; a controller outside 0..127 likewise becomes 0.
    if (channel < 0 || channel > kEnterMaxChannel)
        table_.SetCell(cc_col::Channel, row, QStringLiteral("0"));
    const int controller = CcCellInt(table_.Cell(cc_col::Controller, row), 0);
    if (controller < 0 || controller > kMaxController)
        table_.SetCell(cc_col::Controller, row, QStringLiteral("0"));
    emit cellsChanged();
    SendCcRow();
    EditDone();
    CheckCcWarning();
}

void CcSetEditor::ClearRow()
{
    // The row is neither sent nor checked here; the module sees the change only through a later
    // row or set upload.
    if (table_.IsHeaderRow(currentRow_))
        return;
    table_.SetCell(cc_col::Channel, currentRow_, QStringLiteral("0"));
    table_.SetCell(cc_col::Controller, currentRow_, QStringLiteral("0"));
    emit cellsChanged();
}

void CcSetEditor::ClearTable()
{
    for (int row = 1; row < table_.RowCount(); ++row) {
        if (table_.IsHeaderRow(row))
            continue;
        table_.SetCell(cc_col::Channel, row, QStringLiteral("0"));
        table_.SetCell(cc_col::Controller, row, QStringLiteral("0"));
    }
    // The image follows the cleared table. With every channel now 0, the warning check hides the
    // warning.
    CcTableToImage(table_, image_, Logger());
    emit cellsChanged();
    CheckCcWarning();
}

void CcSetEditor::Learn()
{
    // The learned channel is 0-based, hence the + 1 written to the table.
    if (!learned_ || table_.IsHeaderRow(currentRow_))
        return;
    table_.SetCell(cc_col::Channel, currentRow_, QString::number(learned_->channel + 1));
    table_.SetCell(cc_col::Controller, currentRow_, QString::number(learned_->controller));
    emit cellsChanged();
    EditDone();
    SendCcRow();
}

std::optional<int> CcSetEditor::FindLearned()
{
    if (!learned_)
        return std::nullopt;
    const QString channel = QString::number(learned_->channel + 1);
    const QString controller = QString::number(learned_->controller);
    // Cells are compared as text, so a controller cell "07" does not match a learned controller 7;
    // the first matching row becomes current.
    for (int row = 1; row < table_.RowCount(); ++row) {
        if (table_.Cell(cc_col::Channel, row) == channel && table_.Cell(cc_col::Controller, row) == controller) {
            SetCurrentRow(row);
            return row;
        }
    }
    prompter_->ShowWarning(QStringLiteral("Received MIDI CC is not assigned."));
    return std::nullopt;
}

bool CcSetEditor::SendCcRow()
{
    // PackCcRow returns an empty line for a header or unassigned row, so setting a channel to 0
    // sends nothing for that row.
    const QString line = PackCcRow(table_, currentRow_, Logger());
    if (line.isEmpty() || !CanTalk())
        return false;
    const LinkResult r = link_.Command(line, kRowSendMs);
    if (!r)
        Log(QStringLiteral("### ERROR: %1 failed: %2").arg(line, r.Describe()));
    return r.Ok();
}

void CcSetEditor::CheckDuplicates()
{
    const int current = currentRow_;
    if (table_.IsHeaderRow(current))
        return;
    const QString ch = table_.Cell(cc_col::Channel, current);
    const QString cc = table_.Cell(cc_col::Controller, current);
    bool cleared = false;
    for (int row = 1; row < table_.RowCount(); ++row) {
        // The scan stops at the row whose number is kDuplicateCheckEnd, so rows from there on are
        // neither checked nor cleared. Rows with channel "0" never count as duplicates.
        if (table_.Cell(cc_col::Number, row) == QLatin1String(kDuplicateCheckEnd))
            break;
        if (row == current || table_.IsHeaderRow(row) || table_.Cell(cc_col::Channel, row) == QLatin1String("0"))
            continue;
        if (table_.Cell(cc_col::Channel, row) != ch || table_.Cell(cc_col::Controller, row) != cc)
            continue;
        // Each matching row is asked about separately; only rows answered yes are cleared, and the
        // signal is sent once after the loop.
        if (prompter_->AskYesNo(QStringLiteral("Duplicate Channel/CC entry found in row #%1. Clear this old entry?")
                                    .arg(table_.Cell(cc_col::Number, row)))) {
            table_.SetCell(cc_col::Channel, row, QStringLiteral("0"));
            table_.SetCell(cc_col::Controller, row, QStringLiteral("0"));
            cleared = true;
        }
    }
    if (cleared)
        emit cellsChanged();
}

bool CcSetEditor::CheckCcWarning()
{
    bool used = false;
    // The loop stops at the first assigned row using either controller; one such row is enough to
    // show the warning.
    for (int row = 1; row < table_.RowCount() && !used; ++row) {
        const QString cc = table_.Cell(cc_col::Controller, row);
        used = table_.Cell(cc_col::Channel, row) != QLatin1String("0") && (cc == kSustain || cc == kSostenuto);
    }
    SetWarning(used);
    return used;
}

void CcSetEditor::SetWarning(bool visible)
{
    if (warning_ == visible)
        return;
    warning_ = visible;
    emit warningChanged(visible);
}

void CcSetEditor::TickChecks()
{
    // A countdown of 0 or less is idle. EditDone sets it to kCheckDelayTicks, and the checks run
    // on the tick that reaches 0, after which -1 marks it idle again. A further edit before then
    // restarts the count.
    if (countdown_ <= 0)
        return;
    if (--countdown_ > 0)
        return;
    countdown_ = -1;
    CheckDuplicates();
    CheckCcWarning();
}

// ---- The module ---------------------------------------------------------------------------------

bool CcSetEditor::CanTalk() const { return link_.IsConnected() && !services_.IsBusy(); }

bool CcSetEditor::ActionsEnabled() const
{
    return CanTalk() && link_.BoardInfo.FirmwareVersion >= kActionsFirmware;
}

std::optional<t_midi_seen> CcSetEditor::PollMidiMonitor()
{
    if (!CanTalk())
        return std::nullopt;
    const LinkResult r = link_.Query(kLastMidiMessage, kPollMs);
    if (!r)
        return std::nullopt;
    // The reply packs a three-byte message as status << 16 | data1 << 8 | data2: for 0xB00764 the
    // status 0xB0 is a control change on channel 1, controller 7, value 0x64.
    const int v = ReplyInt(r.reply);
    const int status = (v >> 16) & 0xFF;
    const int data1 = (v >> 8) & 0xFF;
    const int data2 = v & 0xFF;
    t_midi_seen seen;
    seen.label = QStringLiteral("MIDI received: ") + MessageHex(v);
    const bool hadLearned = learned_.has_value();
    // Every control change, on any channel, replaces learned_ and every other message clears it,
    // so Learn and FindLearned act only on the last message seen. learnedChanged fires only when
    // learned_ switches between set and empty.
    seen.controlChange = (status & 0xF0) == kControlChange;
    if (seen.controlChange) {
        seen.label += QStringLiteral(" (CC #%1 Channel %2)").arg(data1).arg((status & 0x0F) + 1);
        learned_ = t_learned_cc{status & 0x0F, data1, data2};
    } else {
        learned_.reset();
    }
    if (hadLearned != learned_.has_value())
        emit learnedChanged(learned_.has_value());
    return seen;
}

void CcSetEditor::WindowActivated()
{
    if (CanTalk())
        link_.Command(QStringLiteral("%1=255").arg(kEditorActive), kRowSendMs);
}

void CcSetEditor::WindowClosed()
{
    if (CanTalk())
        link_.Command(QStringLiteral("%1=0").arg(kEditorActive), kRowSendMs);
}

bool CcSetEditor::UploadCcImage(const CcSetImage* asIs)
{
    // Given asIs, that image is sent unchanged and image_ is not rebuilt; otherwise the current
    // table is converted first, logging refused rows.
    if (!asIs)
        CcTableToImage(table_, image_, Logger());
    Log(QStringLiteral("# Send CC set to temp CC array"));
    DataBuffer& data = link_.Context().data;
    data.Fill(0xFF);  // the rest of the block after the image
    data.Write(0, (asIs ? *asIs : image_).ToBytes());
    // Only the image's 3072 bytes from the start of the buffer are sent.
    return link_.SendTemporary(CcSetImage::kSize).Ok();
}

bool CcSetEditor::TryOutWith(const CcSetImage* asIs)
{
    if (!CanTalk())
        return false;
    // The services stay busy for the whole upload and command, so CanTalk is false for other
    // callers meanwhile.
    BusyScope busy(services_);
    if (!UploadCcImage(asIs))
        return false;
    const LinkResult r = link_.Command(QStringLiteral("%1=1").arg(kTryOut), kSetCommandMs);
    if (!r)
        Log(QStringLiteral("### ERROR: The CC set was sent but not activated: %1").arg(r.Describe()));
    return r.Ok();
}

bool CcSetEditor::StoreWith(int n, const CcSetImage* asIs)
{
    if (n < 0 || n >= kCcSetCount || !CanTalk())
        return false;
    bool yes = true;
    // Only sets below kFixedCcSets ask first, and the last fixed set adds a warning; the others
    // are stored without a question.
    if (n < kFixedCcSets) {
        QString question = QStringLiteral("Do you really want to overwrite the fixed CC set #%1?").arg(n);
        if (n == kFixedCcSets - 1)
            question += QStringLiteral(" WARNING: TouchOSC MIDI may no longer work!");
        yes = prompter_->AskYesNo(question);
    }
    // This line is logged even when the answer is no, just before returning.
    Log(QStringLiteral("# Send CC Set %1").arg(n));
    if (!yes)
        return false;
    BusyScope busy(services_);
    if (!UploadCcImage(asIs))
        return false;
    // Each set has its own store command, kStoreFirst + n, sent after the image is in the
    // temporary array.
    const LinkResult r = link_.Command(QStringLiteral("%1=1").arg(kStoreFirst + n), kSetCommandMs);
    if (!r)
        Log(QStringLiteral("### ERROR: CC set %1 was not stored: %2").arg(n).arg(r.Describe()));
    return r.Ok();
}

bool CcSetEditor::RetrieveSet(int n)
{
    if (n < 0 || n >= kCcSetCount || !CanTalk())
        return false;
    BusyScope busy(services_);
    // The set lands in the link's data buffer and is copied into the image only after success, so
    // a failed read leaves image and table unchanged.
    const LinkResult r = link_.ReadCcSet(n);
    Log(QStringLiteral("# Get CC Set %1").arg(n));
    if (!r) {
        Log(QStringLiteral("### ERROR: CC set %1 could not be read (%2); the table is unchanged.").arg(n).arg(r.Describe()));
        return false;
    }
    image_.Place(link_.Context().data.Read(0, CcSetImage::kSize));
    // Losses are measured against the table before ShowImage overwrites it, because the table's
    // row map decides what can be kept.
    loadProblems_ = CcImageLosses(image_, table_);
    for (const QString& line : loadProblems_)
        Log(line);
    ShowImage();
    return true;
}

void CcSetEditor::ShowImage()
{
    // CcImageToTable writes mode digits, which the next call turns into the list's texts.
    CcImageToTable(image_, table_);
    CcModeDigitsToText(table_);
    emit cellsChanged();
    SetCurrentRow(1);
    CheckCcWarning();
}

// ---- Files --------------------------------------------------------------------------------------

std::optional<QString> CcSetEditor::Choose(bool save, const QString& title, t_cc_file_kind kind)
{
    return prompter_->ChooseFile({save, title, userFolder_, kind});
}

bool CcSetEditor::MayReplace(const QString& path)
{
    // The prompter is asked only when the file already exists.
    return !QFileInfo::exists(path) || prompter_->ConfirmReplace(path);
}

bool CcSetEditor::OpenCsv()
{
    const std::optional<QString> path = Choose(false, QStringLiteral("Load CC Set File (.csv) to Table:"), t_cc_file_kind::csv);
    return path && LoadCsvFile(*path);
}

bool CcSetEditor::SaveCsv()
{
    const std::optional<QString> path = Choose(true, QStringLiteral("Save Parameter Table to File (.csv):"), t_cc_file_kind::csv);
    return path && MayReplace(*path) && SaveCsvFile(*path);
}

bool CcSetEditor::OpenDat()
{
    const std::optional<QString> path = Choose(false, QStringLiteral("Load CC Set Binary (.dat) to Table:"), t_cc_file_kind::dat);
    return path && LoadDatFile(*path);
}

bool CcSetEditor::SaveDat()
{
    // The image is rebuilt here before a path is even chosen, and again in SaveDatFile, so the
    // file holds the table as it is at saving.
    CcTableToImage(table_, image_, Logger());
    const std::optional<QString> path = Choose(true, QStringLiteral("Save Parameter Table to File (.dat):"), t_cc_file_kind::dat);
    return path && MayReplace(*path) && SaveDatFile(*path);
}

bool CcSetEditor::FileFailed(const QString& path, const QString& what, const QString& why)
{
    Log(QStringLiteral("### ERROR: %1 %2: %3").arg(path, what, why));
    prompter_->ShowError(QStringLiteral("%1: %2").arg(path, why));
    return false;
}

void CcSetEditor::ReportFileProblems(const QString& path, const QStringList& problems)
{
    // loadProblems_ is replaced even by an empty list, so it always describes the last load.
    loadProblems_ = problems;
    if (problems.isEmpty())
        return;
    for (const QString& line : problems)
        Log(line);
    // At most 10 lines reach the dialog, without their warning prefix: 14 problems show 10 lines
    // and "... and 4 more".
    constexpr int kShown = 10;
    QStringList shown;
    for (const QString& line : problems.mid(0, kShown))
        shown << QString(line).remove(QStringLiteral("### WARNING: "));
    if (problems.size() > kShown)
        shown << QStringLiteral("... and %1 more (see the log)").arg(problems.size() - kShown);
    prompter_->ShowWarning(
        QStringLiteral("%1: the set cannot be taken as it stands:\n%2").arg(path, shown.join(QLatin1Char('\n'))));
}

bool CcSetEditor::LoadCsvFile(const QString& path)
{
    Log(QStringLiteral("# Open CSV file: ") + path);
    loadProblems_.clear();
    QString why;
    if (!LoadCcCsv(path, table_, &why))
        return FileFailed(path, QStringLiteral("was not opened, the table is unchanged"), why);
    QStringList problems;
    // The lines are collected instead of logged here, so ReportFileProblems logs them once and
    // also shows them.
    CcTableToImage(table_, image_, [&](const QString& line) { problems << line; });
    ReportFileProblems(path, problems);
    CcModeDigitsToText(table_);
    currentRow_ = -1;  // the rows are new: always tell the window
    SetCurrentRow(2);
    emit tableReplaced();
    CheckCcWarning();
    return true;
}

bool CcSetEditor::SaveCsvFile(const QString& path)
{
    Log(QStringLiteral("# Write CSV file: ") + path);
    QString why;
    if (!SaveCcCsv(path, table_, &why))
        return FileFailed(path, QStringLiteral("was not written"), why);
    // The file already holds the replaced characters; the losses are computed afterwards from the
    // same table.
    const QStringList lost = CcCsvLostCells(table_);
    for (qsizetype i = 0; i < lost.size() && i < kLostCellsLogged; ++i)
        Log(QStringLiteral("### WARNING: %1 (the file's code page lacks a character)").arg(lost[i]));
    if (lost.size() > kLostCellsLogged)
        Log(QStringLiteral("### WARNING: ... and %1 more cells changed").arg(lost.size() - kLostCellsLogged));
    // RowCount includes the title row, so the count equals the number of lines written.
    Log(QStringLiteral("# %1 values written.").arg(table_.RowCount()));
    return true;
}

bool CcSetEditor::LoadDatFile(const QString& path)
{
    Log(QStringLiteral("# Open DAT CC file: ") + path);
    loadProblems_.clear();
    QString why;
    if (!LoadCcDat(path, image_, &why))
        return FileFailed(path, QStringLiteral("was not opened, the table is unchanged"), why);
    // Losses are measured against the table before ShowImage overwrites it.
    ReportFileProblems(path, CcImageLosses(image_, table_));
    ShowImage();
    return true;
}

bool CcSetEditor::SaveDatFile(const QString& path)
{
    // The image is rebuilt from the current table, so a direct call writes the table as it is now.
    CcTableToImage(table_, image_, Logger());
    QString why;
    if (!SaveCcDat(path, image_, &why))
        return FileFailed(path, QStringLiteral("was not written"), why);
    Log(QStringLiteral("# %1 bytes written to %2").arg(CcSetImage::kSize).arg(path));
    return true;
}

}  // namespace kj65
