// The altimeter sheet: scale error, hysteresis, after effect, friction, case leak, barometric
// scale error and encoder agreement, with the published points and tolerances up to the
// maximum altitude tested.
#pragma once

#include "sheets/sheet.h"

#include <optional>

namespace sheets {

// The highest maximum altitude: the last scale-error point.
inline constexpr double HighestMaxAltitudeFeet = 50000;

struct BaroRange
{
    double lowInHg;
    double highInHg;

    bool operator==(const BaroRange&) const = default;
};

struct AltimeterSettings
{
    Record record;
    Setup setup;
    double maxAltitudeFeet = 0.0;
    std::optional<BaroRange> baroRange; // the settings the barometric scale reaches
};

// The sheet without readings. Throws SettingError for settings out of bounds.
Sheet AltimeterSheet(const AltimeterSettings& settings);

// The altitude difference the model gives for a barometric setting: the pressure altitude of
// the reference setting less that of setting.
double ModelBaroDifferenceFeet(double settingInHg);

} // namespace sheets
