#pragma once

#include <string>
#include <vector>

namespace vc::app::Percentiles {

// "n=4  p50=30.0ms  p95=40.0ms  p99=40.0ms  peor=40.0ms" of millisecond samples in the current
// locale (the value at fraction q is the sorted sample at floor(q * n)); "sin muestras" when
// there is none.
std::string Describe(std::vector<double> samples);

}  // namespace vc::app::Percentiles
