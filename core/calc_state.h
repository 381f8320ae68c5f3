// The calculator's shared state: unit tables and selection, ranges, limits, increments, the
// expected and system separators and the Mach mode. One instance per program, owned by the
// caller and passed by reference; it starts zero-filled, as before start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {

enum ParamIndex : int16_t
{
    Pstat = 0,
    Pdin = 1,
    Ptot = 2,
    Altitude = 3,
    Airspeed = 4,
    MachNo = 5,
};
inline constexpr int ParamCount = 6;
// Every parameter, in index order, for loops that must not invent an index.
inline constexpr std::array<ParamIndex, ParamCount> AllParams = {Pstat,    Pdin,     Ptot,
                                                                 Altitude, Airspeed, MachNo};

enum UnitCategory : int16_t
{
    PressureUnits = 0,
    AltitudeUnits = 1,
    AirspeedUnits = 2,
};
inline constexpr int CategoryCount = 3;
inline constexpr std::array<UnitCategory, CategoryCount> AllCategories = {
    PressureUnits, AltitudeUnits, AirspeedUnits};

struct UnitNameTablesRecord
{
    std::array<std::string, 2> AltitudeUnitNames;
    std::array<std::string, 3> AirspeedUnitNames;
    std::array<std::string, 4> PressureUnitNames;
};

struct CurrentUnitNamesRecord
{
    std::string AltitudeName;
    std::string AirspeedName;
    std::string PressureName;
};

struct CalcState
{
    UnitNameTablesRecord UnitNameTables;
    std::array<float, 2> AltitudeFactors{};
    std::array<float, 3> AirspeedFactors{};
    std::array<float, 4> PressureFactors{};
    std::array<int16_t, CategoryCount> UnitMaxIndex{};
    std::array<int16_t, CategoryCount> UnitIndex{};
    CurrentUnitNamesRecord CurrentUnitNames;

    // Slots 6 to 8 are never used; the tables keep the width they were designed with.
    std::array<double, 9> RangeMin{};
    std::array<double, 9> RangeMax{};
    std::array<double, 9> StepMin{};
    std::array<double, 9> StepMax{};
    std::array<float, ParamCount> LowLimit{};
    std::array<float, ParamCount> HighLimit{};
    std::array<float, ParamCount> Increment{};

    std::string ExpectedDecimal;
    std::string ExpectedThousands;
    std::string SystemDecimal;
    std::string SystemThousands;

    bool MachMode = false;
};

} // namespace core

#include <cmath>
#include <limits>

namespace core {

// The nearest single, with values beyond the single range going to an infinity of their sign
// (a plain cast of such a double is undefined).
inline float NearestSingle(double value)
{
    constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
    if (value > largest || value < -largest) {
        const bool beyond = std::fabs(value) >= 0x1.ffffffp127; // rounds past the largest single
        if (beyond) {
            return value > 0.0 ? std::numeric_limits<float>::infinity()
                               : -std::numeric_limits<float>::infinity();
        }
        return value > 0.0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);
}

} // namespace core
