/*
 * Sorts its own copy of the samples and reads each percentile directly from the sorted values,
 * without interpolating between neighbours.
 */
#include "VelmorinCharts.App/diagnostics/Percentiles.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app::Percentiles {
namespace {

std::string Ms(double value) {
  return core::LocaleNumber::Localize(core::NumberFormat::Fixed(value, 1)) + "ms";
}

}  // namespace

std::string Describe(std::vector<double> samples) {
  if (samples.empty()) return "sin muestras";
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  const auto at = [&](double q) {
    // With four samples, q = 0.5 gives index 2, the third value, and q = 0.95 gives floor(3.8) =
    // 3, the last.
    const auto index = static_cast<std::size_t>(std::floor(q * static_cast<double>(n)));
    return samples[std::min(index, n - 1)];
  };
  return "n=" + std::to_string(n) + "  p50=" + Ms(at(0.5)) + "  p95=" + Ms(at(0.95)) +
         "  p99=" + Ms(at(0.99)) + "  peor=" + Ms(samples.back());
}

}  // namespace vc::app::Percentiles
