/*
 * Turns a built sheet into the label-and-text lines that describe its test conditions.
 * ConditionLines starts with the set-up common to each kind, then switches on the sheet's kind to
 * append that kind's figures, handing overspeed sheets to OverspeedLines, which adds to the same
 * vector. The order of the pushes is the order of the lines. A line for a setting takes its label
 * through Label, while a derived figure such as the crossover has its label written out. The sheet
 * is only read, and its readings and verdicts play no part.
 */
#include "sheets/condition_lines.h"

#include "sheets/calculator_figures.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <cmath>

namespace sheets {

namespace {

// The label of a setting's line: the setting's own, as the form and the command line name it.
std::string Label(std::string_view setting)
{
    return std::string(SettingNamed(setting).label);
}

// Steps of 2 from 0 and 4 from 100 in kt, with the source "the instrument's manual", read "±2 kt
// from 0 kt, ±4 kt from 100 kt, from the instrument's manual". The fields named for knots carry
// whatever unit is passed in; the vertical speed sheet passes feet per minute.
std::string ToleranceSteps(const std::vector<ToleranceStep>& steps, const std::string& unit,
                           const std::string& source)
{
    std::string text;
    for (const ToleranceStep& step : steps) {
        text += (text.empty() ? "" : ", ") + std::string("\u00b1") +
                FigureText(step.toleranceKnots) + " " + unit + " from " +
                FigureText(step.fromKnots) + " " + unit;
    }
    return text + ", from " + source;
}

void OverspeedLines(const Sheet& sheet, std::vector<LaidLine>& lines)
{
    const std::string& kt = sheet.airspeedUnitName;
    // The margins of 6 and 0.01 are words in the text, not figures read from the sheet, so a
    // change to how the warning limits are worked out has to be repeated here.
    lines.push_back({Label("vmo"), FigureText(sheet.vmoKnots.value_or(0.0)) + " " + kt +
                                       " CAS, warning above VMO + 6 " + kt});
    lines.push_back(
        {Label("mmo"), FigureText(sheet.mmo.value_or(0.0)) + ", warning above MMO + 0.01"});
    lines.push_back({"Crossover", FixedText(sheet.crossoverFeet.value_or(0.0), 0) + " " +
                                      sheet.altitudeUnitName + " (" +
                                      FixedText(sheet.crossoverHpa.value_or(0.0), 2) +
                                      " hPa): VMO is the limit below it, MMO above it"});
    // Presence decides, not value, so a floor entered as 0 still gets its line. The settings allow
    // a speed or a Mach number but not both; were both set, the speed would be the one shown.
    if (sheet.lowestTripKnots) {
        lines.push_back({Label("lowestTrip"), FigureText(*sheet.lowestTripKnots) + " " + kt +
                                                  " CAS: a warning below it fails"});
    } else if (sheet.lowestTripMach) {
        lines.push_back({Label("lowestTripMach"),
                         FigureText(*sheet.lowestTripMach) + ": a warning below it fails"});
    } else {
        // This says what JudgeWarning does without a floor: the row passes and carries a note.
        lines.push_back({Label("lowestTrip"), "none given: a warning inside the normal "
                                              "envelope is noted, not failed"});
    }
}

} // namespace

std::vector<LaidLine> ConditionLines(const Sheet& sheet)
{
    const std::string ft = sheet.altitudeUnitName;
    const Setup& setup = sheet.setup;
    std::vector<LaidLine> lines = {{Label("pressureUnit"), sheet.pressureUnitName}};
    // A height of 0 means the port is level with the reference, and the line is left out together
    // with the hose temperature, which matters only for the air column between the two. The word
    // carries the sign, so -2.5 reads "2.5 ft below".
    if (setup.headHeightFeet != 0.0) {
        const bool above = setup.headHeightFeet > 0.0;
        lines.push_back(
            {Label("headHeight"), "instrument port " + FigureText(std::fabs(setup.headHeightFeet)) +
                                      " " + ft + (above ? " above" : " below") +
                                      " the test set's reference, hose air at " +
                                      FigureText(setup.hoseTemperatureCelsius) + " \u00b0C"});
    }
    if (setup.setUncertainty) {
        lines.push_back({Label("setUncertainty"), "\u00b1" + FigureText(*setup.setUncertainty) +
                                                      " " + sheet.pressureUnitName});
    }
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added later without lines here.
    switch (sheet.kind) {
    case SheetKind::Altimeter:
        break;
    case SheetKind::Airspeed:
        lines.push_back({Label("airspeedAltitude"),
                         FigureText(sheet.airspeedAltitudeFeet.value_or(0.0)) + " " + ft});
        // The static pressure is derived from the altitude, not entered, and is already formatted
        // text, so it is not passed through FigureText.
        if (sheet.staticPressure) {
            lines.push_back({"Static pressure to set",
                             sheet.staticPressure->set + " " + sheet.pressureUnitName});
        }
        lines.push_back(
            {Label("tolerances"), ToleranceSteps(sheet.airspeedTolerances, sheet.airspeedUnitName,
                                                 "the instrument's manual")});
        break;
    case SheetKind::Overspeed:
        OverspeedLines(sheet, lines);
        break;
    case SheetKind::Vsi:
        // The vertical speed sheet keeps its altitude in the same field as the airspeed sheet,
        // despite the field's name.
        lines.push_back({Label("vsiAltitude"),
                         FigureText(sheet.airspeedAltitudeFeet.value_or(0.0)) + " " + ft});
        if (sheet.staticPressure) {
            lines.push_back({"Static pressure about",
                             sheet.staticPressure->set + " " + sheet.pressureUnitName});
        }
        // The steps go by the size of the rate, so a descent of -1000 ft/min is held to the step
        // that covers 1000.
        lines.push_back({Label("rateTolerances"),
                         ToleranceSteps(sheet.rateTolerances, ft + "/min",
                                        "the instrument's manual or the test set's table") +
                             "; a descent takes its size's"});
        break;
    case SheetKind::Leak: {
        const LeakFigures& leak = sheet.leak;
        lines.push_back({Label("elevation"), FigureText(leak.elevationFeet) + " " + ft});
        // Both figures are dereferenced in the one line, so both must be present.
        if (leak.cabinDifferentialPsi && leak.differentialAltitudeFeet) {
            lines.push_back({Label("cabinDifferential"),
                             FigureText(*leak.cabinDifferentialPsi) + " psi (equivalent altitude " +
                                 FixedText(*leak.differentialAltitudeFeet, 0) + " " + ft + ")"});
        }
        if (leak.fieldPressure) {
            lines.push_back({Label("fieldPressure"), FigureText(*leak.fieldPressure) + " " +
                                                         sheet.pressureUnitName +
                                                         ", the day's, for the test altitude"});
        }
        // A given loss stands in for the two readings, so the minutes between them no longer
        // count. Grading makes the same choice: only without a given loss does it divide, so a
        // drop of 100 ft over 2 minutes becomes 50 ft a minute.
        if (leak.givenLossFeet) {
            lines.push_back({Label("loss"), "given as " + FigureText(*leak.givenLossFeet) + " " +
                                                ft + " in 1 minute"});
        } else {
            lines.push_back({Label("minutes"), FigureText(leak.minutes)});
        }
        // It applies to a given loss as well as to a measured one: with 50 ft lost in a minute and
        // a set leak of 10, grading judges 40.
        if (leak.setLeakFeetPerMinute != 0.0) {
            lines.push_back({Label("setLeak"), FigureText(leak.setLeakFeetPerMinute) + " " + ft +
                                                   "/min, taken off the measured loss"});
        }
        break;
    }
    }
    return lines;
}

} // namespace sheets
