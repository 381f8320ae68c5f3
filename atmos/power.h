// The one power of the air data relations.
#pragma once

#include <cmath>

namespace AtmosModel {

// Every power other than a square goes through exp(log(x) * k): the published tables were made
// that way, and std::pow differs from it in the last bits.
inline double Power(double x, double k)
{
    return std::exp(std::log(x) * k);
}

} // namespace AtmosModel
