#include "core/delta.h"

namespace core {

std::string AltitudeDeltaPressure(const CalcState& /*state*/, double /*ref*/, double /*delta*/)
{
    return {};
}

std::string AirspeedDeltaPressure(const CalcState& /*state*/, double /*ref*/, double /*delta*/)
{
    return {};
}

} // namespace core
