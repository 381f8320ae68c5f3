/*
 * Reads the altitude and airspeed boxes back from their displayed units, derives static and impact
 * pressure from them, and passes both with the altitude and the measured temperature to the air
 * data relations.
 */
#include "core/air_data.h"

#include "atmos/atmos_model.h"
#include "core/number_text.h"
#include "core/units.h"

namespace core {

AirDataFigures AirDataOfBoxes(const CalcState& state, const ParamTexts& parm,
                              const MeasuredTemperature& temperature)
{
    const double feet = FromDisplay(state, ParseNumber(parm[Altitude]), Altitude);
    const double knots = FromDisplay(state, ParseNumber(parm[Airspeed]), Airspeed);
    return AtmosReference::AirDataFromPressures(AtmosModel::PressureFromAltitude(feet),
                                                AtmosModel::ImpactFromCas(knots), feet,
                                                temperature);
}

} // namespace core
