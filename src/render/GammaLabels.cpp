/*
 * Turns dollar amounts into short signed texts and picks the strikes whose exposure leads on
 * either of two sides. Each side adds its picks to one shared set, so a strike that leads on both
 * appears once.
 */
#include "render/GammaLabels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/util/NumberFormat.h"

namespace vc::render {
namespace {

using Key = std::function<double(const core::StrikeExposure&)>;

void AddLargest(std::set<double>& chosen, const std::vector<core::StrikeExposure>& strikes, int n,
                const Key& key) {
  std::vector<std::pair<double, double>> positive;  // (key, strike)
  for (const core::StrikeExposure& strike : strikes) {
    const double value = key(strike);
    // Zero and negative keys never compete, so a side with fewer than n positive keys adds fewer
    // strikes.
    if (value > 0) positive.emplace_back(value, strike.Strike);
  }
  // A negative n counts as zero; cast directly, it would wrap to a huge size_t.
  const auto count = std::min(positive.size(), static_cast<size_t>(std::max(n, 0)));
  // Stable, so equal keys keep the strikes' order.
  std::stable_sort(positive.begin(), positive.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < count; ++i) chosen.insert(positive[i].second);
}

}  // namespace

std::string CompactDollars(double value) {
  const std::string sign = value >= 0 ? "+" : "-";
  // The unit is chosen by magnitude and the sign put back in front: -2500000 gives "-2.5M".
  const double a = std::fabs(value);
  if (a >= 1e9) return sign + core::NumberFormat::Custom(a / 1e9, "0.0") + "B";
  if (a >= 1e6) return sign + core::NumberFormat::Custom(a / 1e6, "0.0") + "M";
  if (a >= 1000) return sign + core::NumberFormat::Custom(a / 1000, "0") + "K";
  return sign + core::NumberFormat::Custom(a, "0");
}

std::set<double> LargestStrikesPerSide(const std::vector<core::StrikeExposure>& strikes, int n,
                                       const Key& first, const Key& second) {
  std::set<double> chosen;
  AddLargest(chosen, strikes, n, first);
  AddLargest(chosen, strikes, n, second);
  return chosen;
}

}  // namespace vc::render
