#pragma once
// The CC set image: the 3072 bytes a CC set is in the module, in a DAT file and on the wire,
// and the conversions between it and the CC table. Entry i belongs to function 1000 + i.

#include "ccsets/cc_table.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace kj65 {

struct CcSetImage {
    static constexpr int kSize = 3072;
    static constexpr int kArray = 768;  // each of the four arrays; entries 700..767 are unused
    static constexpr int kControllers = 0;
    static constexpr int kChannelModes = 768;  // bits 0..3 channel - 1, bits 4..6 mode
    static constexpr int kLowest = 1536;
    static constexpr int kHighest = 2304;
    static constexpr int kName = 3056;  // length byte, then up to 15 characters
    static constexpr int kNameMax = 15;
    static constexpr quint8 kUnassigned = 255;

    // Erased, as flash is: every byte 255.
    CcSetImage() { bytes.fill(0xFF); }

    QByteArray ToBytes() const { return QByteArray(reinterpret_cast<const char*>(bytes.data()), kSize); }
    // Copies the first kSize bytes of data (fewer when it is shorter) over the image.
    void Place(const QByteArray& data);
    QString Name() const;
    void SetName(const QString& name);

    std::array<quint8, kSize> bytes{};
};

// Where the conversions report values that do not fit their field.
using CcLog = std::function<void(const QString& line)>;

// One function row as the module takes it, every field within its range.
struct t_cc_entry {
    int number = 0;      // 1000..1699
    int channel = 1;     // 1..16
    int controller = 0;  // 0..127
    int mode = 0;        // 0..7
    int lowest = 0;      // 0..255
    int highest = 127;   // 0..255
};

// The entry of a table row, or nothing for a row that assigns nothing: a header, a channel of 0
// or no number, a function number outside 1000..1699. A field whose value it cannot hold
// (channel 1..16, controller 0..127, range bytes 0..255, mode 0..7) and an earlier row of a
// function listed twice leave the row unassigned, each with a log line.
std::optional<t_cc_entry> CcRowEntry(const CcTable& table, int row, const CcLog& log = {});
// The log lines of every row the image drops or changes (empty when the table converts whole).
QStringList CcTableProblems(const CcTable& table);
// What the table would not keep of an image: assigned entries without a row, channel/mode bytes
// with bit 7 set, controllers above 127 (a table converted back leaves those unassigned).
QStringList CcImageLosses(const CcSetImage& image, const CcTable& table);

// Every entry unassigned, ranges above 127 back to 0..127, the name "(unnamed)".
void ResetCcImage(CcSetImage& image);
void CcTableToImage(const CcTable& table, CcSetImage& image, const CcLog& log = {});
// Columns 2..6 of the rows known to the row map, and the set name, from the image.
void CcImageToTable(const CcSetImage& image, CcTable& table);
// Mode cells from their digit to the mode list's text ("3" -> "3  (Invert value)").
void CcModeDigitsToText(CcTable& table);
// The command line that puts one row into the module's temporary CC array ("4000=8323079"),
// empty when the row assigns nothing.
QString PackCcRow(const CcTable& table, int row, const CcLog& log = {});

}  // namespace kj65
