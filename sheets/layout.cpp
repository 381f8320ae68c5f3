#include "sheets/layout.h"

#include "core/units.h"
#include "sheets/calculator_figures.h"
#include "sheets/condition_lines.h"
#include "sheets/grading.h"
#include "sheets/published_tables.h"
#include "sheets/record_fields.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

namespace sheets {

namespace {

using Cell = std::function<std::string(const Row&)>;

// One column of a section's table and the way its cell is written. An empty string from the cell
// means that the row has nothing to show, and optional is judged by that. Some cells refer to the
// sheet they were made for, so the rules may not outlive it.
struct ColumnRule
{
    ColumnId id;
    std::string name;
    std::string unit;
    Cell cell;
    bool optional = false; // left out when no row fills it
};

// An absent value becomes an empty string and not a zero, so that an optional column can still be
// seen as unfilled.
std::string Figure(const std::optional<double>& value)
{
    return value ? FigureText(*value) : std::string();
}

std::string First(const Row& row)
{
    return row.reading ? FigureText(row.reading->first) : std::string();
}

// Two things can be missing here: the whole reading, or just its second figure. Both give an empty
// cell.
std::string Second(const Row& row)
{
    return row.reading ? Figure(row.reading->second) : std::string();
}

std::string Result(const Row& row)
{
    return Figure(row.result);
}

std::string Tolerance(const Row& row)
{
    return LimitText(row.tolerance);
}

std::string Point(const Row& row)
{
    return row.point;
}

// The remark on the ratio is added to the row's own note after "; ", or stands alone when there is
// none. A row with a low ratio therefore fills the optional note column and keeps it in the table.
std::string Note(const Row& row)
{
    std::string note = row.note;
    if (row.lowRatio) {
        note += (note.empty() ? "" : "; ") + std::string("TUR below ") +
                FigureText(LeastTestUncertaintyRatio);
    }
    return note;
}

// A pressure to set, after its target when there is a head height to correct for.
std::vector<ColumnRule> PressureColumns(const Sheet& sheet, const std::string& what,
                                        std::optional<Pressures> Row::*pressures)
{
    // Without a head height each target cell is empty, and the optional target column disappears.
    // Each row laid out with these columns must hold the pressure, since the cells dereference it
    // untested.
    const bool head = sheet.setup.headHeightFeet != 0.0;
    // Comparing the member pointers gives the total pressure ids of its own. Airspeed and
    // overspeed tables show both pressures, and FormRow finds a column by its id, so a shared id
    // would show one pressure in place of the other.
    const bool total = pressures == &Row::totalPressure;
    // From "static pressure" come the headings "Target static pressure" and "Static pressure to
    // set". The first letter is raised by plain arithmetic, so what must begin with a lower-case
    // ASCII letter.
    return {{total ? ColumnId::TotalTarget : ColumnId::Target, "Target " + what,
             sheet.pressureUnitName,
             [=](const Row& row) { return head ? (row.*pressures)->target : std::string(); }, true},
            {total ? ColumnId::TotalToSet : ColumnId::ToSet,
             static_cast<char>(what[0] - 'a' + 'A') + what.substr(1) + " to set",
             sheet.pressureUnitName, [=](const Row& row) { return (row.*pressures)->set; }}};
}

// What a controller applied at the rows of test, each beside its pressure to set; left out of
// a section none of whose rows has one, so that such a section is laid out as it always was.
std::vector<ColumnRule> AppliedColumns(const Sheet& sheet, Test test)
{
    // These two tests set a static and a total pressure, so their tables get a second pair of
    // columns; the others have the static pair only.
    const bool airspeed = test == Test::Airspeed || test == Test::Overspeed;
    const std::string unit = sheet.pressureUnitName;
    // The applied figure and its difference from the pressure to set, each to the places the
    // pressure to set shows. The difference is taken from the unrounded pressure to set and
    // rounded once, so a shown difference is the applied pressure's own, not one of the two
    // roundings.
    const auto figures = [&sheet, test](bool total, bool difference) -> Cell {
        // The sheet is held by reference and looked up when the cell is written; the test and the
        // two switches are copied, because the outer call has ended by then.
        return [&sheet, test, total, difference](const Row& row) {
            const auto applied = sheet.applied.find({test, row.point});
            const std::optional<SetPoints> toSet = PressuresToSetOf(sheet, {test, row.point});
            if (applied == sheet.applied.end() || !toSet) {
                return std::string();
            }
            // A static pressure is there whenever something was applied, but the total may be
            // missing; the static one is wrapped so that both pass the same test below.
            const std::optional<double> pressure =
                total ? applied->second.totalPressure
                      : std::optional<double>(applied->second.staticPressure);
            const std::optional<SetPoint> point =
                total ? toSet->totalPressure : std::optional<SetPoint>(toSet->staticPressure);
            if (!pressure || !point) {
                return std::string();
            }
            // With 1013.246 to set, shown to two places as 1013.25, an applied 1013.254 also shows
            // as 1013.25. The difference is 0.008 and shows as 0.01, where the two shown figures
            // would give 0.00.
            return FixedText(difference ? *pressure - point->value : *pressure, point->decimals);
        };
    };
    const std::string what = airspeed ? "Applied static" : "Applied";
    std::vector<ColumnRule> columns = {
        {ColumnId::Applied, what, unit, figures(false, false), true},
        {ColumnId::AppliedDifference, what + " \u2212 to set", unit, figures(false, true), true}};
    if (airspeed) {
        columns.push_back(
            {ColumnId::AppliedTotal, "Applied total", unit, figures(true, false), true});
        columns.push_back({ColumnId::AppliedTotalDifference, "Applied total \u2212 to set", unit,
                           figures(true, true), true});
    }
    return columns;
}

// The rate a controller moved the row at; left out of a section none of whose rows has one.
ColumnRule AppliedRateColumn(const Sheet& sheet, Test test, const std::string& name,
                             const std::string& unit, std::string (*text)(double))
{
    // The caller passes the function that writes the number, since the same lookup serves an
    // overspeed ramp in knots per minute and a vertical rate shown in whole feet per minute.
    return {ColumnId::AppliedRate, name, unit,
            [&sheet, test, text](const Row& row) {
                const auto rate = sheet.appliedRates.find({test, row.point});
                return rate == sheet.appliedRates.end() ? std::string() : text(rate->second);
            },
            true};
}

// A measured vertical rate to the foot per minute: its noise is a few of them.
std::string WholeText(double value)
{
    return FixedText(value, 0);
}

// Both columns are optional and judged apart, so a section can show an uncertainty without a
// ratio. The ratio has no unit and gets two places, the uncertainty one.
std::vector<ColumnRule> UncertaintyColumns(const std::string& unit)
{
    return {{ColumnId::Uncertainty, "Uncertainty", unit,
             [](const Row& row) {
                 return row.uncertainty ? FixedText(*row.uncertainty, 1) : std::string();
             },
             true},
            {ColumnId::Ratio, "TUR", "",
             [](const Row& row) { return row.ratio ? FixedText(*row.ratio, 2) : std::string(); },
             true}};
}

// The barometric settings in the sheet's pressure unit, for an instrument whose window is set in
// it (a metric altimeter's in hPa), converted by the units' definitions and shown to the places
// of the sheet's pressures to set. The published settings and differences stay as published, in
// inHg and feet. None on a sheet in inHg, whose settings are the points themselves.
std::vector<ColumnRule> SettingColumns(const Sheet& sheet)
{
    if (sheet.setup.pressureUnit == PressureUnit::InHg) { // the base unit
        return {};
    }
    const double factor = RowOf(sheet.setup.pressureUnit).exactFactor;
    // Two places serve when there is no scale section, when it has no rows, or when its first row
    // has no pressure.
    int decimals = 2;
    if (const Section* scale = FindSection(sheet, Test::Scale);
        scale != nullptr && !scale->rows.empty() && scale->rows.front().pressure) {
        decimals = DecimalsOf(scale->rows.front().pressure->set);
    }
    // The point value is in inHg and the factor takes it to the sheet's unit: in hPa, 29.92 times
    // about 33.864 gives 1013.21 at two places.
    return {{ColumnId::SettingInUnit, "Setting", sheet.pressureUnitName,
             [=](const Row& row) { return FixedText(row.pointValue * factor, decimals); }}};
}

// The order of the parts is the order of the columns in the table. The rules are copied, since the
// elements of an initializer list are const.
std::vector<ColumnRule> Joined(std::initializer_list<std::vector<ColumnRule>> parts)
{
    std::vector<ColumnRule> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// Not optional, so the verdict column stays even when no row has been graded yet.
const ColumnRule VerdictRule = {ColumnId::Verdict, "Verdict", "", [](const Row& row) {
                                    return std::string(VerdictWord(row.verdict));
                                }};
const ColumnRule NoteRule = {ColumnId::Note, "Note", "", Note, true};

// The limit a warning may sound at most at, from the lowest trip when the sheet has one.
std::string WarningLimit(const Row& row)
{
    // A row without a speed limit, or with a limit that names no lowest trip, falls to the "at
    // most" wording.
    const std::optional<double> lowest =
        row.speedLimit ? row.speedLimit->lowestKnots : std::nullopt;
    return lowest ? FigureText(*lowest) + " to " + LimitText(row.tolerance)
                  : "at most " + LimitText(row.tolerance);
}

// The row's tolerance is itself the highest airspeed at which the warning may sound, so the
// reading stands beside the limit and there is no error column. Each row must hold its speed limit
// and both pressures, which the cells dereference without a test.
std::vector<ColumnRule> OverspeedColumns(const Sheet& sheet)
{
    const std::string ft = sheet.altitudeUnitName;
    const std::string kt = sheet.airspeedUnitName;
    return Joined({{{ColumnId::Point, "Altitude", ft, Point},
                    {ColumnId::Published, "Critical limit", "",
                     [](const Row& row) {
                         return std::string(row.speedLimit->machCritical ? "MMO" : "VMO");
                     }},
                    {ColumnId::Tolerance, "Warning limit", kt, WarningLimit},
                    {ColumnId::Compared, "Limit Mach", "",
                     [](const Row& row) { return FixedText(row.speedLimit->mach, 3); }}},
                   PressureColumns(sheet, "static pressure", &Row::pressure),
                   PressureColumns(sheet, "total pressure", &Row::totalPressure),
                   AppliedColumns(sheet, Test::Overspeed),
                   {AppliedRateColumn(sheet, Test::Overspeed, "Ramp rate", kt + "/min", FigureText),
                    {ColumnId::FirstReading, "Warning at", kt, First}},
                   UncertaintyColumns(kt),
                   {VerdictRule, NoteRule}});
}

// Chooses the columns of a test and their order. Nothing is read from the section's rows here; the
// cells do that later, in LaySection, which also calls this for a section without rows.
std::vector<ColumnRule> ColumnsOf(Test test, const Sheet& sheet)
{
    const std::string ft = sheet.altitudeUnitName;
    const std::string kt = sheet.airspeedUnitName;
    const std::string perMinute = ft + "/min";
    // Built for every test, though several do not use it. That does no harm to rows without a
    // pressure, because a rule looks at a row only when its cell is written.
    const auto pressure =
        Joined({PressureColumns(sheet, "pressure", &Row::pressure), AppliedColumns(sheet, test)});
    switch (test) {
    case Test::Scale:
        return Joined({{{ColumnId::Point, "Altitude", ft, Point}},
                       pressure,
                       {{ColumnId::Tolerance, "Tolerance \u00b1", ft, Tolerance},
                        {ColumnId::FirstReading, "Reading", ft, First},
                        {ColumnId::Result, "Error", ft, Result}},
                       UncertaintyColumns(ft),
                       {VerdictRule, NoteRule}});
    case Test::Hysteresis:
        // The reading up was not taken in this test: it is the scale-error reading, which the row
        // holds as its compared value. It has its own column id, so ReadingOf does not count it as
        // an input of this section.
        return Joined({{{ColumnId::Point, "Altitude", ft, Point}},
                       pressure,
                       {{ColumnId::FirstReading, "Reading down", ft, First},
                        {ColumnId::Compared, "Reading up", ft,
                         [](const Row& row) { return Figure(row.compared); }},
                        {ColumnId::Result, "Difference", ft, Result},
                        {ColumnId::Tolerance, "Tolerance \u00b1", ft, Tolerance},
                        VerdictRule,
                        NoteRule}});
    case Test::AfterEffect:
        // Has no point column, as the test compares two readings of one state and not a series of
        // altitudes. None of the columns is optional, so a blank table keeps them all.
        return {{ColumnId::FirstReading, "Reading before", ft, First},
                {ColumnId::SecondReading, "Reading after", ft, Second},
                {ColumnId::Result, "Difference", ft, Result},
                {ColumnId::Tolerance, "Tolerance \u00b1", ft, Tolerance},
                VerdictRule};
    case Test::Friction:
    case Test::CaseLeak: {
        // Both tests read twice at an altitude and judge the change, so they share one table and
        // differ only in the headings of the two readings.
        const bool friction = test == Test::Friction;
        return Joined(
            {{{ColumnId::Point, "Altitude", ft, Point}},
             pressure,
             {{ColumnId::FirstReading, friction ? "Before vibration" : "At start", ft, First},
              {ColumnId::SecondReading, friction ? "After vibration" : "After 1 minute", ft,
               Second},
              {ColumnId::Result, "Change", ft, Result},
              {ColumnId::Tolerance, "Tolerance \u00b1", ft, Tolerance},
              VerdictRule}});
    }
    case Test::Baro:
        // The point is shown in inHg whatever unit the sheet uses, because the published settings
        // are in it; SettingColumns adds the same setting in the sheet's unit beside it.
        return Joined({{{ColumnId::Point, "Setting", "inHg", Point}},
                       SettingColumns(sheet),
                       {{ColumnId::Published, "Published difference", ft,
                         [](const Row& row) { return Figure(row.published); }},
                        {ColumnId::FirstReading, "Reading", ft, First},
                        {ColumnId::Result, "Error", ft, Result},
                        {ColumnId::Tolerance, "Tolerance \u00b1", ft, Tolerance},
                        VerdictRule}});
    case Test::Encoder:
        return {{ColumnId::Point, "Altitude", ft, Point},
                {ColumnId::FirstReading, "Altimeter reading", ft, First},
                {ColumnId::SecondReading, "Encoder output", ft, Second},
                {ColumnId::SecondCode, "Encoder code", "",
                 [](const Row& row) {
                     return row.reading && row.reading->code
                                ? core::CodeBitsText(*row.reading->code, true)
                                : std::string();
                 },
                 true},
                {ColumnId::Result, "Difference", ft, Result},
                {ColumnId::Tolerance, "Limit \u00b1", ft, Tolerance},
                VerdictRule,
                NoteRule};
    case Test::Airspeed:
        // Does not use the shared pressure columns: here the first pressure is headed as impact
        // pressure, and the total pressure has to come before the applied figures.
        return Joined({{{ColumnId::Point, "Airspeed", kt, Point}},
                       PressureColumns(sheet, "impact pressure", &Row::pressure),
                       PressureColumns(sheet, "total pressure", &Row::totalPressure),
                       AppliedColumns(sheet, test),
                       {{ColumnId::Tolerance, "Tolerance \u00b1", kt, Tolerance},
                        {ColumnId::FirstReading, "Reading", kt, First},
                        {ColumnId::Result, "Error", kt, Result}},
                       UncertaintyColumns(kt),
                       {VerdictRule, NoteRule}});
    case Test::Overspeed:
        return OverspeedColumns(sheet);
    case Test::Vsi:
        return Joined({{{ColumnId::Point, "Rate", perMinute, Point},
                        AppliedRateColumn(sheet, test, "Applied rate", perMinute, WholeText),
                        {ColumnId::Tolerance, "Tolerance \u00b1", perMinute, Tolerance},
                        {ColumnId::FirstReading, "Reading", perMinute, First},
                        {ColumnId::Result, "Error", perMinute, Result}},
                       {VerdictRule, NoteRule}});
    // The leak test is laid out after the switch, which also gives the function a result on every
    // path.
    case Test::Leak:
        break;
    }
    const double setLeak = sheet.leak.setLeakFeetPerMinute;
    // The loss rate takes its places from the first row of the sheet's first section. A sheet with
    // a leak section must therefore begin with a section that has a row with a pressure.
    const int decimals = DecimalsOf(sheet.sections.front().rows.front().pressure->set);
    const std::string rateUnit = sheet.pressureUnitName + "/min";
    // When the loss was given instead of read, no row has readings, and the two optional reading
    // columns drop out.
    return Joined(
        {{{ColumnId::Point, "Test altitude", ft, Point}},
         pressure,
         {{ColumnId::FirstReading, "At start", ft, First, true},
          {ColumnId::SecondReading, "At end", ft, Second, true},
          {ColumnId::Loss, "Loss", perMinute,
           [=](const Row& row) {
               // The row's result already has the test set's own leak taken off, so the leak is
               // added back to show the loss as measured: a net 20 with a set leak of 5 shows 25.
               // With no set leak the two are equal, and the net column stays empty and is
               // dropped.
               return row.result ? FigureText(*row.result + setLeak) : std::string();
           }},
          {ColumnId::NetLoss, "Net loss", perMinute,
           [=](const Row& row) { return setLeak != 0.0 ? Result(row) : std::string(); }, true},
          {ColumnId::LossRate, "Loss rate", rateUnit,
           [=](const Row& row) {
               return row.pressureRate ? FixedText(*row.pressureRate, decimals) : std::string();
           }},
          {ColumnId::Tolerance, "Allowed", perMinute, Tolerance},
          {ColumnId::AllowedRate, "Allowed rate", rateUnit,
           [&sheet, decimals](const Row&) {
               // The allowed rate belongs to the sheet and not to a row, so each row of the
               // section shows the same figure.
               return FixedText(LimitDown(sheet.leak.allowedRate, decimals), decimals);
           }},
          VerdictRule,
          NoteRule}});
}

// The reference setting and the case leak altitude are written from their constants and follow
// them. The other figures, such as the holding times and the 750 ft/min, are plain text and have
// to be edited here when the procedure changes.
std::string Procedure(Test test)
{
    switch (test) {
    case Test::Scale:
        return "Barometric scale at " + FixedText(BaroReferenceSettingInHg, 2) +
               " inHg. Approach each altitude from below at a rate the test set allows, hold it "
               "1 to 10 minutes, then read. Error = reading - altitude.";
    case Test::Hysteresis:
        return "Within 15 minutes of reaching the top scale-error point, descend to each "
               "altitude; hold the first 5 to 15 minutes and the second 1 to 10 minutes, then "
               "read. Difference = reading on the way down - scale-error reading on the way up.";
    case Test::AfterEffect:
        return "Within 5 minutes of the end of the hysteresis test, at atmospheric pressure, "
               "corrected for any change of it. Difference = after the test - before it.";
    case Test::Friction:
        return "Pressure falling steadily at about 750 ft/min; at each altitude read, vibrate "
               "the instrument, read again. Change = after - before.";
    case Test::CaseLeak:
        return "Case at the pressure of " + FigureText(CaseLeakAltitudeFeet) +
               " ft. Change = reading after 1 minute - reading at the start.";
    case Test::Baro:
        return "At constant atmospheric pressure, set the barometric scale to each setting; "
               "the reading is the pointer's change from its reading at " +
               FixedText(BaroReferenceSettingInHg, 2) +
               " inHg. Error = reading - published difference.";
    case Test::Encoder:
        return "At enough altitudes to show the encoder works as installed, its output against "
               "the altimeter (left empty, the altimeter's scale-error reading there); rows not "
               "read hold nothing back, but at least one is read. Difference = encoder output - "
               "altimeter reading.";
    case Test::Airspeed:
        return "Static pressure held at the sheet's altitude; approach each airspeed from "
               "below. Error = reading - airspeed.";
    case Test::Overspeed:
        return "At each altitude hold the static pressure and raise the total pressure slowly "
               "from below the limit until the warning sounds; the reading is the airspeed it "
               "sounded at. The limit is the lower of VMO + 6 kt and MMO + 0.01 there: the "
               "warning must sound before the speed exceeds either.";
    case Test::Vsi:
        return "Static pressure changed steadily about the sheet's altitude at each rate, a "
               "descent negative; hold each rate and read, averaging repeated readings. Error = "
               "reading - rate.";
    case Test::Leak:
        break;
    }
    return "Take the static system to the pressure to set and stop pumping. Loss = (reading at "
           "start - reading at end) / minutes, less the test set's own leak; it must not exceed "
           "the allowed loss.";
}

std::string EmptyText(Test test)
{
    switch (test) {
    case Test::Friction:
        return "No friction test point up to the " + SettingNoun(SettingNamed("maxAltitude")) + ".";
    default:
        return "No rows.";
    }
}

// Goes over the section twice. Whether an optional column stays is known only after its cell has
// been written for the last row, so the first pass writes every cell and the second copies those
// of the kept columns. This keeps each row's cells in step with the column list, on which the
// writers of the tables rely.
LaidSection LaySection(const Section& section, const Sheet& sheet)
{
    const std::vector<ColumnRule> rules = ColumnsOf(section.test, sheet);
    std::vector<std::vector<std::string>> cells(section.rows.size());
    std::vector<bool> kept(rules.size(), true);
    for (std::size_t c = 0; c < rules.size(); ++c) {
        bool filled = false;
        for (std::size_t r = 0; r < section.rows.size(); ++r) {
            cells[r].push_back(rules[c].cell(section.rows[r]));
            filled = filled || !cells[r].back().empty();
        }
        // In a section without rows nothing is filled, so its optional columns go and the required
        // ones remain.
        kept[c] = filled || !rules[c].optional;
    }
    LaidSection laid;
    laid.test = section.test;
    laid.title = SectionTitle(section.test);
    laid.procedure = Procedure(section.test);
    laid.overall = section.overall;
    // A section without rows shows no verdict, though its overall value is still passed on.
    laid.hasVerdict = !section.rows.empty();
    laid.emptyText = EmptyText(section.test);
    for (std::size_t c = 0; c < rules.size(); ++c) {
        if (kept[c]) {
            laid.columns.push_back({rules[c].id, rules[c].name, rules[c].unit});
        }
    }
    for (std::size_t r = 0; r < section.rows.size(); ++r) {
        LaidRow row;
        row.point = section.rows[r].point;
        for (std::size_t c = 0; c < rules.size(); ++c) {
            if (kept[c]) {
                // Each cell is moved out once, so the collected cells cannot be read again after
                // this loop.
                row.cells.push_back(std::move(cells[r][c]));
            }
        }
        row.verdict = section.rows[r].verdict;
        row.warning = section.rows[r].lowRatio;
        laid.rows.push_back(std::move(row));
    }
    return laid;
}

// The label of a setting's line: the setting's own, as the form and the command line name it.
std::string Label(std::string_view setting)
{
    return std::string(SettingNamed(setting).label);
}

// The lines follow the order of RecordFields. The report's page title takes its text from the
// first of them, so the order matters beyond the table.
std::vector<LaidLine> RecordLines(const Sheet& sheet)
{
    const Record& record = sheet.record;
    std::vector<LaidLine> lines;
    for (const RecordField& field : RecordFields) {
        lines.push_back({std::string(field.label), CleanText(record.*field.member)});
    }
    // Added only when the sheet has a maximum altitude; unlike an empty record field, a missing
    // one leaves no line to fill in.
    if (sheet.maxAltitudeFeet) {
        lines.push_back({Label("maxAltitude") + " tested",
                         FigureText(*sheet.maxAltitudeFeet) + " " + sheet.altitudeUnitName});
    }
    return lines;
}

std::vector<std::string> Warnings(const Sheet& sheet)
{
    std::vector<std::string> warnings;
    for (const Section& section : sheet.sections) {
        // The unit is that of the row's point, not of its reading: overspeed rows are read in
        // knots, but their points are altitudes and get the altitude unit.
        const std::string unit =
            section.test == Test::Airspeed ? sheet.airspeedUnitName : sheet.altitudeUnitName;
        for (const Row& row : section.rows) {
            if (row.lowRatio && row.ratio) {
                warnings.push_back(std::string(SectionTitle(section.test)) + " at " + row.point +
                                   " " + unit + ": test uncertainty ratio " +
                                   FixedText(*row.ratio, 2) + ", below " +
                                   FigureText(LeastTestUncertaintyRatio));
            }
        }
    }
    return warnings;
}

// The length of the UTF-8 sequence that starts with lead, or 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start a two-byte form of a character that
    // fits in one. Bytes from 0x80 to 0xBF continue a sequence and cannot start one.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    // Lead bytes above 0xF4 would stand for code points beyond U+10FFFF, the end of Unicode.
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Expects exactly the number of bytes that SequenceLength gave for the first one, which it does
// not check again. One-byte and two-byte sequences need no range test of their own, because
// SequenceLength has already refused the leads that would make them overlong.
bool ValidSequence(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        // A continuation byte has 10 as its top two bits, so the mask 0xC0 must leave 0x80.
        if ((byte(i) & 0xC0) != 0x80) {
            return false;
        }
    }
    if (bytes.size() == 3) {
        // No overlong forms and no surrogates.
        return !(byte(0) == 0xE0 && byte(1) < 0xA0) && !(byte(0) == 0xED && byte(1) >= 0xA0);
    }
    if (bytes.size() == 4) {
        // 0xF0 with a second byte below 0x90 is an overlong form; 0xF4 with one from 0x90 up lies
        // past the end of Unicode, as F4 90 80 80 would be U+110000.
        return !(byte(0) == 0xF0 && byte(1) < 0x90) && !(byte(0) == 0xF4 && byte(1) >= 0x90);
    }
    return true;
}

// The sheet's own rows: an encoder section only with the rows that were read.
LaidSheet LaidAsGraded(const Sheet& sheet)
{
    LaidSheet laid;
    laid.title = SheetTitle(sheet.kind);
    laid.rule = FactsOf(sheet.kind).rule;
    if (const std::string warning = CalibrationWarning(sheet.record); !warning.empty()) {
        laid.alerts.push_back(CleanText(warning));
    }
    laid.record = RecordLines(sheet);
    laid.conditions = ConditionLines(sheet);
    laid.overall = sheet.overall;
    // The laid sections keep the number and order of the sheet's own, and LayOutForm pairs two
    // layouts by that position.
    for (const Section& section : sheet.sections) {
        laid.sections.push_back(LaySection(section, sheet));
    }
    laid.warnings = Warnings(sheet);
    const Record& record = sheet.record;
    // The tester's block is filled from the record. The approval has only its role, and its empty
    // strings print as lines to complete by hand.
    laid.signatures = {{"Tested by", CleanText(record.technician), CleanText(record.certificate),
                        CleanText(record.date)},
                       {"Approved for return to service by", "", "", ""}};
    return laid;
}

// Every reading of the sheet in, so that every reading's row and column shows.
Sheet WithEveryReading(Sheet sheet)
{
    Readings readings;
    for (const Section& section : sheet.sections) {
        if (section.test == Test::Leak && sheet.leak.givenLossFeet) {
            continue; // the loss is given, so nothing is read
        }
        for (const Row* row : PointsFor(sheet, section.test)) {
            Reading reading;
            if (HasSecondReading(section.test)) {
                // The figures put in here are placeholders. What counts is that a reading is
                // present, with a second figure where the test has one, so that grading sees the
                // row as read. LayOutForm takes only points and columns from the result, so no
                // number made here reaches the page.
                reading.second = 0.0;
            }
            readings[{section.test, row->point}] = reading;
        }
    }
    Grade(sheet, std::move(readings));
    return sheet;
}

// The row of point under columns: the graded row's cells where section has that row, else
// only the point and the verdict of no reading.
LaidRow FormRow(const LaidSection& section, const std::string& point,
                const std::vector<LaidColumn>& columns)
{
    // Rows are matched by the text of their point, so both layouts must write a point the same
    // way.
    const auto graded = std::find_if(section.rows.begin(), section.rows.end(),
                                     [&](const LaidRow& row) { return row.point == point; });
    LaidRow row;
    row.point = point;
    for (const LaidColumn& column : columns) {
        if (graded == section.rows.end()) {
            row.cells.push_back(column.id == ColumnId::Point     ? point
                                : column.id == ColumnId::Verdict ? std::string(VerdictWord({}))
                                                                 : std::string());
            continue;
        }
        // Columns are found by id and not by position, since the graded section may have dropped
        // optional ones. If it has point and verdict and the full shape has a reading between
        // them, the verdict is at 1 in one and at 2 in the other. A column it lacks gives an empty
        // cell.
        const auto at = std::find_if(section.columns.begin(), section.columns.end(),
                                     [&](const LaidColumn& each) { return each.id == column.id; });
        row.cells.push_back(
            at == section.columns.end()
                ? std::string()
                : graded->cells[static_cast<std::size_t>(at - section.columns.begin())]);
    }
    // A row missing from the graded section keeps the verdict and warning a new LaidRow starts
    // with.
    if (graded != section.rows.end()) {
        row.verdict = graded->verdict;
        row.warning = graded->warning;
    }
    return row;
}

} // namespace

// Returns valid UTF-8 on one line whatever the bytes of text are. It works sequence by sequence,
// keeping good ones, turning line breaks and tabs into blanks, and putting the replacement
// character for the rest.
std::string CleanText(std::string_view text)
{
    constexpr std::string_view replacement = "\uFFFD";
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        // The order of the tests matters: the length is checked against the end of the text before
        // the sequence is examined, so a sequence cut off at the end is caught here.
        if (length == 0 || i + length > text.size() || !ValidSequence(text.substr(i, length))) {
            clean += replacement;
            // Moves on by one byte, not by the length the lead promised, so good text after a
            // broken lead is kept: 0xE2 followed by a final "A" gives one replacement character
            // and then the "A".
            ++i;
            continue;
        }
        if (lead == '\t' || lead == '\n' || lead == '\r') {
            clean += ' ';
        } else if (lead < 0x20 || lead == 0x7F) {
            // XML 1.0 does not allow the control characters below 0x20 other than tab, line feed
            // and carriage return, and one of them in a field would make the XHTML report
            // unreadable to a strict parser.
            clean += replacement;
        } else {
            clean += text.substr(i, length);
        }
        i += length;
    }
    return clean;
}

std::string FirstLine(const LaidSheet& laid)
{
    return laid.title + " to " + laid.rule;
}

// Tells which figure of a reading a column shows, 1 or 2, and 0 for a column that shows neither.
// The encoder code counts as 0, although it comes from the reading too.
int ReadingOf(ColumnId id)
{
    return id == ColumnId::FirstReading ? 1 : id == ColumnId::SecondReading ? 2 : 0;
}

// One reading anywhere in the sheet is enough for the graded layout; unread rows of the other
// sections then show empty cells.
LaidSheet LayOut(const Sheet& sheet)
{
    return sheet.readings.empty() ? LayOutForm(sheet) : LaidAsGraded(sheet);
}

// Keeps the titles, verdicts and warnings of the sheet as it stands and takes only rows and
// columns from the filled copy. A section that had no rows before therefore still has no verdict
// of its own, even after gaining rows here.
LaidSheet LayOutForm(const Sheet& sheet)
{
    LaidSheet laid = LaidAsGraded(sheet);
    // The filled copy must have the same sections in the same order, because the loop uses one
    // index for both.
    const LaidSheet shape = LaidAsGraded(WithEveryReading(sheet));
    for (std::size_t s = 0; s < laid.sections.size(); ++s) {
        LaidSection& section = laid.sections[s];
        const LaidSection& full = shape.sections[s];
        std::vector<LaidRow> rows;
        for (const LaidRow& fullRow : full.rows) {
            rows.push_back(FormRow(section, fullRow.point, full.columns));
        }
        // Columns and rows are replaced only after the loop, since FormRow still searches the
        // section's old ones for each new row. Setting the columns earlier would make it take
        // cells from the wrong positions.
        section.columns = full.columns;
        section.rows = std::move(rows);
    }
    return laid;
}

} // namespace sheets
