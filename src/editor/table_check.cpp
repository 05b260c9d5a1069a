#include "editor/table_check.h"

#include "editor/editor_transfers.h"

#include <QHash>

namespace kj65 {

QStringList TableProblems(const EditorModel& model)
{
    const DescriptionTable& table = model.table;
    QStringList problems;
    auto note = [&problems](int row, const QString& what) {
        problems.append(QStringLiteral("Row %1: %2").arg(row).arg(what));
    };
    QHash<qint32, int> firstRowOf;
    int sectionRows = 0;
    int sectionStart = 1;
    qint32 previous = 0;  // the row above in this section, 0 for none
    for (int r = 1; r < table.RowCount(); ++r) {
        const QString key = table.Cell(desc_col::Number, r);
        if (table.IsHeaderRow(r)) {
            sectionRows = 0;
            sectionStart = r + 1;
            previous = 0;
            continue;
        }
        if (++sectionRows == kMaxBlockCount + 1)
            note(sectionStart, QStringLiteral("the section has more than %1 rows").arg(kMaxBlockCount));
        const t_sg_item& item = table.items[r];
        if (key.contains(kHeaderMark))
            note(r, QStringLiteral("\"%1\" is drawn as a header but does not end a section").arg(key));
        const std::optional<qint32> n = CellNumber(key);
        if (!n || *n < 1 || *n >= param::Count) {
            if (!key.contains(kHeaderMark))
                note(r, QStringLiteral("\"%1\" is no parameter number of 1..9999").arg(key));
            previous = 0;
            continue;
        }
        if (previous != 0 && *n != previous + 1)
            note(r, QStringLiteral("%1 does not follow %2 in its section").arg(*n).arg(previous));
        previous = *n;
        if (const auto it = firstRowOf.constFind(*n); it != firstRowOf.constEnd())
            note(r, QStringLiteral("%1 is also in row %2; only this row gets values").arg(*n).arg(*it));
        firstRowOf.insert(*n, r);
        if (item.max < 1)
            note(r, QStringLiteral("maximum %1 is below 1").arg(item.max));
        else if (item.value > item.max)
            note(r, QStringLiteral("value %1 is above the maximum %2").arg(item.value).arg(item.max));
        if (item.edit_type == t_edit_type::et_dropdown && DropDownItems(model.DropDownList, *n).isEmpty())
            note(r, QStringLiteral("no drop-down items for %1").arg(*n));
    }
    return problems;
}

}  // namespace kj65
