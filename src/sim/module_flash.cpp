// The virtual module's update side: flash blocks written with their image areas erased, the sums
// and activations of uploaded images, the temporary scan core, and restarts with the versions
// of the images in place.
#include "sim/virtual_module.h"

#include "sim/module_defaults.h"
#include "sim/module_internals.h"
#include "sim/sample_marker.h"

#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace kj65 {

using namespace module_internals;

namespace {

// Image areas: writing the first block of one erases all of it.
struct Area {
    int first;
    int blocks;
};
constexpr Area kImageAreas[] = {
    {VirtualModule::kFpgaBlock, VirtualModule::kFpgaAreaBlocks},
    {VirtualModule::kFpgaShadowBlock, VirtualModule::kFpgaAreaBlocks},
    {VirtualModule::kScanShadowBlock, VirtualModule::kScanBlocks},
    {VirtualModule::kScanBlock, VirtualModule::kScanBlocks},
    {VirtualModule::kFirmwareBlock, VirtualModule::kFirmwareBlocks},
};

}  // namespace

// ---- Activation --------------------------------------------------------------------------------

// "8500=<sum>" activates the firmware in the blocks from 992 and restarts; "8501=<sum>" takes the
// EEPROM image of block 953 (the owner name stays); "8520=<sum>"/"8521=<sum>" copy the shadow
// image of the FPGA / scan driver into place. The sum must be the one of the blocks in flash.
CommandResult VirtualModule::Activate(ParamNumber n, int sum)
{
    const QByteArray line = QByteArray::number(n) + '=' + QByteArray::number(sum);
    if ((n == kFpgaShadow || n == kScanShadow) && !HasShadowMemory())
        return Error(line, "no shadow memory");
    const int first = n == kActivateFirmware ? kFirmwareBlock
                      : n == kActivateEeprom ? kEepromBlock
                      : n == kFpgaShadow     ? kFpgaShadowBlock
                                             : kScanShadowBlock;
    const int count = n == kActivateFirmware ? kFirmwareBlocks
                      : n == kActivateEeprom ? 1
                      : n == kFpgaShadow     ? FpgaImageBlocks(kFpgaShadowBlock)
                                             : kScanBlocks;
    if (count == 0 || sum != FlashSum(first, count))
        return Error(line, "checksum");

    switch (n) {
    case kActivateFirmware: {
        const QByteArray last(FlashAt(kFirmwareBlock + kFirmwareBlocks - 1), kFlashBlockSize);
        bool ok = false;
        const double version = QLocale::c().toDouble(QString::fromLatin1(sample_marker::Version(last)), &ok);
        pendingFirmware_ = ok ? int(std::lround(version * 1000)) : FirmwareVersion();
        Restart();
        break;
    }
    case kActivateEeprom: {
        const QByteArray owner = eeprom_.mid(kOwnerOffset, 1 + kOwnerMax);
        eeprom_ = QByteArray(FlashAt(kEepromBlock), kEepromSize);
        eeprom_.replace(kOwnerOffset, owner.size(), owner);
        break;
    }
    case kFpgaShadow:
        WriteFlashBlock(kFpgaBlock, QByteArray(FlashAt(kFpgaShadowBlock), kFlashBlockSize));  // erases the area
        for (int i = 1; i < count; ++i)
            WriteFlashBlock(kFpgaBlock + i, QByteArray(FlashAt(kFpgaShadowBlock + i), kFlashBlockSize));
        break;
    default:
        for (int i = 0; i < kScanBlocks; ++i)
            WriteFlashBlock(kScanBlock + i, QByteArray(FlashAt(kScanShadowBlock + i), kFlashBlockSize));
        break;
    }
    return Reply(kOk);
}

CommandResult VirtualModule::ShadowSum(ParamNumber n) const
{
    if (!HasShadowMemory())
        return Error(QByteArray::number(n) + '?', "no shadow memory");
    const quint16 sum = n == kFpgaShadow ? FlashSum(kFpgaShadowBlock, FpgaImageBlocks(kFpgaShadowBlock))
                                         : FlashSum(kScanShadowBlock, kScanBlocks);
    return Reply(QByteArray::number(sum));
}

// The FPGA image has no fixed length: it reaches up to the last block of its area that is not
// erased (the area was erased when the image's first block came).
int VirtualModule::FpgaImageBlocks(int area) const
{
    for (int count = kFpgaAreaBlocks; count > 0; --count) {
        const char* at = FlashAt(area + count - 1);
        if (std::any_of(at, at + kFlashBlockSize, [](char c) { return c != char(0xFF); }))
            return count;
    }
    return 0;
}

quint16 VirtualModule::FlashSum(int first, int count) const
{
    quint16 sum = 0;
    if (first < 0 || count < 0 || first + count > kFlashBlocks)
        return sum;
    const char* at = FlashAt(first);
    for (qsizetype i = 0; i < qsizetype(count) * kFlashBlockSize; ++i)
        sum = quint16(sum + quint8(at[i]));
    return sum;
}

bool VirtualModule::WriteFlashBlock(int block, const QByteArray& bytes)
{
    if (block < 0 || block >= kFlashBlocks || bytes.size() > kFlashBlockSize)
        return false;
    for (const Area& area : kImageAreas) {
        if (block == area.first)
            std::fill(FlashAt(area.first), FlashAt(area.first) + qsizetype(area.blocks) * kFlashBlockSize, char(0xFF));
    }
    std::copy(bytes.begin(), bytes.end(), FlashAt(block));
    return true;
}

QByteArray VirtualModule::ReceiveScanCore(const QByteArray& bytes)
{
    scanCore_ = bytes;
    LoadImageVersions();
    return kOk;
}

// ---- Restart -----------------------------------------------------------------------------------

void VirtualModule::SetClock(Clock clock) { clock_ = std::move(clock); }

qint64 VirtualModule::Now() const
{
    if (clock_)
        return clock_();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void VirtualModule::Restart()
{
    ++restarts_;
    bootUntilMs_ = Now() + bootMs_;
    if (pendingFirmware_ > 0)
        SetFirmwareVersion(std::exchange(pendingFirmware_, 0));
    scanCore_.clear();
    LoadImageVersions();
    writeEnabled_ = false;
    dspUpdateMode_ = false;
    announcedBlock_ = 0;
}

bool VirtualModule::Booting() const { return bootUntilMs_ > 0 && Now() < bootUntilMs_; }

// The FPGA and scan driver versions come from the images in place (a temporary scan core
// first); an image without a version marker runs as the factory's.
void VirtualModule::LoadImageVersions()
{
    const int fpgaBlocks = FpgaImageBlocks(kFpgaBlock);
    const QByteArray fpga = fpgaBlocks > 0 ? QByteArray(FlashAt(kFpgaBlock + fpgaBlocks - 1), kFlashBlockSize)
                                           : QByteArray();
    bool ok = false;
    const int fpgaVersion = sample_marker::Version(fpga).toInt(&ok, 16);
    params_[size_t(param::FpgaVersion)] = ok ? fpgaVersion : module_defaults::kFpgaDateCode;

    const QByteArray scan = !scanCore_.isEmpty() ? scanCore_
                                                 : QByteArray(FlashAt(kScanBlock), qsizetype(kScanBlocks) * kFlashBlockSize);
    const QList<QByteArray> parts = sample_marker::Version(scan).split('.');
    bool typeOk = false;
    bool versionOk = false;
    const int type = parts.value(0).toInt(&typeOk, 16);
    const int version = parts.value(1).toInt(&versionOk, 16);
    const bool scanOk = parts.size() == 2 && typeOk && versionOk;
    params_[size_t(param::ScanTypeRaw)] = scanOk ? type : module_defaults::kScanTypeRaw;
    params_[size_t(param::ScanVersionRaw)] = scanOk ? version : module_defaults::kScanVersionRaw;
}

}  // namespace kj65
