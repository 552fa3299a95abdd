/*
 * Cuts a window of strikes around a price by cleaning the list, finding the nearest strike and
 * clamping the window to the list's ends; AtTheMoney is the same cut with no neighbours.
 */
#include "core/options/ChainStrikes.h"

#include <algorithm>
#include <cmath>

namespace vc::core {

std::vector<double> ChainStrikes::Around(std::span<const double> strikes, double price,
                                         int strikes_each_side) {
  std::vector<double> sorted;
  for (const double strike : strikes) {
    if (strike > 0) sorted.push_back(strike);
  }
  std::ranges::sort(sorted);
  // unique only drops adjacent duplicates, so the sort must come first.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.empty() || !(price > 0)) return {};
  size_t nearest = 0;
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (std::fabs(sorted[i] - price) < std::fabs(sorted[nearest] - price)) nearest = i;
  }
  // Signed arithmetic lets the window run past the start: index 1 with 3 each side gives -2,
  // clamped to 0.
  const long long last = static_cast<long long>(sorted.size()) - 1;
  const long long from = std::max(0LL, static_cast<long long>(nearest) - strikes_each_side);
  const long long to = std::min(last, static_cast<long long>(nearest) + strikes_each_side);
  if (from > to) return {};
  return {sorted.begin() + from, sorted.begin() + to + 1};
}

std::optional<double> ChainStrikes::AtTheMoney(std::span<const double> strikes, double price) {
  const std::vector<double> nearest = Around(strikes, price, 0);
  if (nearest.size() != 1) return std::nullopt;
  return nearest.front();
}

}  // namespace vc::core
