#include "sim/module_defaults.h"

#include "sim/virtual_module.h"

#include <utility>

namespace kj65::module_defaults {

namespace {

struct DefaultRange {
    ParamNumber first;
    ParamNumber last;
    int value;
};

// Edit page defaults of the panel's controls; everything not listed starts at 0.
constexpr DefaultRange kEditDefaults[] = {
    {1080, 1087, 120},  // volumes
    {1081, 1081, 50},   // tube amp
    {1091, 1093, 120},  // extra outputs
    {1112, 1120, 120},  // equalizer
    {1226, 1226, 1},    // upper GM layer 1 harmonic
    {1229, 1229, 1},    // upper GM layer 2 harmonic
    {1230, 1230, 7},    // upper GM layer 2 detune
    {1234, 1234, 1},    // lower GM layer
    {1237, 1237, 1},
    {1238, 1238, 7},
    {1242, 1242, 1},    // pedal GM layer
    {1245, 1245, 1},
    {1246, 1246, 7},
    {1264, 1264, 5},    // vibrato knob C3
    {1498, 1498, kPresetItemMask},
    {1510, 1510, kPresetStructure},
    {param::EepromMagic, param::EepromMagic, param::EepromMagicValue},
    {1600, 1600, 120},  // swell
};

const std::pair<ParamNumber, int> kBoardValues[] = {
    {param::FpgaVersion, kFpgaDateCode},
    {param::SerialNumber, kBoardSerial},
    {param::FirmwareVersion, kFirmwareVersion},
    {param::DspVersion, kDspVersion},
    {param::ScanTypeRaw, kScanTypeRaw},
    {param::ScanVersionRaw, kScanVersionRaw},
    {param::ShadowMemory, 1},
    {param::Finalized, 1},
    {param::OrganType, kOrganType},
};

}  // namespace

std::vector<int> DefaultParams()
{
    std::vector<int> params(VirtualModule::kParamCount, 0);
    for (const DefaultRange& r : kEditDefaults)
        for (ParamNumber n = r.first; n <= r.last; ++n)
            params[size_t(n)] = r.value;
    for (const auto& [n, value] : kBoardValues)
        params[size_t(n)] = value;
    return params;
}

QByteArray DefaultEeprom()
{
    QByteArray image(VirtualModule::kEepromSize, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + (i >> 8)) & 0xFF);
    return image;
}

}  // namespace kj65::module_defaults
