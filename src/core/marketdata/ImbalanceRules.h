#pragma once

#include <algorithm>
#include <cstdint>

namespace vc::core {

// The diagonal imbalance test of a footprint cell, shared by every candle type so the footprint's
// marks and the stacked-imbalance lines agree. Buyers lifting the ask at p are set against the
// sellers hitting the bid one tick below, and sellers at p against the buyers one tick above; an
// opposite cell below one contract counts as one, and a price whose diagonal neighbour never
// traded is no imbalance. `find(ticks, buy, sell)` answers whether the candle has a level there and
// fills its volumes.
struct ImbalanceRules {
  static constexpr double Ratio = 3.0;
  static constexpr double MinVolume = 5.0;
  static constexpr int StackedLevels = 3;  // a run of at least 3 imbalanced levels is a stack

  template <typename FindLevel>
  static bool IsBuyImbalance(FindLevel&& find, int32_t price_ticks, double ratio,
                             double min_volume) {
    if (price_ticks == INT32_MIN) return false;
    double buy = 0, sell = 0, below_buy = 0, below_sell = 0;
    if (!find(price_ticks, buy, sell) || !find(price_ticks - 1, below_buy, below_sell)) {
      return false;
    }
    return Dominates(buy, below_sell, ratio, min_volume);
  }

  template <typename FindLevel>
  static bool IsSellImbalance(FindLevel&& find, int32_t price_ticks, double ratio,
                              double min_volume) {
    if (price_ticks == INT32_MAX) return false;
    double buy = 0, sell = 0, above_buy = 0, above_sell = 0;
    if (!find(price_ticks, buy, sell) || !find(price_ticks + 1, above_buy, above_sell)) {
      return false;
    }
    return Dominates(sell, above_buy, ratio, min_volume);
  }

 private:
  static bool Dominates(double volume, double opposite, double ratio, double min_volume) {
    return volume >= min_volume && volume >= ratio * std::max(1.0, opposite);
  }
};

}  // namespace vc::core
