// The published figures of the altimeter and static-system tests, as data. Each table names the
// regulation it comes from; the sheets take every test point and tolerance from here.
#pragma once

#include <array>

namespace sheets {

struct ScalePoint
{
    double altitudeFeet;
    double pressureInHg; // the published equivalent pressure, rounded to three decimals
    double toleranceFeet;
};

// scale error test points and tolerances, 14 CFR 43 App. E, Table I
inline constexpr std::array<ScalePoint, 23> ScaleErrorTable = {{
    {-1000, 31.018, 20},  {0, 29.921, 20},      {500, 29.385, 20},    {1000, 28.856, 20},
    {1500, 28.335, 25},   {2000, 27.821, 30},   {3000, 26.817, 30},   {4000, 25.842, 35},
    {6000, 23.978, 40},   {8000, 22.225, 60},   {10000, 20.577, 80},  {12000, 19.029, 90},
    {14000, 17.577, 100}, {16000, 16.216, 110}, {18000, 14.942, 120}, {20000, 13.750, 130},
    {22000, 12.636, 140}, {25000, 11.104, 155}, {30000, 8.885, 180},  {35000, 7.041, 205},
    {40000, 5.538, 230},  {45000, 4.355, 255},  {50000, 3.425, 280},
}};

// case leak, hysteresis and after effect tolerances, 14 CFR 43 App. E, Table II
inline constexpr double CaseLeakAltitudeFeet = 18000;
inline constexpr double CaseLeakToleranceFeet = 100;
inline constexpr double CaseLeakMinutes = 1; // the change of reading is taken over 1 minute
inline constexpr double HysteresisToleranceFeet = 75;
inline constexpr int HysteresisFirstPercent = 50; // of the maximum altitude tested
inline constexpr int HysteresisSecondPercent = 40;
inline constexpr double AfterEffectToleranceFeet = 30;

struct FrictionPoint
{
    double altitudeFeet;
    double toleranceFeet;
};

// friction test points and tolerances, 14 CFR 43 App. E, Table III
inline constexpr std::array<FrictionPoint, 12> FrictionTable = {{
    {1000, 70},
    {2000, 70},
    {3000, 70},
    {5000, 70},
    {10000, 80},
    {15000, 90},
    {20000, 100},
    {25000, 120},
    {30000, 140},
    {35000, 160},
    {40000, 180},
    {50000, 250},
}};

struct BaroPoint
{
    double settingInHg;
    double differenceFeet;
};

// barometric scale settings and altitude differences, 14 CFR 43 App. E, Table IV
inline constexpr std::array<BaroPoint, 8> BaroScaleTable = {{
    {28.10, -1727},
    {28.50, -1340},
    {29.00, -863},
    {29.50, -392},
    {29.92, 0},
    {30.50, 531},
    {30.90, 893},
    {30.99, 974},
}};
inline constexpr double BaroScaleToleranceFeet = 25;
inline constexpr double BaroReferenceSettingInHg = 29.92;

// altitude reporting agreement with the altimeter, 14 CFR 43 App. E (c)
inline constexpr double EncoderLimitFeet = 125;

// static system proof test, 14 CFR 25.1325(c)
inline constexpr double LeakTestHeightFeet = 1000;   // above the airplane's elevation
inline constexpr double LeakLossFeet = 100;          // in 1 minute
inline constexpr double LeakPressurizedShare = 0.02; // of the cabin differential's altitude

// standard gravity and the gas constant of dry air, ISO 2533 standard atmosphere
inline constexpr double StandardGravity = 9.80665;  // m/s^2
inline constexpr double AirGasConstant = 287.05287; // J/(kg K)
inline constexpr double CelsiusZeroKelvin = 273.15;

} // namespace sheets
