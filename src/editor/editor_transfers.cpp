/*
 * Runs the editor's bulk transfers between the description table and the module: reading all
 * values, reading or storing the selected group, and storing every section. Each transfer keeps a
 * Run that counts the values that got through and keeps the first failure. Once the link is gone,
 * the transfer stops its remaining exchanges, and Finish logs the summary and builds the result.
 * Values coming back reach ApplyReceivedValue through the mirror hook that InstallHooks sets; it
 * clamps them and writes them to the table, ShownValues and the panel. A successful read or store
 * clears the change marks of its range in the shared EditorModel.
 */
#include "editor/editor_transfers.h"

#include "editor/ini_values.h"
#include "editor/row_rules.h"
#include "link/event_wait.h"

#include <QCoreApplication>

#include <algorithm>

namespace kj65 {

namespace {

// Reply timeouts and pauses, in milliseconds.
constexpr int kCommandMs = 200;
constexpr int kStoreLineMs = 500;
constexpr int kAfterStopMs = 200;
constexpr int kSectionPauseMs = 25;
// Bounds on how far the header search and the group walk look, in rows.
constexpr int kSectionSearchRows = 256;
constexpr int kGroupSearchRows = 256;
constexpr ParamNumber kFirstAllSection = 1512;   // "Get All Values" requests sections from here
constexpr double kLastBlockFirmware = 5.53;      // up to this version the edit page comes in blocks
constexpr ParamNumber kVibratoActive = 1409;
constexpr ParamNumber kPhrActive = 1410;
constexpr int kEditPageValues = param::EditPageLast - param::EditPageFirst + 1;
// The system init values are the tail of the edit page, from SystemInitsFirst through
// EditPageLast.
constexpr int kSystemInitCount = param::EditPageLast - param::SystemInitsFirst + 1;

struct FixedBlock {
    const char* line;
    ParamNumber first;
    int count;
};
// The edit page of firmware up to 5.53, in four requests.
constexpr FixedBlock kEditPageBlocks[] = {
    {"# Receive 128 drawbar/pot values from #1000", 1000, 128},
    {"# Receive 128 tab/switch values from #1128", 1128, 128},
    {"# Receive 128 values from #1256", 1256, 128},
    {"# Receive 120 values from #1384", 1384, 120},
};

// The next header row at or after row r (see the section walk).
int NextHeader(const DescriptionTable& table, int r)
{
    // Looks at no more than 256 rows. Example: with r = 10 and a header at row 14, the result is
    // 14; if the table ends first, the result is RowCount.
    for (int i = 0; i < kSectionSearchRows; ++i) {
        if (r + i >= table.RowCount())
            return table.RowCount();
        if (table.IsHeaderRow(r + i))
            return r + i;
    }
    // No header was found within the window, so the row just past it counts as the boundary.
    return r + kSectionSearchRows;
}

// The failures that say the module is not there: nothing later would get through either.
bool LinkGone(Outcome o) { return o == Outcome::no_reply || o == Outcome::link_closed; }

}  // namespace

// Gives nothing when first is outside 1..Count-1 or count is below 1. Otherwise the count is cut
// to kMaxBlockCount and to the numbers left below param::Count. Example: first = Count-3 and count
// = 10 give 3.
std::optional<int> BoundedBlockCount(ParamNumber first, int count)
{
    if (first < 1 || first >= param::Count || count < 1)
        return std::nullopt;
    return std::min({count, kMaxBlockCount, int(param::Count - first)});
}

// A section is the run of rows after a header up to the next header. Its first number is taken
// from the Number column of its first row, and its row count is used as the value count. Example:
// headers at rows 0 and 5 with numbers 1000..1003 in rows 1..4 give {1, 4, 1000}.
QList<t_section> TableSections(const DescriptionTable& table)
{
    QList<t_section> sections;
    const int lastRow = table.RowCount() - 1;
    int h = NextHeader(table, 0);
    while (true) {
        const int first = h + 1;
        h = NextHeader(table, first);
        // A first row without a number gives 0, which BoundedBlockCount rejects, so that section
        // is dropped.
        const ParamNumber number = CellNumber(table.Cell(desc_col::Number, first)).value_or(0);
        if (const std::optional<int> count = BoundedBlockCount(number, h - first))
            sections.append({first, *count, number});
        // The walk ends once the next header is the last row or lies beyond it.
        if (h >= lastRow)
            break;
    }
    return sections;
}

// The bookkeeping of one transfer: what got through and the first failure.
class EditorTransfers::Run {
public:
    explicit Run(QString name) : name_(std::move(name)) {}
    // Notes an exchange; false once the link is gone and the transfer should stop.
    bool Note(const LinkResult& r, const QString& what)
    {
        // Only the first failure is kept; later ones do not overwrite it.
        if (!r.Ok() && error_.isEmpty())
            error_ = QStringLiteral("%1: %2 failed: %3").arg(name_, what, r.Describe());
        // Once set, gone stays set, so every later Note also returns false.
        if (LinkGone(r.outcome))
            gone_ = true;
        return !gone_;
    }
    void Fail(const QString& why)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("%1: %2").arg(name_, why);
    }
    bool Gone() const { return gone_; }
    bool Ok() const { return error_.isEmpty(); }
    const QString& Error() const { return error_; }
    // Raised by the transfers themselves, only for exchanges that succeeded.
    int values = 0;

private:
    QString name_;
    QString error_;
    bool gone_ = false;
};

// Inserted INI stamps default to IniStampNow.
EditorTransfers::EditorTransfers(Link& link, EditorModel& model)
    : link_(link), model_(model), stamp_(&IniStampNow)
{
}

void EditorTransfers::InstallHooks()
{
    ParamMirror& mirror = link_.Context().mirror;
    // Every value the mirror receives goes to ApplyReceivedValue. The hook holds this object, so
    // the object must outlive the mirror's use of the hook.
    mirror.SetValueReceivedHook([this](ParamNumber n, int v) { ApplyReceivedValue(n, v); });
    // Values to send are read straight from the mirror.
    mirror.SetValueSourceHook([&mirror](ParamNumber n) { return int(mirror.Get(n)); });
}

void EditorTransfers::LetQueuedValuesLand()
{
    // Values from the MIDI input thread reach the hook through queued calls.
    QCoreApplication::processEvents();
}

// Logs the summary, then "# Done!" or the first error. The result carries success, the value count
// and that error.
t_transfer_result EditorTransfers::Finish(const Run& run, const QString& summary)
{
    Log(summary);
    if (run.Ok())
        Log(QStringLiteral("# Done!"));
    else
        Log(QStringLiteral("### ERROR: ") + run.Error());
    return {run.Ok(), run.values, run.Error()};
}

// ---- Group ------------------------------------------------------------------------------------

void EditorTransfers::ComputeGroup()
{
    const DescriptionTable& table = model_.table;
    t_editor_group& g = group_;
    const int row = g.currentRow;
    // On a header row the group is empty (start equals end equals the row), and the group commands
    // are disabled.
    if (table.IsHeaderRow(row)) {
        g.start = g.end = row;
        view_->ShowLabel(EditorLabel::LabelGroupRange, QStringLiteral("Group: (none selected)"));
        view_->EnableGroupCommands(false);
        view_->ShowLabel(EditorLabel::EditRangeStart, QStringLiteral("0"));
        view_->ShowLabel(EditorLabel::EditRangeEnd, QStringLiteral("0"));
        return;
    }
    g.end = row;
    // Walks down to the last row before the next header, at most 256 rows. The upward walk stops
    // before row 0. Example: with headers at rows 3 and 9, row 5 gives start 4 and end 8.
    for (int r = row; r < table.RowCount() && r < row + kGroupSearchRows && !table.IsHeaderRow(r); ++r)
        g.end = r;
    g.start = row;
    for (int r = row; r > 0 && r > row - kGroupSearchRows && !table.IsHeaderRow(r); --r)
        g.start = r;
    // A cell that is not a number gives 0.
    g.firstNumber = CellNumber(table.Cell(desc_col::Number, g.start)).value_or(0);
    g.lastNumber = CellNumber(table.Cell(desc_col::Number, g.end)).value_or(0);
    view_->ShowLabel(EditorLabel::EditRangeStart, QString::number(g.firstNumber));
    view_->ShowLabel(EditorLabel::EditRangeEnd, QString::number(g.lastNumber));
    view_->ShowLabel(EditorLabel::LabelGroupRange, QStringLiteral("Group: %1 to %2").arg(g.firstNumber).arg(g.lastNumber));
    // The group commands are enabled only while connected.
    view_->EnableGroupCommands(link_.IsConnected());
    view_->RepaintTable();
    view_->RefreshParamLabel();
}

// Lists each group row whose number ModuleAction flags, as "number=value what", for
// StoreGroupValues' confirmation.
QStringList EditorTransfers::GroupActions() const
{
    const DescriptionTable& table = model_.table;
    QStringList actions;
    for (int r = group_.start; r <= group_.end && r < table.RowCount(); ++r) {
        const qint32 n = table.items[r].param_nr;
        if (const std::optional<t_module_action> a = ModuleAction(n))
            actions.append(QStringLiteral("%1=%2 %3").arg(n).arg(table.Cell(desc_col::Value, r), QLatin1String(a->what)));
    }
    return actions;
}

QString EditorTransfers::SectionAction(const t_section& section) const
{
    // Checks the numbers in the section's range rather than its rows, and reports only the first
    // number flagged.
    for (ParamNumber n = section.firstNumber; n < section.firstNumber + section.count; ++n) {
        if (const std::optional<t_module_action> a = ModuleAction(n))
            return QStringLiteral("writing %1 %2").arg(n).arg(QLatin1String(a->what));
    }
    return {};
}

// Starting at max(from, 1), finds the first row whose whole group holds no number ModuleAction
// flags. A header row is returned as it is, because it selects no group. When no row qualifies,
// the result is from.
int EditorTransfers::PlainRow(int from) const
{
    const DescriptionTable& table = model_.table;
    for (int r = std::max(from, 1); r < table.RowCount(); ++r) {
        if (table.IsHeaderRow(r))
            return r;  // no group selected: a store sends nothing
        bool plain = true;
        for (int k = r; k < table.RowCount() && k < r + kGroupSearchRows && !table.IsHeaderRow(k) && plain; ++k)
            plain = !ModuleAction(table.items[k].param_nr);
        for (int k = r; k > 0 && k > r - kGroupSearchRows && !table.IsHeaderRow(k) && plain; --k)
            plain = !ModuleAction(table.items[k].param_nr);
        if (plain)
            return r;
    }
    return from;
}

// ---- Transfers --------------------------------------------------------------------------------

t_transfer_result EditorTransfers::ReadAllValues(bool afterConnect)
{
    Run run(QStringLiteral("Get All Values"));
    // A read right after connecting skips the link check.
    if (!afterConnect)
        link_.VerifyLink(1);
    const EditorBusyScope busy(*view_);
    // Returns false only once the link is gone. A refusal is only noted, and the transfer goes on.
    auto command = [&](const QString& line) { return run.Note(link_.Command(line, kCommandMs), line); };
    auto request = [&](ParamNumber first, int count) {
        const LinkResult r = link_.RequestValues(first, count);
        if (r.Ok())
            run.values += count;
        return run.Note(r, QStringLiteral("#%1, %2 values").arg(first).arg(count));
    };

    // After a connect, 9903=0 is not sent, but the pause and WEN=0 still happen. Otherwise they
    // follow only if the link survived 9903=0.
    if (afterConnect || command(QStringLiteral("9903=0"))) {
        PumpDelay(kAfterStopMs);
        Log(QStringLiteral("# Receiving values..."));
        command(QStringLiteral("WEN=0"));
    }
    view_->SelectRow(1);

    if (!run.Gone()) {
        // The 1e-9 margin lets a version read as 5.53 still take the four fixed requests. Later
        // firmware reads the edit page as one memory block and copies it byte by byte into the
        // mirror.
        if (link_.BoardInfo.FirmwareVersion <= kLastBlockFirmware + 1e-9) {
            for (const FixedBlock& block : kEditPageBlocks) {
                Log(QLatin1String(block.line));
                if (!request(block.first, block.count))
                    break;
            }
        } else {
            Log(QStringLiteral("# Receive values from #1000 as mem block"));
            const LinkResult r = link_.Read(t_block_request::edit_pages);
            if (r.Ok()) {
                const QByteArray page = link_.Context().data.Read(0, kEditPageValues);
                for (int i = 0; i < page.size(); ++i)
                    link_.Context().mirror.Set(param::EditPageFirst + i, quint8(page[i]));
                // Counts the bytes actually read, even when the block comes back short.
                run.values += int(page.size());
            }
            run.Note(r, QStringLiteral("the edit page"));
        }
    }
    if (!run.Gone()) {
        for (const t_section& s : TableSections(model_.table)) {
            // Only sections from kFirstAllSection on are requested here.
            if (s.firstNumber < kFirstAllSection)
                continue;
            Log(QStringLiteral("# Receive %1 values from #%2").arg(s.count).arg(s.firstNumber));
            if (!request(s.firstNumber, s.count))
                break;
        }
    }
    // The system inits are still requested after a failed section, unless the link is gone.
    if (!run.Gone()) {
        Log(QStringLiteral("# Receive 16 system init values from #1496"));
        request(param::SystemInitsFirst, kSystemInitCount);
    }
    LetQueuedValuesLand();
    // Brings into the table every edit-page value that differs between the mirror and ShownValues,
    // whichever way it reached the mirror.
    ApplyMirrorChanges();
    if (run.Ok()) {
        // Cells are rewritten only when no exchange failed; after a failure the cells keep what
        // ApplyReceivedValue gave them.
        ShowValuesRead(param::EditPageFirst, param::EditPageLast);
        for (const t_section& s : TableSections(model_.table)) {
            if (s.firstNumber >= kFirstAllSection)
                ShowValuesRead(s.firstNumber, s.firstNumber + s.count - 1);
        }
    }
    t_transfer_result result = Finish(run, QStringLiteral("# %1 values received from KJ6.5").arg(run.values));
    if (result.ok) {
        // Knowing the values spares StoreAllValues its confirmation.
        valuesKnown_ = true;
        model_.changed.clear();
    }

    // Row 2, or when its group holds a row the module acts on, the header row below it: a store
    // right after reading never recalls a preset.
    group_.currentRow = PlainRow(2);
    view_->SelectRow(group_.currentRow);
    ComputeGroup();
    view_->RepaintTable();
    // The panel's snapshot is taken after the edit-page values reached the panel.
    panel_->ReadPanelSnapshot();
    if (!run.Gone()) {
        // These queries and 9900=1 run after the result is fixed, so their failures never change
        // it.
        if (const LinkResult r = link_.Query(kPhrActive, kCommandMs))
            view_->ShowLabel(EditorLabel::LabelPHRactive, QStringLiteral("Active: ") + r.reply);
        if (const LinkResult r = link_.Query(kVibratoActive, kCommandMs))
            view_->ShowLabel(EditorLabel::LabelVibratoActive, QStringLiteral("Active: ") + r.reply);
        link_.Command(QStringLiteral("9900=1"), kCommandMs);
    }
    return result;
}

t_transfer_result EditorTransfers::GetGroupValues()
{
    Run run(QStringLiteral("Get Group Values"));
    const EditorBusyScope busy(*view_);
    // The group always follows the current row.
    ComputeGroup();
    if (!HasGroup()) {
        Log(QStringLiteral("# No group selected"));
        // With no group, the call succeeds with zero values and sends nothing.
        return {true, 0, {}};
    }
    Log(QStringLiteral("# Receive Param Group from %1 to %2").arg(group_.firstNumber).arg(group_.lastNumber));
    // Example: a group from 1000 to 1007 gives 8. A last number below the first gives a count
    // under 1, and the call fails.
    const std::optional<int> count = BoundedBlockCount(group_.firstNumber, group_.lastNumber - group_.firstNumber + 1);
    if (!count) {
        run.Fail(QStringLiteral("the group holds no parameter numbers"));
    } else {
        const LinkResult r = link_.RequestValues(group_.firstNumber, *count);
        if (r.Ok())
            run.values = *count;
        run.Note(r, QStringLiteral("#%1, %2 values").arg(group_.firstNumber).arg(*count));
        // The queued values must land before ShowValuesRead reads ShownValues.
        LetQueuedValuesLand();
        if (r.Ok())
            ShowValuesRead(group_.firstNumber, group_.firstNumber + *count - 1);
    }
    t_transfer_result result = Finish(run, QStringLiteral("# %1 values received from KJ6.5").arg(run.values));
    // The marks are cleared over firstNumber..lastNumber, not only over the count that was
    // bounded.
    if (result.ok)
        ForgetChanges(group_.firstNumber, group_.lastNumber);
    return result;
}

t_transfer_result EditorTransfers::StoreGroupValues()
{
    Run run(QStringLiteral("Store Group Values"));
    const EditorBusyScope busy(*view_);
    ComputeGroup();
    // Without a connection, nothing is sent and the result is a failure.
    if (!link_.IsConnected()) {
        run.Fail(QStringLiteral("not connected"));
        Log(QStringLiteral("### ERROR: ") + run.Error());
        return {false, 0, run.Error()};
    }
    const DescriptionTable& table = model_.table;
    if (HasGroup() && group_.HasRows()) {
        const QStringList actions = GroupActions();
        // Rows the module acts on need consent; declining returns a failure with "cancelled" and
        // sends nothing.
        if (!actions.isEmpty() &&
            !prompter_->Confirm(QStringLiteral("Store Group Values writes numbers that make the module act:\n%1\n"
                                               "Store the group %2..%3 anyway?")
                                    .arg(actions.join(QLatin1Char('\n')))
                                    .arg(group_.firstNumber)
                                    .arg(group_.lastNumber))) {
            Log(QStringLiteral("# Store Group Values cancelled"));
            return {false, 0, QStringLiteral("cancelled")};
        }
    }
    auto command = [&](const QString& line, int timeoutMs) {
        LinkResult r = link_.Command(line, timeoutMs);
        run.Note(r, line);
        return r;
    };
    // A refused WEN=1 leaves the link there: the rows go out and their refusals are noted.
    command(QStringLiteral("WEN=1"), kCommandMs);
    if (!run.Gone()) {
        if (HasGroup() && group_.HasRows()) {
            for (int r = group_.start; r <= group_.end; ++r) {
                const QString key = table.Cell(desc_col::Number, r);
                const QString value = table.Cell(desc_col::Value, r);
                const std::optional<qint32> n = CellNumber(key);
                const std::optional<qint32> v = CellNumber(value);
                // Rows whose number is outside 1..Count-1 or whose value is not an integer are
                // logged and skipped.
                if (!n || *n < 1 || *n >= param::Count || !v) {
                    Log(QStringLiteral("### WARNING: Row %1 not sent: \"%2=%3\" is no parameter value").arg(r).arg(key, value));
                    continue;
                }
                if (const QString why = ValueProblem(model_, r, *v); !why.isEmpty()) {
                    Log(QStringLiteral("### WARNING: Row %1 not sent: \"%2=%3\": %4").arg(r).arg(key, value, why));
                    continue;
                }
                // The cell texts are sent as they stand, as "number=value".
                const LinkResult sent = command(key + QLatin1Char('=') + value, kStoreLineMs);
                // When the link is gone, the loop stops before the row is counted, and WEN=0 is
                // not sent.
                if (run.Gone())
                    break;
                if (sent)
                    ++run.values;
            }
        }
        if (!run.Gone())
            command(QStringLiteral("WEN=0"), kCommandMs);
    }
    t_transfer_result result = Finish(run, QStringLiteral("# %1 values sent to KJ6.5").arg(run.values));
    // Marks are cleared only when every exchange succeeded.
    if (result.ok && HasGroup() && group_.HasRows())
        ForgetChanges(group_.firstNumber, group_.lastNumber);
    return result;
}

t_transfer_result EditorTransfers::StoreAllValues()
{
    // Asks first when no read or file load has set valuesKnown_.
    if (!valuesKnown_ &&
        !prompter_->Confirm(QStringLiteral("The table's values were neither read from the module nor loaded "
                                           "from a file. Store them to the module anyway?"))) {
        Log(QStringLiteral("# Store all Values cancelled"));
        return {false, 0, QStringLiteral("cancelled")};
    }
    Run run(QStringLiteral("Store all Values"));
    const EditorBusyScope busy(*view_);
    Log(QStringLiteral("# Sending values..."));
    // Only a lost link stops the store; a refused WEN=1 still lets the sections go out.
    const bool open = run.Note(link_.Command(QStringLiteral("WEN=1"), kCommandMs), QStringLiteral("WEN=1"));
    view_->SelectRow(1);
    if (open) {
        for (const t_section& s : TableSections(model_.table)) {
            if (const QString action = SectionAction(s); !action.isEmpty()) {
                // A table that passed the check has none; the one read at start-up was not checked.
                Log(QStringLiteral("### WARNING: %1 values from #%2 not sent: %3")
                        .arg(s.count)
                        .arg(s.firstNumber)
                        .arg(action));
                continue;
            }
            Log(QStringLiteral("# Send %1 values from #%2").arg(s.count).arg(s.firstNumber));
            const LinkResult r = link_.SendValues(s.firstNumber, s.count);
            // The module stores the block before it takes the next one.
            PumpDelay(kSectionPauseMs);
            if (r.Ok())
                run.values += s.count;
            // The pause happens before the result is noted, even when the send failed.
            if (!run.Note(r, QStringLiteral("#%1, %2 values").arg(s.firstNumber).arg(s.count)))
                break;
        }
        if (!run.Gone())
            run.Note(link_.Command(QStringLiteral("WEN=0"), kCommandMs), QStringLiteral("WEN=0"));
    }
    t_transfer_result result = Finish(run, QStringLiteral("# %1 values sent to KJ6.5").arg(run.values));
    if (result.ok) {
        // A full store clears every change mark, not only those of the sections that were sent.
        model_.changed.clear();
        view_->RepaintTable();
    }
    return result;
}

void EditorTransfers::ForgetChanges(ParamNumber first, ParamNumber last)
{
    // erase returns the next iterator, so the loop removes entries without skipping any.
    for (auto it = model_.changed.begin(); it != model_.changed.end();) {
        if (*it >= first && *it <= last)
            it = model_.changed.erase(it);
        else
            ++it;
    }
    view_->RepaintTable();
}

void EditorTransfers::ApplyReceivedValue(ParamNumber n, int value)
{
    // Numbers below the edit page or outside ShownValues are ignored, as are values equal to what
    // ShownValues already holds, and numbers with no row.
    if (n < param::EditPageFirst || !ShownValues::InRange(n) || model_.shown.Get(n) == value)
        return;
    const std::optional<int> row = RowOfParam(model_.table, n);
    if (!row)
        return;
    const t_sg_item& item = model_.table.items[*row];
    // The value is clamped to 0..item.max, and a button's nonzero value becomes 255. Example: with
    // max 127, a value of 200 becomes 127; a button value of 1 becomes 255.
    int v = std::max(0, std::min(value, item.max));
    if (item.edit_type == t_edit_type::et_button && v != 0)
        v = 255;
    model_.table.SetRowValue(*row, v);
    if (n == kVibratoActive)
        view_->ShowLabel(EditorLabel::LabelVibratoActive, QStringLiteral("Active: %1").arg(v));
    if (n == kPhrActive)
        view_->ShowLabel(EditorLabel::LabelPHRactive, QStringLiteral("Active: %1").arg(v));
    model_.shown.Set(n, quint8(v));
    // Only edit-page numbers have panel controls.
    if (n <= param::EditPageLast) {
        panel_->SetPanelValue(n, v);
        panel_->ShowPanelValue(n, v);
    }
    view_->RefreshParamLabel();
}

void EditorTransfers::ShowValuesRead(ParamNumber first, ParamNumber last)
{
    // A value equal to ShownValues does not pass ApplyReceivedValue, yet the cell may still hold
    // the description file's text: after a read every row of the range shows what was read.
    DescriptionTable& table = model_.table;
    for (int r = 1; r < table.RowCount(); ++r) {
        const ParamNumber n = table.items[r].param_nr;
        // The range's start is raised to EditPageFirst, and numbers ShownValues does not hold are
        // skipped.
        if (n < std::max(first, param::EditPageFirst) || n > last || !ShownValues::InRange(n))
            continue;
        const int value = model_.shown.Get(n);
        // A cell that is not a number never equals the value, so it is rewritten.
        if (CellNumber(table.Cell(desc_col::Value, r)) != value)
            table.SetRowValue(r, value);
    }
    view_->RepaintTable();
}

void EditorTransfers::ApplyMirrorChanges()
{
    const ParamMirror& mirror = link_.Context().mirror;
    // Only the edit page is compared; every difference goes through ApplyReceivedValue, with its
    // clamping.
    for (ParamNumber n = param::EditPageFirst; n <= param::EditPageLast; ++n) {
        if (mirror.Get(n) != model_.shown.Get(n))
            ApplyReceivedValue(n, mirror.Get(n));
    }
}

}  // namespace kj65
