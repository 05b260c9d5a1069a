#include "ccsets/cc_image.h"

#include "common/text_file.h"

#include <algorithm>

namespace kj65 {

namespace {

constexpr int kMaxChannel = 16;
constexpr int kMaxController = 127;
constexpr int kMaxMode = 7;
constexpr int kDefaultHighest = 127;
constexpr int kRowLineOffset = 3000;  // function 1000 + i is set by "<4000 + i>=<packed>"

void Say(const CcLog& log, const QString& line)
{
    if (log)
        log(line);
}

}  // namespace

void CcSetImage::Place(const QByteArray& data)
{
    std::copy_n(reinterpret_cast<const quint8*>(data.constData()), std::min<qsizetype>(data.size(), kSize), bytes.begin());
}

QString CcSetImage::Name() const
{
    const int length = std::min<int>(bytes[kName], kNameMax);
    QByteArray text(reinterpret_cast<const char*>(bytes.data()) + kName + 1, length);
    // A line end or other control byte would split the CSV line the name is saved in.
    std::replace_if(text.begin(), text.end(), [](char c) { return quint8(c) < 0x20; }, ' ');
    return DecodeText(text);
}

void CcSetImage::SetName(const QString& name)
{
    const QByteArray text = EncodeText(name.left(kNameMax));
    bytes[kName] = quint8(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + kName + 1);
}

std::optional<t_cc_entry> CcRowEntry(const CcTable& table, int row, const CcLog& log)
{
    if (table.IsHeaderRow(row))
        return std::nullopt;
    t_cc_entry e;
    e.number = CcCellInt(table.Cell(cc_col::Number, row), 0);
    e.channel = CcCellInt(table.Cell(cc_col::Channel, row), 0);
    if (e.channel <= 0 || e.number < kCcFirstFunction || e.number > kCcLastFunction)
        return std::nullopt;
    if (e.channel > kMaxChannel) {
        Say(log, QStringLiteral("### WARNING: Function %1: channel %2 is not 1..16, the function stays unassigned")
                     .arg(e.number)
                     .arg(e.channel));
        return std::nullopt;
    }
    e.controller = CcCellInt(table.Cell(cc_col::Controller, row), 0);
    if (e.controller < 0 || e.controller > kMaxController) {
        Say(log, QStringLiteral("### WARNING: Function %1: controller %2 is not 0..127, the function stays unassigned")
                     .arg(e.number)
                     .arg(e.controller));
        return std::nullopt;
    }
    e.mode = CcModeDigit(table.Cell(cc_col::Mode, row));
    if (e.mode < 0 || e.mode > kMaxMode) {
        Say(log, QStringLiteral("### WARNING: Function %1: value mode \"%2\" is not 0..7, mode 0 is used")
                     .arg(e.number)
                     .arg(table.Cell(cc_col::Mode, row)));
        e.mode = 0;
    }
    // The range bytes are fields of their own: a value beyond a byte keeps its low 8 bits.
    e.lowest = CcCellInt(table.Cell(cc_col::Lowest, row), 0) & 0xFF;
    e.highest = CcCellInt(table.Cell(cc_col::Highest, row), kDefaultHighest) & 0xFF;
    return e;
}

void ResetCcImage(CcSetImage& image)
{
    auto& b = image.bytes;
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
    ResetCcImage(image);
    auto& b = image.bytes;
    for (int row = 1; row < table.RowCount(); ++row) {
        const std::optional<t_cc_entry> e = CcRowEntry(table, row, log);
        if (!e)
            continue;
        const int i = e->number - kCcFirstFunction;
        b[CcSetImage::kChannelModes + i] = quint8((e->channel - 1) | (e->mode << 4));
        b[CcSetImage::kControllers + i] = quint8(e->controller);
        b[CcSetImage::kLowest + i] = quint8(e->lowest);
        b[CcSetImage::kHighest + i] = quint8(e->highest);
    }
    image.SetName(table.setName);
}

void CcImageToTable(const CcSetImage& image, CcTable& table)
{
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
        const int values[] = {
            assigned ? (chanMode & 0x0F) + 1 : 0,
            assigned ? b[CcSetImage::kControllers + i] : 0,
            assigned ? b[CcSetImage::kLowest + i] : 0,
            assigned ? b[CcSetImage::kHighest + i] : kDefaultHighest,
        };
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
    const quint32 v = quint32(e->controller) | quint32(e->channel - 1) << 8 | quint32(e->mode) << 12 |
                      quint32(e->highest) << 16 | quint32(e->lowest) << 24;
    return QStringLiteral("%1=%2").arg(e->number + kRowLineOffset).arg(qint32(v));
}

}  // namespace kj65
