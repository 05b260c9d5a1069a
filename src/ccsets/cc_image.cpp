/*
 * Converts between the CC table and the 3072-byte set image, whose four parallel arrays hold
 * controller, packed channel/mode, lowest and highest value per function, followed by a
 * length-prefixed name. CcRowEntry is the single gate from a table row to a checked entry.
 * CcTableToImage, CcTableProblems and PackCcRow all go through it, so they agree on what a row
 * assigns and log the same warnings. CcImageToTable writes an image's values into the rows the
 * table's row map knows, and CcImageLosses lists beforehand what that step cannot keep.
 * ResetCcImage runs at the start of every table-to-image conversion.
 */
#include "ccsets/cc_image.h"

#include "common/text_file.h"

#include <algorithm>

namespace kj65 {

namespace {

constexpr int kMaxChannel = 16;
constexpr int kMaxController = 127;
constexpr int kMaxMode = 7;
constexpr int kMaxByte = 255;
constexpr int kDefaultHighest = 127;
constexpr int kRowLineOffset = 3000;  // function 1000 + i is set by "<4000 + i>=<packed>"
constexpr quint8 kChannelModeSpare = 0x80;  // bit 7 of the channel/mode byte: always 0 in a set

void Say(const CcLog& log, const QString& line)
{
    if (log)
        log(line);
}

}  // namespace

void CcSetImage::Place(const QByteArray& data)
{
    // Only the overlap is copied: a shorter array leaves the remaining image bytes as they were,
    // and a longer one is cut at kSize.
    std::copy_n(reinterpret_cast<const quint8*>(data.constData()), std::min<qsizetype>(data.size(), kSize), bytes.begin());
}

QString CcSetImage::Name() const
{
    // The length byte is capped at 15, so an erased byte of 255 reads as 15 characters and the
    // read, starting at 3057, ends at byte 3071.
    const int length = std::min<int>(bytes[kName], kNameMax);
    const QByteArray text(reinterpret_cast<const char*>(bytes.data()) + kName + 1, length);
    // The name is in the 8-bit code page whatever its first bytes (FF FE is no byte-order mark
    // here). A line end or other control character would split the CSV line the name is saved
    // in, or reach a terminal.
    QString name = DecodeCodePage(text);
    for (QChar& c : name) {
        if (IsControlCharacter(c))
            c = QLatin1Char(' ');
    }
    return name;
}

void CcSetImage::SetName(const QString& name)
{
    // The length byte takes the encoded size. Bytes past the new length keep their old contents,
    // but Name reads only up to the length byte.
    const QByteArray text = EncodeText(name.left(kNameMax));
    bytes[kName] = quint8(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + kName + 1);
}

std::optional<t_cc_entry> CcRowEntry(const CcTable& table, int row, const CcLog& log)
{
    // Header rows and rows without a number in range assign nothing and return without a log line.
    if (table.IsHeaderRow(row))
        return std::nullopt;
    t_cc_entry e;
    e.number = CcCellInt(table.Cell(cc_col::Number, row), 0);
    if (e.number < kCcFirstFunction || e.number > kCcLastFunction)
        return std::nullopt;
    // RowOfEntry gives the single row the table maps this function to; any other row carrying the
    // same number is refused here with a warning.
    const int mapped = table.RowOfEntry(e.number - kCcFirstFunction);
    if (mapped != row) {
        Say(log, QStringLiteral("### WARNING: Function %1 is listed twice, in rows %2 and %3: row %2 is ignored")
                     .arg(e.number)
                     .arg(row)
                     .arg(mapped));
        return std::nullopt;
    }
    // One rule for every field: a value the field cannot hold leaves the function unassigned,
    // said in the log; it is never cut to the field's bits. A cell that is not a number reads
    // as the field's default (an empty one silently).
    const struct {
        int* value;
        int col;
        const char* what;
        int min, max, fallback;
    } fields[] = {
        {&e.channel, cc_col::Channel, "channel", 1, kMaxChannel, 0},
        {&e.controller, cc_col::Controller, "controller", 0, kMaxController, 0},
        {&e.lowest, cc_col::Lowest, "lowest value", 0, kMaxByte, 0},
        {&e.highest, cc_col::Highest, "highest value", 0, kMaxByte, kDefaultHighest},
    };
    // Fields are checked in the order channel, controller, lowest, highest, and the first failure
    // returns, so a row with two bad fields logs only the first.
    for (const auto& f : fields) {
        const QString cell = table.Cell(f.col, row);
        const std::optional<int> v = CcCellNumber(cell);
        *f.value = v.value_or(f.fallback);
        // A channel of 0 means unassigned, not out of range, so the row returns before any
        // warning. A channel cell that is not a number also reads as 0 and returns here, before
        // the not-a-number line below.
        if (f.col == cc_col::Channel && *f.value == 0)
            return std::nullopt;  // not assigned
        // A blank cell takes its default quietly; only text that is neither blank nor a number is
        // logged, e.g. a highest value "abc" reports that 127 is used.
        if (!v && !cell.trimmed().isEmpty())
            Say(log, QStringLiteral("### WARNING: Function %1: %2 \"%3\" is not a number, %4 is used")
                         .arg(e.number)
                         .arg(QLatin1String(f.what), cell)
                         .arg(f.fallback));
        // Out-of-range values are refused, never clamped: a controller of 128 leaves the whole
        // function unassigned instead of becoming 127.
        if (*f.value < f.min || *f.value > f.max) {
            Say(log, QStringLiteral("### WARNING: Function %1: %2 %3 is not %4..%5, the function stays unassigned")
                         .arg(e.number)
                         .arg(QLatin1String(f.what))
                         .arg(*f.value)
                         .arg(f.min)
                         .arg(f.max));
            return std::nullopt;
        }
    }
    // The mode has no fallback; any digit CcModeDigit gives outside 0..7 refuses the row below.
    e.mode = CcModeDigit(table.Cell(cc_col::Mode, row));
    if (e.mode < 0 || e.mode > kMaxMode) {
        Say(log, QStringLiteral("### WARNING: Function %1: value mode \"%2\" is not 0..7, the function stays unassigned")
                     .arg(e.number)
                     .arg(table.Cell(cc_col::Mode, row)));
        return std::nullopt;
    }
    return e;
}

QStringList CcTableProblems(const CcTable& table)
{
    QStringList problems;
    // The entries themselves are thrown away; only the warning lines the conversion would log are
    // kept.
    const CcLog collect = [&](const QString& line) { problems << line; };
    for (int row = 1; row < table.RowCount(); ++row)
        CcRowEntry(table, row, collect);
    return problems;
}

QStringList CcImageLosses(const CcSetImage& image, const CcTable& table)
{
    QStringList losses;
    const auto& b = image.bytes;
    // An entry counts as assigned by its channel/mode byte alone, so its other bytes are not
    // looked at when that byte is 255.
    for (int i = 0; i < kCcEntries; ++i) {
        const quint8 chanMode = b[CcSetImage::kChannelModes + i];
        if (chanMode == CcSetImage::kUnassigned)
            continue;
        const int number = kCcFirstFunction + i;
        const quint8 controller = b[CcSetImage::kControllers + i];
        // Row 0 is the title row, so a row of 0 or less means no row. The three checks exclude
        // each other in this order, so an entry without a row is reported only as dropped. For bit
        // 7 the table keeps the low seven bits, e.g. 0x83 becomes 0x03.
        if (table.RowOfEntry(i) <= 0)
            losses << QStringLiteral("### WARNING: Function %1 is assigned in the set but has no row in the table: "
                                     "it is dropped")
                          .arg(number);
        else if (chanMode & kChannelModeSpare)
            losses << QStringLiteral("### WARNING: Function %1: channel/mode byte 0x%2 has bit 7 set, the table keeps 0x%3")
                          .arg(number)
                          .arg(chanMode, 2, 16, QLatin1Char('0'))
                          .arg(chanMode & ~kChannelModeSpare, 2, 16, QLatin1Char('0'));
        else if (controller > kMaxController)
            losses << QStringLiteral("### WARNING: Function %1: controller %2 is not 0..127, the table leaves the "
                                     "function unassigned")
                          .arg(number)
                          .arg(controller);
    }
    return losses;
}

void ResetCcImage(CcSetImage& image)
{
    auto& b = image.bytes;
    // Only the controller and channel/mode arrays are erased. The ranges keep their values unless
    // highest is above 127; then the pair becomes 0..127, so a fully erased image ends with 0..127
    // everywhere.
    for (int i = 0; i < kCcEntries; ++i) {
        b[CcSetImage::kControllers + i] = CcSetImage::kUnassigned;
        b[CcSetImage::kChannelModes + i] = CcSetImage::kUnassigned;
        if (b[CcSetImage::kHighest + i] > kDefaultHighest) {
            b[CcSetImage::kLowest + i] = 0;
            b[CcSetImage::kHighest + i] = kDefaultHighest;
        }
    }
    image.SetName(QString::fromLatin1(kCcUnnamed));
}

void CcTableToImage(const CcTable& table, CcSetImage& image, const CcLog& log)
{
    // Resetting first makes every function the table does not validly assign end unassigned,
    // including rows refused with a warning, instead of keeping old image values.
    ResetCcImage(image);
    auto& b = image.bytes;
    for (int row = 1; row < table.RowCount(); ++row) {
        const std::optional<t_cc_entry> e = CcRowEntry(table, row, log);
        if (!e)
            continue;
        const int i = e->number - kCcFirstFunction;
        // Channel 1..16 is stored as 0..15 in the low nibble and the mode in bits 4..6: channel 16
        // with mode 3 gives 15 | 48 = 0x3F. The ranges checked by CcRowEntry keep bit 7 clear.
        b[CcSetImage::kChannelModes + i] = quint8((e->channel - 1) | (e->mode << 4));
        b[CcSetImage::kControllers + i] = quint8(e->controller);
        b[CcSetImage::kLowest + i] = quint8(e->lowest);
        b[CcSetImage::kHighest + i] = quint8(e->highest);
    }
    // SetName cuts the table's set name to 15 characters.
    image.SetName(table.setName);
}

void CcImageToTable(const CcSetImage& image, CcTable& table)
{
    // Every non-header row first gets the unassigned values, so a row the image leaves unassigned
    // keeps nothing from the previous table. Mode cells are rewritten only in the loop below.
    for (int row = 1; row < table.RowCount(); ++row) {
        if (table.IsHeaderRow(row))
            continue;
        table.SetCell(cc_col::Channel, row, QStringLiteral("0"));
        table.SetCell(cc_col::Controller, row, QStringLiteral("0"));
        table.SetCell(cc_col::Lowest, row, QStringLiteral("0"));
        table.SetCell(cc_col::Highest, row, QString::number(kDefaultHighest));
    }
    const auto& b = image.bytes;
    for (int i = 0; i < kCcEntries; ++i) {
        const int row = table.RowOfEntry(i);
        if (row <= 0)
            continue;
        const quint8 chanMode = b[CcSetImage::kChannelModes + i];
        const bool assigned = chanMode != CcSetImage::kUnassigned;
        // The packed byte is split the reverse way: 0x3F gives channel (0x3F & 0x0F) + 1 = 16 and
        // mode (0x3F & 0x70) >> 4 = 3, with bit 7 ignored. An unassigned entry shows channel 0 and
        // the range 0..127.
        const int values[] = {
            assigned ? (chanMode & 0x0F) + 1 : 0,
            assigned ? b[CcSetImage::kControllers + i] : 0,
            assigned ? b[CcSetImage::kLowest + i] : 0,
            assigned ? b[CcSetImage::kHighest + i] : kDefaultHighest,
        };
        // This relies on Channel, Controller, Lowest and Highest being consecutive columns in the
        // order of values[].
        for (int k = 0; k < 4; ++k)
            table.SetCell(cc_col::Channel + k, row, QString::number(values[k]));
        table.SetCell(cc_col::Mode, row, QString::number(assigned ? (chanMode & 0x70) >> 4 : 0));
    }
    table.setName = image.Name();
}

void CcModeDigitsToText(CcTable& table)
{
    const QStringList& modes = CcModeList();
    for (int row = 1; row < table.RowCount(); ++row) {
        if (table.IsHeaderRow(row))
            continue;
        const int d = CcModeDigit(table.Cell(cc_col::Mode, row));
        // A digit of 0, and any value below it, is written as the plain digit "0"; digits 1 up to
        // the list's end become the list's text.
        if (d <= 0)
            table.SetCell(cc_col::Mode, row, QStringLiteral("0"));
        else if (d < modes.size())
            table.SetCell(cc_col::Mode, row, modes[d]);
        // Mode 7 has no text: the module takes it, so the digit stays as it is.
    }
}

QString PackCcRow(const CcTable& table, int row, const CcLog& log)
{
    const std::optional<t_cc_entry> e = CcRowEntry(table, row, log);
    if (!e)
        return {};
    // Worked example: function 1000 with controller 7, channel 1, mode 0, lowest 0 and highest 127
    // gives 7 | 127 << 16 = 8323079. The qint32 cast prints a lowest of 128 or more, which sets
    // bit 31, as a negative number.
    const quint32 v = quint32(e->controller) | quint32(e->channel - 1) << 8 | quint32(e->mode) << 12 |
                      quint32(e->highest) << 16 | quint32(e->lowest) << 24;
    // The line number is the function number plus 3000, so function 1000 gives "4000=...".
    return QStringLiteral("%1=%2").arg(e->number + kRowLineOffset).arg(qint32(v));
}

}  // namespace kj65
