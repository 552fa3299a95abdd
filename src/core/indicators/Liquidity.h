#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vc::core {

// A pivot high or low at a bar of the input lists (0 = oldest).
struct LiquidityPivot {
  int32_t Index = 0;
  double Price = 0;
  bool IsHigh = false;
  bool operator==(const LiquidityPivot&) const = default;
};

std::string ToString(const LiquidityPivot& pivot);

// Resting liquidity: pivot highs and lows that no later bar has traded through.
class Liquidity {
 public:
  // Every unswept pivot high, newest first, then every unswept pivot low, newest first. A pivot
  // needs pivot_bars bars on each side and lies among the newest lookback bars; highs and lows
  // hold one value per bar, oldest first. A negative pivot_bars counts as 0.
  static std::vector<LiquidityPivot> FindUnsweptPivots(std::span<const double> highs,
                                                       std::span<const double> lows, int pivot_bars,
                                                       int lookback);
  // The largest of values[from, to); negative infinity when the range is empty.
  static double MaxOf(std::span<const double> values, int64_t from, int64_t to);
  // The smallest of values[from, to); positive infinity when the range is empty.
  static double MinOf(std::span<const double> values, int64_t from, int64_t to);
};

}  // namespace vc::core
