/*
 * Carries editor value changes to the module and provides the table lookups the editor uses.
 * SetValueFromEditor sends at most one value per parameter at a time. Because link_.Set pumps
 * events, a nested call for the same number only records its value in waiting_, and the outer call
 * sends it next. IntendedValue reads the same three stores (waiting_, sendingValue_, shown) so
 * that an unchanged move is dropped. The free functions handle row lookups, section jumps,
 * filtering and destination colours over a DescriptionTable.
 */
#include "editor/editor_flows.h"

#include "editor/row_rules.h"

#include <algorithm>

namespace kj65 {

namespace {

constexpr int kSetValueMs = 500;
constexpr int kCommandMs = 200;
constexpr int kGotoTitleChars = 10;
constexpr int kSwitchOn = 255;

}  // namespace

EditorFlows::EditorFlows(Link& link, EditorModel& model, EditorTransfers& transfers)
    : link_(link), model_(model), transfers_(transfers)
{
}

// ---- Values from the editors ------------------------------------------------------------------

int EditorFlows::IntendedValue(ParamNumber n) const
{
    // Order of precedence: a value queued behind a send, then the value being sent, then the last
    // value shown.
    if (const auto it = waiting_.constFind(n); it != waiting_.cend())
        return *it;
    if (const auto it = sendingValue_.constFind(n); it != sendingValue_.cend())
        return *it;
    return model_.shown.Get(n);
}

bool EditorFlows::IsNewValue(int row, int value) const
{
    const std::optional<ParamNumber> n = EditableNumber(model_.table, row);
    return n && value != IntendedValue(*n);
}

bool EditorFlows::SetValueFromEditor(int row, int value, bool force)
{
    const std::optional<ParamNumber> number = EditableNumber(model_.table, row);
    if (!number)
        return false;
    const ParamNumber n = *number;
    DescriptionTable& table = model_.table;
    // A button is either 0 or 255, so any non-zero value counts as "on".
    if (table.items[row].edit_type == t_edit_type::et_button && value != 0)
        value = kSwitchOn;
    if (!force && value == IntendedValue(n))
        return false;

    table.SetRowValue(row, value);
    model_.changed.insert(n);
    view_->RepaintTable();
    // This is the nested-call case. The latest value overwrites any earlier one in waiting_, so
    // values in between are never sent.
    if (sending_.contains(n)) {
        // Sent when the send under way returns, so the module ends with the latest value.
        waiting_[n] = value;
        return true;
    }

    sending_.insert(n);
    int sent = value;
    // Example: while 10 is being sent the user moves to 20 and then 30. waiting_ holds 30, so the
    // loop sends 30 next and stops when nothing is waiting or the waiting value equals what was
    // just sent.
    while (true) {
        sendingValue_[n] = sent;
        link_.Set(n, sent, kSetValueMs);  // pumps events: further editor moves may arrive
        model_.shown.Set(n, quint8(sent));
        link_.Context().mirror.Set(n, quint8(sent));
        const auto next = waiting_.find(n);
        if (next == waiting_.end())
            break;
        const int later = *next;
        waiting_.erase(next);
        if (later == sent)
            break;
        sent = later;
    }
    sending_.remove(n);
    sendingValue_.remove(n);

    // The table shows what was sent last, even when the table was reloaded meanwhile.
    if (const std::optional<int> r = RowOfParam(table, n))
        table.SetRowValue(*r, sent);
    // Only the edit-page range has panel controls to update.
    if (n >= param::EditPageFirst && n <= param::EditPageLast) {
        panel_->SetPanelValue(n, sent);
        panel_->ShowPanelValue(n, sent);
    }
    view_->RefreshParamLabel();
    view_->RepaintTable();
    return true;
}

bool EditorFlows::SendTypedValue(int row)
{
    const DescriptionTable& table = model_.table;
    const QString key = table.Cell(desc_col::Number, row);
    const QString text = table.Cell(desc_col::Value, row);
    if (!EditableNumber(table, row)) {
        Log(QStringLiteral("### WARNING: Nothing sent: \"%1\" in row %2 is no parameter number 1..9999").arg(key).arg(row));
        return false;
    }
    // Surrounding blanks are allowed; any other non-digit text, or a number beyond 32 bits, is
    // refused.
    const std::optional<qint32> value = CellNumber(text.trimmed());
    QString why = value ? ValueProblem(model_, row, *value) : QStringLiteral("\"%1\" is no whole number").arg(text);
    if (!why.isEmpty()) {
        Log(QStringLiteral("### WARNING: Nothing sent: %1 for #%2").arg(why, key));
        // The cell shows the row's value again, so that no store sends the refused text.
        model_.table.SetRowValue(row, model_.table.items[row].value);
        view_->RefreshParamLabel();
        view_->RepaintTable();
        return false;
    }
    // Forced, so a typed value equal to the current one is still sent.
    return SetValueFromEditor(row, *value, true);
}

// ---- Rows changed here ------------------------------------------------------------------------

bool EditorFlows::IsChanged(int row) const
{
    const std::optional<ParamNumber> n = EditableNumber(model_.table, row);
    return n && model_.changed.contains(*n);
}

// ---- Connect ----------------------------------------------------------------------------------

t_connect_outcome EditorFlows::Connect(bool silent, const std::function<bool()>& refreshBoardInfo)
{
    const EditorBusyScope busy(*view_);
    link_.ClearLog();
    // Each step only moves the outcome forward: connected, then board info read, then firmware
    // checked.
    link_.Connect(silent);
    t_connect_outcome outcome = t_connect_outcome::not_connected;
    if (link_.IsConnected()) {
        outcome = t_connect_outcome::no_board_info;
        if (refreshBoardInfo()) {
            link_.Command(QStringLiteral("9903=0"), kCommandMs);
            // The small tolerance lets a version exactly equal to kFirstTableFirmware count as
            // current despite floating-point rounding.
            if (link_.BoardInfo.FirmwareVersion < kFirstTableFirmware - 1e-9) {
                outcome = t_connect_outcome::firmware_deprecated;
                prompter_->Inform(kFirmwareDeprecated);
                Log(QStringLiteral("### WARNING: Firmware deprecated, params invalid."));
                Log(QStringLiteral("### Please run KJ6.5 Update."));
            } else {
                outcome = t_connect_outcome::values_read;
                transfers_.GetAllValuesAfterConnect();  // verified and "9903=0" sent just now
            }
        }
    }
    return outcome;
}

// ---- Lookups ----------------------------------------------------------------------------------

std::optional<ParamNumber> EditableNumber(const DescriptionTable& table, int row)
{
    // Row 0 is the title row and never carries a parameter.
    if (row <= 0 || row >= table.RowCount())
        return std::nullopt;
    const qint32 n = table.items[row].param_nr;
    if (n < 1 || n >= param::Count)
        return std::nullopt;
    return n;
}

bool HasJumpKey(const DescriptionTable& table, const QString& key)
{
    // Every row is searched, including row 0.
    for (int r = 0; r < table.RowCount(); ++r) {
        if (table.Cell(desc_col::Destination, r) == key)
            return true;
    }
    return false;
}

std::optional<int> JumpRow(const DescriptionTable& table, const QString& key)
{
    // Returns the first matching row, searching from row 1.
    for (int r = 1; r < table.RowCount(); ++r) {
        if (table.Cell(desc_col::Destination, r) == key)
            return r;
    }
    return std::nullopt;
}

QList<t_goto_entry> GotoEntries(const DescriptionTable& table)
{
    QList<t_goto_entry> entries;
    QString lastAdded;
    bool added = false;
    // Walks upward and prepends, so the list ends up in table order. Of several headers in a row
    // sharing their first 10 characters, only the lowest is kept: with "Upper Manual A" at row 10
    // and "Upper Manual B" at row 20, only row 20 is listed.
    for (int r = table.RowCount() - 1; r >= 1; --r) {
        if (!table.IsHeaderRow(r))
            continue;
        const QString title = table.Cell(desc_col::Description, r);
        if (added && title.left(kGotoTitleChars) == lastAdded.left(kGotoTitleChars))
            continue;
        entries.prepend({title, r});
        lastAdded = title;
        added = true;
    }
    return entries;
}

std::optional<int> FindParamRow(const DescriptionTable& table, const QString& text)
{
    std::optional<int> found;
    // The text must equal the number cell exactly, and the last matching row wins.
    for (int r = 1; r < table.RowCount(); ++r) {
        if (table.Cell(desc_col::Number, r) == text)
            found = r;
    }
    return found;
}

QList<bool> FilterRows(const DescriptionTable& table, const QString& text)
{
    const QString needle = text.trimmed();
    // Row 0 is never tested, so the title row always stays visible.
    QList<bool> visible(table.RowCount(), true);
    if (needle.isEmpty())
        return visible;
    int header = -1;  // the header row of the section being walked
    for (int r = 1; r < table.RowCount(); ++r) {
        const bool match = table.Cell(desc_col::Number, r).contains(needle, Qt::CaseInsensitive) ||
                           table.Cell(desc_col::Description, r).contains(needle, Qt::CaseInsensitive);
        if (table.IsHeaderRow(r)) {
            header = r;
            visible[r] = match;
            continue;
        }
        visible[r] = match;
        // A match inside a section shows that section's header as well. Rows above the first
        // header have no header to show.
        if (match && header > 0)
            visible[header] = true;
    }
    return visible;
}

t_dest_look DestinationLook(t_savedest dest, quint8 presetMask)
{
    const int d = int(dest);
    // Presets 0..7 take bit d of the mask. With mask 0x05, presets 0 and 2 are plain and the other
    // presets are red.
    if (d <= int(t_savedest::save_preset_7))
        return (presetMask >> d) & 1 ? t_dest_look::plain : t_dest_look::red;
    switch (dest) {
    case t_savedest::save_eeprom:
        return t_dest_look::red;
    case t_savedest::save_init:
        return t_dest_look::fuchsia;
    case t_savedest::save_upper:
    case t_savedest::save_lower:
    case t_savedest::save_pedal:
        return t_dest_look::teal;
    default:
        return t_dest_look::plain;
    }
}

QString SaveDestinationHint(t_savedest dest, quint8 presetMask)
{
    const int d = int(dest);
    if (d <= int(t_savedest::save_preset_7)) {
        if ((presetMask >> d) & 1)
            return QStringLiteral("Param will be stored to Preset as Bit %1 of Preset Mask #1498 is ON").arg(d);
        return QStringLiteral("Param will be stored to Startup Defaults as Bit %1 of Preset Mask #1498 is OFF").arg(d);
    }
    switch (dest) {
    case t_savedest::save_eeprom:
        return QStringLiteral("Param will be stored to Startup Defaults (EEPROM)");
    case t_savedest::save_init:
        return QStringLiteral("Param will be stored to System Inits");
    case t_savedest::save_upper:
    case t_savedest::save_lower:
    case t_savedest::save_pedal:
        return QStringLiteral("Param will be stored to Upper/Lower/Pedal Voice");
    default:
        return {};
    }
}

QString GroupMenuCaption(const QString& command, ParamNumber first, ParamNumber last)
{
    // Example: "Save", 100, 250 gives "Save  (100..250)", with two blanks before the range.
    return QStringLiteral("%1  (%2..%3)").arg(command).arg(first).arg(last);
}

}  // namespace kj65
