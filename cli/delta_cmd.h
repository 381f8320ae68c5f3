// The delta window driven from the command line, shared by the delta and leak commands.
#pragma once

#include "cli/calculator.h"

#include <string>
#include <vector>

namespace cli {

struct DeltaFigures
{
    std::string referenceText; // feet0 or Knots0: the main window's box text
    std::string deltaText;     // feet(1) or Knots(1) as typed
    std::string changeText;    // feet(2) or Knots(2)
    std::string pressureName;
    std::string stepUnitName;       // the altitude or airspeed unit
    double change = 0.0;            // the difference changeText rounds
    double referenceChange = 0.0;   // the same difference from the exact relations
    std::vector<std::string> notes; // the reference held at the window's limit
};

// The window's figures for a step around a reference: the reference typed into the main
// window's box (altitude first, then airspeed, the other one 0), the delta window opened, the
// step typed into its box and Enter pressed. A refused step, or an airspeed step while the
// window's airspeed box is disabled, throws UsageError; stepWord ("delta", "rate") names it.
// referenceName ("REF", "--altitude") names the reference in a note when it is held.
DeltaFigures DeltaWindowFigures(const UnitChoice& units, bool altitudeStep,
                                const std::string& reference, const std::string& referenceName,
                                const std::string& step, const std::string& stepWord);

} // namespace cli
