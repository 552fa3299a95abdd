/*
 * Finds unswept pivots by walking each side from the newest bar to the oldest while carrying the
 * extreme of the bars already passed. That extreme settles the whole right side in one comparison,
 * so only the few bars on the left are scanned for a candidate. Highs and lows are walked
 * separately into one result, over the same range of bars.
 */
#include "core/indicators/Liquidity.h"

#include <algorithm>
#include <limits>

#include "core/util/RecordText.h"

namespace vc::core {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One side of the walk: highs with Above = true, lows with Above = false.
void AppendUnswept(std::span<const double> values, int64_t pivot_bars, int64_t first, int64_t last,
                   bool above, std::vector<LiquidityPivot>& out) {
  const int64_t n = static_cast<int64_t>(values.size());
  // The neutral start lets the newest bar pass when pivot_bars is 0, as no bar follows it.
  double later = above ? -kInfinity : kInfinity;
  for (int64_t i = n - 1; i >= first; --i) {
    const double value = values[static_cast<size_t>(i)];
    // Bars after last have too few bars on their right to be pivots, but they still count in
    // later.
    if (i <= last) {
      // A tie with a later bar is allowed and a tie on the left is not. With equal highs at bars 3
      // and 5, lower bars around them and pivot_bars 2, bar 3 is kept and bar 5 dropped.
      if (above ? value >= later : value <= later) {
        const double left = above ? Liquidity::MaxOf(values, i - pivot_bars, i)
                                  : Liquidity::MinOf(values, i - pivot_bars, i);
        if (above ? value > left : value < left) {
          out.push_back({static_cast<int32_t>(i), value, above});
        }
      }
    }
    // Updated after the test, so a bar is never compared with itself.
    later = above ? std::max(later, value) : std::min(later, value);
  }
}

}  // namespace

std::string ToString(const LiquidityPivot& pivot) {
  return RecordText("LiquidityPivot")
      .Field("Index", pivot.Index)
      .Field("Price", pivot.Price)
      .Field("IsHigh", pivot.IsHigh)
      .Str();
}

std::vector<LiquidityPivot> Liquidity::FindUnsweptPivots(std::span<const double> highs,
                                                         std::span<const double> lows,
                                                         int pivot_bars, int lookback) {
  std::vector<LiquidityPivot> pivots;
  const int64_t n = static_cast<int64_t>(std::min(highs.size(), lows.size()));
  const int64_t bars = std::max(pivot_bars, 0);
  if (lookback <= 0 || n < 2 * bars + 1) return pivots;
  const int64_t last = n - 1 - bars;
  // With 10 bars, pivot_bars 2 and lookback 5, last is 7 and first is max(2, 5) = 5, so bars 5 to
  // 7 are candidates.
  const int64_t first = std::max(bars, n - int64_t{lookback});
  AppendUnswept(highs.first(static_cast<size_t>(n)), bars, first, last, true, pivots);
  AppendUnswept(lows.first(static_cast<size_t>(n)), bars, first, last, false, pivots);
  return pivots;
}

double Liquidity::MaxOf(std::span<const double> values, int64_t from, int64_t to) {
  double max = -kInfinity;
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, static_cast<int64_t>(values.size()));
  for (int64_t i = from; i < to; ++i) max = std::max(max, values[static_cast<size_t>(i)]);
  return max;
}

double Liquidity::MinOf(std::span<const double> values, int64_t from, int64_t to) {
  double min = kInfinity;
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, static_cast<int64_t>(values.size()));
  for (int64_t i = from; i < to; ++i) min = std::min(min, values[static_cast<size_t>(i)]);
  return min;
}

}  // namespace vc::core
