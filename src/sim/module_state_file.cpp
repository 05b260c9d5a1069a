// The virtual module's state file: everything it keeps, so a demo module remembers its presets,
// voices and values between runs. Layout: a tag, the parameters as 32-bit little-endian values,
// the data flash, the EEPROM image.
#include "sim/virtual_module.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace kj65 {

namespace {
constexpr char kTag[] = "KJ65SIM1";
constexpr int kTagSize = 8;
}  // namespace

bool VirtualModule::Save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData(kTag, kTagSize);
    for (int value : params_)
        out << qint32(value);
    out.writeRawData(flash_.constData(), int(flash_.size()));
    out.writeRawData(eeprom_.constData(), int(eeprom_.size()));
    return out.status() == QDataStream::Ok && file.commit();
}

bool VirtualModule::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 expected = kTagSize + qint64(kParamCount) * 4 + flash_.size() + eeprom_.size();
    if (file.size() != expected)
        return false;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);
    QByteArray tag(kTagSize, '\0');
    in.readRawData(tag.data(), kTagSize);
    if (tag != QByteArray(kTag, kTagSize))
        return false;
    std::vector<int> params(static_cast<size_t>(kParamCount), 0);
    for (int& value : params) {
        qint32 v = 0;
        in >> v;
        value = v;
    }
    QByteArray flash(flash_.size(), '\0');
    QByteArray eeprom(eeprom_.size(), '\0');
    in.readRawData(flash.data(), int(flash.size()));
    in.readRawData(eeprom.data(), int(eeprom.size()));
    if (in.status() != QDataStream::Ok)
        return false;
    params_ = std::move(params);
    flash_ = std::move(flash);
    eeprom_ = std::move(eeprom);
    return true;
}

}  // namespace kj65
