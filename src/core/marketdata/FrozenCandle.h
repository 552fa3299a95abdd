#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/ImbalanceRules.h"

namespace vc::core {

// A read-only copy of a footprint candle as it leaves a chart engine: the levels as three
// parallel arrays ascending by price (looked up by binary search, no map per candle) and the
// imbalance tests of the footprint cells. The largest trades are not copied. Shared as
// std::shared_ptr<const FrozenCandle> and read by any thread.
class FrozenCandle {
 public:
  explicit FrozenCandle(const FootprintCandle& candle);

  double OpenTime = 0;
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
  double TickSize = 0;
  double BarVolume = 0;
  double TotalVolume = 0;
  double Delta = 0;
  double PeakLevelVolume = 0;
  double TradeSizeSum = 0;
  int32_t TradeCount = 0;
  std::optional<int32_t> PointOfControlTicks;

  int32_t LevelCount() const { return static_cast<int32_t>(level_ticks_.size()); }
  std::span<const int32_t> LevelTicks() const { return level_ticks_; }
  std::span<const double> BuyVolumes() const { return buy_volumes_; }
  std::span<const double> SellVolumes() const { return sell_volumes_; }
  double ShownVolume() const { return BarVolume > TotalVolume ? BarVolume : TotalVolume; }
  bool IsBullish() const { return Close >= Open; }

  // The volumes of the level at price_ticks; both 0 and false when there is none.
  bool TryGetLevel(int32_t price_ticks, double& buy_volume, double& sell_volume) const;
  // The buy volume at p against the sell volume one tick below (an opposite 0 counts as 1).
  bool IsBuyImbalance(int32_t price_ticks, double ratio, double min_volume) const;
  // The sell volume at p against the buy volume one tick above.
  bool IsSellImbalance(int32_t price_ticks, double ratio, double min_volume) const;
  bool IsInBuyStack(int32_t price_ticks, int min_levels) const;
  bool IsInSellStack(int32_t price_ticks, int min_levels) const;

  // 1 for p itself (not tested), plus the adjacent levels above and then below p for which the
  // predicate holds without a break.
  template <typename Predicate>
  static int RunLength(int32_t price_ticks, Predicate&& predicate) {
    int length = 1;
    for (int64_t q = int64_t{price_ticks} + 1; q <= INT32_MAX && predicate(static_cast<int32_t>(q));
         ++q) {
      ++length;
    }
    for (int64_t q = int64_t{price_ticks} - 1; q >= INT32_MIN && predicate(static_cast<int32_t>(q));
         --q) {
      ++length;
    }
    return length;
  }

 private:
  int IndexOf(int32_t price_ticks) const;

  std::vector<int32_t> level_ticks_;
  std::vector<double> buy_volumes_;
  std::vector<double> sell_volumes_;
};

}  // namespace vc::core
