// The air data columns that a measured temperature adds to convert and to the row tables: SAT,
// TAT, speed of sound, TAS, EAS, density ratio and density altitude, as an air data computer
// reports them, for the pressures behind the altitude and airspeed boxes. Without a temperature
// nothing is added, and a temperature never changes the six calculator values.
#pragma once

#include "cli/output.h"
#include "core/air_data.h"
#include "core/calc_state.h"
#include "core/engine.h"

#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace cli {

// Number texts as typed; empty when not given.
struct TemperatureOptions
{
    std::string sat;
    std::string tat;
    std::string isaDeviation;
    std::string recovery; // 1 when not given
    std::string unit;     // C when not given
};

// --sat, --tat, --isa-deviation (at most one), --recovery and --temperature-unit.
void AddTemperatureOptions(CLI::App& app, TemperatureOptions& options);
// The help paragraph on those options and their columns.
std::string TemperatureHelp();

class AirDataColumns
{
public:
    // Refuses (UsageError) a temperature at or below absolute zero, and a recovery factor or
    // temperature unit given without a temperature. state must outlive the columns.
    AirDataColumns(const TemperatureOptions& options, const core::CalcState& state);

    // The columns' headings, appended in the selected units; none without a temperature.
    void AddFields(std::vector<TableBuilder::Field>& fields) const;
    // One row's texts, appended, for the boxes as they stand. Refuses (UsageError) an ISA
    // deviation that puts the static temperature at or below absolute zero.
    void AddTexts(std::vector<std::string>& texts, const core::ParamTexts& parm) const;

private:
    std::string TemperatureText(double kelvin) const;
    std::string AboveAbsoluteZero() const; // the end of the refusals' messages

    const core::CalcState& m_state;
    bool m_shown = false;
    std::size_t m_unit = 0; // row of the temperature unit table
    std::string m_given;    // the temperature's option, text and unit, for messages
    core::MeasuredTemperature m_temperature;
};

} // namespace cli
