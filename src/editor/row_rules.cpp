/*
 * Decides which values a row accepts and which parameter numbers make the module act when written.
 * RowValueRange derives a row's bounds from its editor type and, for code-list rows, from the
 * matching assignment list. ValueProblem turns that range into a message. ModuleAction looks a
 * number up in a fixed list of ranges.
 */
#include "editor/row_rules.h"

namespace kj65 {

namespace {

// A Button row's range always ends at 255, whatever its maximum cell holds.
constexpr qint32 kSwitchMax = 255;
constexpr qint32 kNoCode = -1;

// ModuleAction returns the first range that holds the number, with both ends inclusive.
constexpr t_module_action kModuleActions[] = {
    {900, 900, "stores the preset of the value's number"},
    {901, 903, "stores the upper, lower or pedal voice of the value's number"},
    {1268, 1268, "recalls the preset of the value's number"},
    {1269, 1271, "recalls the upper, lower or pedal voice of the value's number"},
    {4000, 4699, "writes a row of the temporary CC set"},
    {4800, 4999, "retrieves, stores or activates a CC set"},
    {8500, 8599, "activates or copies an uploaded image"},
    {8600, 8699, "takes a preset block, tries out or stores the temporary preset"},
    {8700, 8799, "starts a block read"},
    {9800, 9899, "writes the preset name"},
    {9900, 9999, "switches a mode of the module or its link"},
};

}  // namespace

t_value_range RowValueRange(const EditorModel& model, int row)
{
    const DescriptionTable& table = model.table;
    t_value_range range;
    // A row outside the table keeps the default range of 0..255.
    if (row < 0 || row >= table.RowCount())
        return range;
    const t_sg_item& item = table.items[row];
    range.high = item.edit_type == t_edit_type::et_button ? kSwitchMax : item.max;
    // Only the two code-list editors consult a list: ButtonAssignList for DropDownBtn rows and
    // AnalogAssignList for DropDownADC rows.
    const ListTable* codes = item.edit_type == t_edit_type::et_dropdown_btn   ? &model.ButtonAssignList
                             : item.edit_type == t_edit_type::et_dropdown_adc ? &model.AnalogAssignList
                                                                              : nullptr;
    // -1 is allowed only when the list actually holds the code -1. For example, a row with maximum
    // 20 and -1 in its list takes -1..20.
    if (codes && EntryOfCode(*codes, kNoCode) >= 0)
        range.low = kNoCode;
    return range;
}

QString ValueProblem(const EditorModel& model, int row, qint64 value)
{
    const t_value_range range = RowValueRange(model, row);
    // Both ends are inclusive. With 0..255, a value of 255 passes, while 256 gives "256 is outside
    // 0..255".
    if (value >= range.low && value <= range.high)
        return {};
    return QStringLiteral("%1 is outside %2..%3").arg(value).arg(range.low).arg(range.high);
}

std::optional<t_module_action> ModuleAction(ParamNumber n)
{
    for (const t_module_action& a : kModuleActions) {
        if (n >= a.first && n <= a.last)
            return a;
    }
    return std::nullopt;
}

}  // namespace kj65
