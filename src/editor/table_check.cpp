/*
 * Checks a description table and returns its problems as "Line N: ..." texts sorted by line.
 * CheckDescriptionFile refuses missing, oversized or unreadable files. CheckDescriptionLines then
 * checks each line's CSV fields, builds a table with the caller's lists and runs TableFindings.
 * TableFindings walks the rows once, checking the title row, header rows with their jump keys, and
 * parameter rows with their numbers, tags and columns. Alongside it, SectionWalk follows each
 * section's numbering, size and module actions. Every finding gathers in one Findings object,
 * which is sorted only at the end.
 */
#include "editor/table_check.h"

#include "common/csv_line.h"
#include "common/text_file.h"
#include "editor/editor_transfers.h"
#include "editor/jump_buttons.h"
#include "editor/row_rules.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace kj65 {

namespace {

// This is the highest maximum a row may declare; a Button row's maximum must be 0 or this value.
constexpr qint32 kMaxLimit = 255;
// Two consecutive headers whose titles share these first characters are reported, because the jump
// list shows only one of them.
constexpr int kTitleChars = 10;      // "Go to Entry..." compares this many characters
constexpr int kShownChars = 40;
// A saved line ends with a comma, so a well-formed line splits into 9 fields with the last one
// empty.
constexpr int kSavedFields = desc_col::Count + 1;  // 8 cells and the empty field after the last comma

// An empty Editor cell is also accepted (see IsKnownKeyword).
const char* const kEditorKeywords[] = {"Track", "Button", "Bits", "DropDown", "DropDownBtn", "DropDownADC", "None"};
// Destination tags that name no destination of their own but are known.
const char* const kPlainTags[] = {"edit_page_valid", "preset_name_valid", "temp_value"};
const QString kInvalidMark = QStringLiteral("_inval");
const QString kInitMark = QStringLiteral("init_");

// One finding; sorted by line before it is shown.
struct t_finding {
    // The line number is 1-based; Add stores row + 1.
    int line;
    QString text;
};

class Findings {
public:
    void Add(int row, const QString& text) { list_.append({row + 1, text}); }
    QStringList Sorted() const
    {
        QList<t_finding> sorted = list_;
        // The stable sort keeps the findings of one line in the order they were added. This keeps
        // the CSV findings of CheckDescriptionLines ahead of the table findings they explain.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const t_finding& a, const t_finding& b) { return a.line < b.line; });
        QStringList out;
        for (const t_finding& f : sorted)
            out.append(QStringLiteral("Line %1: %2").arg(f.line).arg(f.text));
        return out;
    }

private:
    QList<t_finding> list_;
};

// Control characters appear as \xNN, and long cells are cut, so a finding stays readable in the
// log.
QString Quoted(const QString& text) { return QLatin1Char('"') + PrintableCell(text) + QLatin1Char('"'); }

bool IsJumpKey(const QString& key)
{
    for (const t_jump_button& b : kJumpButtons) {
        // A key must equal a caption exactly; case and blanks count.
        if (key == QLatin1String(b.caption))
            return true;
    }
    return false;
}

bool IsKnownKeyword(const QString& keyword)
{
    return keyword.isEmpty() ||
           std::any_of(std::begin(kEditorKeywords), std::end(kEditorKeywords),
                       [&keyword](const char* k) { return keyword == QLatin1String(k); });
}

// A tag is known when it decides a destination, says the row is not saved, or is one of the
// plain tags; anything else is a misspelling (voice_valid_uper).
bool IsKnownTag(const QString& tag)
{
    // A tag is known when it is empty, holds "_inval", or maps to a save destination other than
    // save_none. Only otherwise is the short list of plain tags consulted.
    if (tag.isEmpty() || tag.contains(kInvalidMark) || RowTypeOf(tag, QString()) != t_savedest::save_none)
        return true;
    return std::any_of(std::begin(kPlainTags), std::end(kPlainTags),
                       [&tag](const char* t) { return tag == QLatin1String(t); });
}

void CheckControlCharacters(const DescriptionTable& table, int r, Findings& f)
{
    // Each column is checked separately, so every bad cell gets its own finding with its 1-based
    // column number.
    for (int c = 0; c < desc_col::Count; ++c) {
        const QString cell = table.Cell(c, r);
        if (std::any_of(cell.begin(), cell.end(), IsControlCharacter))
            f.Add(r, QStringLiteral("column %1 holds a control character or a byte that is no character: %2")
                         .arg(c + 1)
                         .arg(Quoted(cell)));
    }
}

void CheckHeaderRow(const DescriptionTable& table, int r, QHash<QString, int>& jumpKeys, Findings& f)
{
    // Any filled value, maximum or editor cell gives a single finding for the row.
    if (!table.Cell(desc_col::Value, r).isEmpty() || !table.Cell(desc_col::Max, r).isEmpty() ||
        !table.Cell(desc_col::Editor, r).isEmpty())
        f.Add(r, QStringLiteral("a header row has no value, maximum or editor"));
    const QString key = table.Cell(desc_col::Destination, r);
    if (key.isEmpty())
        return;
    // Duplicates are looked for only among real jump keys. The map then records this row, so a
    // later repeat names the most recent earlier line.
    if (!IsJumpKey(key))
        f.Add(r, QStringLiteral("jump key %1 matches no jump button").arg(Quoted(key)));
    else if (const auto it = jumpKeys.constFind(key); it != jumpKeys.cend())
        f.Add(r, QStringLiteral("jump key %1 is also on line %2").arg(Quoted(key)).arg(*it + 1));
    jumpKeys.insert(key, r);
}

// Column 3 of a parameter row: a tag, or above the first header a jump key.
void CheckDestination(const DescriptionTable& table, int r, bool aboveFirstHeader, QHash<QString, int>& jumpKeys,
                      Findings& f)
{
    const QString tag = table.Cell(desc_col::Destination, r);
    // A parameter row above the first header may carry a jump key, which is checked for duplicates
    // in the same map as the header keys. Inside a section it is reported. In both cases the cell
    // is not checked as a destination tag.
    if (IsJumpKey(tag)) {
        if (!aboveFirstHeader)
            f.Add(r, QStringLiteral("jump key %1 on a parameter row inside a section").arg(Quoted(tag)));
        else if (const auto it = jumpKeys.constFind(tag); it != jumpKeys.cend())
            f.Add(r, QStringLiteral("jump key %1 is also on line %2").arg(Quoted(tag)).arg(*it + 1));
        jumpKeys.insert(tag, r);
        return;
    }
    if (!IsKnownTag(tag))
        f.Add(r, QStringLiteral("destination %1 is unknown").arg(Quoted(tag)));
}

void CheckColumns(const EditorModel& model, int r, ParamNumber n, Findings& f)
{
    const DescriptionTable& table = model.table;
    const t_sg_item& item = table.items[r];
    // The keyword test reads the raw cell, while the later type tests use item.edit_type as the
    // table's rebuild set it.
    const QString keyword = table.Cell(desc_col::Editor, r);
    if (!IsKnownKeyword(keyword))
        f.Add(r, QStringLiteral("editor keyword %1 is unknown (Track, Button, Bits, DropDown, DropDownBtn, "
                                "DropDownADC, None or empty)")
                     .arg(Quoted(keyword)));
    const QString maxText = table.Cell(desc_col::Max, r);
    const std::optional<qint32> max = CellNumber(maxText);
    // Only the first applying maximum finding is reported: not a number, then out of range, then a
    // Button mismatch. An empty maximum gives no finding.
    if (!maxText.isEmpty() && !max)
        f.Add(r, QStringLiteral("maximum %1 is not a number").arg(Quoted(maxText)));
    else if (max && (*max < 0 || *max > kMaxLimit))
        f.Add(r, QStringLiteral("maximum %1 is outside 1..%2").arg(*max).arg(kMaxLimit));
    else if (max && *max != 0 && *max != kMaxLimit && item.edit_type == t_edit_type::et_button)
        f.Add(r, QStringLiteral("a Button row switches between 0 and 255, yet its maximum is %1").arg(*max));
    const QString valueText = table.Cell(desc_col::Value, r);
    // The value is measured against the row's full range, including a Button's 255 and a code
    // list's -1. An empty value gives no finding.
    if (const std::optional<qint32> value = CellNumber(valueText)) {
        if (const QString why = ValueProblem(model, r, *value); !why.isEmpty())
            f.Add(r, QStringLiteral("value %1").arg(why));
    } else if (!valueText.isEmpty()) {
        f.Add(r, QStringLiteral("value %1 is not a number").arg(Quoted(valueText)));
    }
    // A DropDown row needs exactly max + 1 items, one for each value 0..max; a maximum of 3 needs
    // 4 items. With a negative maximum, only an empty item list is reported.
    if (item.edit_type == t_edit_type::et_dropdown) {
        const qsizetype items = DropDownItems(model.DropDownList, n).size();
        if (items == 0)
            f.Add(r, QStringLiteral("no drop-down items for %1").arg(n));
        else if (item.max >= 0 && items != qsizetype(item.max) + 1)
            f.Add(r, QStringLiteral("%1 drop-down items for %2, maximum %3 needs %4")
                         .arg(items)
                         .arg(n)
                         .arg(item.max)
                         .arg(qint64(item.max) + 1));
    }
    if ((item.edit_type == t_edit_type::et_dropdown_btn && model.ButtonAssignList.RowCount() == 0) ||
        (item.edit_type == t_edit_type::et_dropdown_adc && model.AnalogAssignList.RowCount() == 0))
        f.Add(r, QStringLiteral("the code list of %1 is empty").arg(Quoted(keyword)));
    // Numbers from SystemInitsFirst to EditPageLast must carry "init_" in their destination tag.
    if (n >= param::SystemInitsFirst && n <= param::EditPageLast &&
        !table.Cell(desc_col::Destination, r).contains(kInitMark))
        f.Add(r, QStringLiteral("system init %1 is not tagged init_").arg(n));
}

// Numbers rising by one, at most 256 rows, no rows the module acts on in a stored section.
class SectionWalk {
public:
    explicit SectionWalk(Findings& f) : f_(f) {}
    // A header first closes the previous section, which reports it if it was empty. It then starts
    // counting a new section whose rows are sent by "Store all Values".
    void Header(int r)
    {
        Close();
        start_ = r + 1;
        rows_ = 0;
        previous_ = 0;
        stored_ = true;
        header_ = r;
    }
    void Row(int r, std::optional<ParamNumber> n)
    {
        // Rows without a number also count toward the limit. The finding comes once, at row 257,
        // and is placed on the section's first row.
        if (++rows_ == kMaxBlockCount + 1)
            f_.Add(start_, QStringLiteral("the section has more than %1 rows").arg(kMaxBlockCount));
        // A row without a parameter number breaks the chain, so the next number is not compared
        // with anything.
        if (!n) {
            previous_ = 0;
            return;
        }
        // For example, 1200 after 1198 gives "1200 does not follow 1198", and the next row is then
        // compared with 1200.
        if (previous_ != 0 && *n != previous_ + 1)
            f_.Add(r, QStringLiteral("%1 does not follow %2 in its section").arg(*n).arg(previous_));
        previous_ = *n;
        if (stored_) {
            if (const std::optional<t_module_action> a = ModuleAction(*n))
                f_.Add(r, QStringLiteral("%1 lies in a section that \"Store all Values\" sends; writing it %2")
                              .arg(*n)
                              .arg(QLatin1String(a->what)));
        }
    }
    // The section ends (at the next header or the table's end).
    void Close()
    {
        // An empty section is reported on its header line. Rows above the first header (header_
        // -1) are never reported as a section.
        if (header_ >= 0 && rows_ == 0)
            f_.Add(header_, QStringLiteral("the section has no rows"));
    }

private:
    Findings& f_;
    int start_ = 1;
    int rows_ = 0;
    int header_ = -1;  // none above the first section
    ParamNumber previous_ = 0;
    bool stored_ = false;  // rows above the first header are never sent by "Store all Values"
};

}  // namespace

QString PrintableCell(const QString& text)
{
    QString out;
    // Only the first 40 characters are examined. A control character becomes \x with at least two
    // hex digits, so code 7 gives "\x07".
    for (const QChar c : text.left(kShownChars)) {
        if (IsControlCharacter(c))
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (text.size() > kShownChars)
        out += QStringLiteral("...");
    return out;
}

namespace {

void TableFindings(const EditorModel& model, Findings& f)
{
    const DescriptionTable& table = model.table;
    // An empty table gets a single finding and no further checks.
    if (table.RowCount() == 0) {
        f.Add(0, QStringLiteral("the file is empty: no title row, no parameter rows"));
        return;
    }
    const QString titleKey = table.Cell(desc_col::Number, 0);
    // Row 0 must be the title row. A header mark or a number in its first column means the title
    // row is missing.
    if (titleKey.contains(kHeaderMark) || CellNumber(titleKey))
        f.Add(0, QStringLiteral("the first line is the title row, yet column 1 holds %1").arg(Quoted(titleKey)));
    CheckControlCharacters(table, 0, f);

    // firstRowOf maps each number to the latest row holding it, so a repeat names the previous
    // occurrence.
    QHash<qint32, int> firstRowOf;
    QHash<QString, int> jumpKeys;
    SectionWalk sections(f);
    QString lastTitle;
    bool anyHeader = false;
    int parameterRows = 0;
    for (int r = 1; r < table.RowCount(); ++r) {
        CheckControlCharacters(table, r, f);
        const QString key = table.Cell(desc_col::Number, r);
        if (table.IsHeaderRow(r)) {
            sections.Header(r);
            CheckHeaderRow(table, r, jumpKeys, f);
            const QString title = table.Cell(desc_col::Description, r);
            // Titles are compared only with the header directly above, and only once a header has
            // been seen.
            if (anyHeader && title.left(kTitleChars) == lastTitle.left(kTitleChars))
                f.Add(r, QStringLiteral("the title %1 begins as the one above; \"Go to Entry...\" shows only one")
                             .arg(Quoted(title)));
            lastTitle = title;
            anyHeader = true;
            continue;
        }
        // A key carrying the header mark on a row that is not a header is reported here, and not
        // again below as a missing parameter number.
        if (key.contains(kHeaderMark))
            f.Add(r, QStringLiteral("%1 is drawn as a header but does not end a section").arg(Quoted(key)));
        const std::optional<qint32> n = CellNumber(key);
        // Only 1 to below param::Count counts as a number. Anything else reaches SectionWalk as
        // nothing and breaks the numbering chain.
        const bool number = n && *n >= 1 && *n < param::Count;
        sections.Row(r, number ? n : std::nullopt);
        if (!number) {
            if (!key.contains(kHeaderMark))
                f.Add(r, QStringLiteral("%1 is no parameter number of 1..9999").arg(Quoted(key)));
            continue;
        }
        ++parameterRows;
        if (const auto it = firstRowOf.constFind(*n); it != firstRowOf.constEnd())
            f.Add(r, QStringLiteral("%1 is also on line %2; only this row gets values").arg(*n).arg(*it + 1));
        firstRowOf.insert(*n, r);
        // While no header has been seen, the row lies above the first section and may carry a jump
        // key.
        CheckDestination(table, r, !anyHeader, jumpKeys, f);
        CheckColumns(model, r, *n, f);
    }
    // The last section has no following header to close it, so it is closed here.
    sections.Close();
    if (parameterRows == 0)
        f.Add(0, QStringLiteral("the file holds no parameter rows"));
}

}  // namespace

QStringList TableProblems(const EditorModel& model)
{
    Findings f;
    TableFindings(model, f);
    return f.Sorted();
}

t_checked_table CheckDescriptionLines(const QStringList& lines, const EditorModel& lists)
{
    Findings f;
    for (int k = 0; k < lines.size(); ++k) {
        bool unclosed = false;
        const QStringList fields = SplitCsvLine(lines[k], &unclosed);
        if (unclosed)
            f.Add(k, QStringLiteral("a double quote has no closing quote"));
        // More than 9 fields, or exactly 9 with a non-empty last one, means a cell's text was
        // split across fields.
        if (fields.size() > kSavedFields || (fields.size() == kSavedFields && !fields.back().isEmpty()))
            f.Add(k, QStringLiteral("%1 fields where 8 columns fit: a text with a blank outside double quotes "
                                    "shifts the columns")
                         .arg(fields.size()));
    }
    // A fresh model receives copies of the caller's lists, so the drop-down and code-list checks
    // see them while the caller's table stays untouched.
    EditorModel model;
    model.table.cells.SetLines(lines);
    model.table.Rebuild();
    model.DropDownList = lists.DropDownList;
    model.ButtonAssignList = lists.ButtonAssignList;
    model.AnalogAssignList = lists.AnalogAssignList;
    TableFindings(model, f);  // after the line findings, which explain them
    t_checked_table out;
    // The table is handed out even when problems were found; the caller decides from problems
    // whether to take it.
    out.read = true;
    out.table = std::move(model.table);
    out.problems = f.Sorted();
    return out;
}

t_checked_table CheckDescriptionFile(const QString& path, const EditorModel& lists)
{
    t_checked_table out;
    const QFileInfo info(path);
    // A file that cannot be checked returns with error set before any line is looked at.
    if (!info.isFile()) {
        out.error = QStringLiteral("no file %1").arg(path);
        return out;
    }
    if (info.size() > kMaxDescriptionBytes) {
        out.error = QStringLiteral("%1 holds %2 bytes; a description table holds at most %3")
                        .arg(path)
                        .arg(info.size())
                        .arg(kMaxDescriptionBytes);
        return out;
    }
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines) {
        out.error = QStringLiteral("cannot read %1").arg(path);
        return out;
    }
    return CheckDescriptionLines(*lines, lists);
}

}  // namespace kj65
