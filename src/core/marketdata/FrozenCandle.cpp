/*
 * Takes a fixed copy of a candle and answers level and imbalance questions from it. The
 * constructor settles the price order of the three parallel arrays once, and every lookup depends
 * on that order. The stack tests call the imbalance tests, which fetch volumes through TryGetLevel
 * and its binary search. No method here changes the object after construction.
 */
#include "core/marketdata/FrozenCandle.h"

#include <algorithm>
#include <numeric>

namespace vc::core {

FrozenCandle::FrozenCandle(const FootprintCandle& candle)
    : OpenTime(candle.OpenTime),
      Open(candle.Open),
      High(candle.High),
      Low(candle.Low),
      Close(candle.Close),
      TickSize(candle.TickSize),
      BarVolume(candle.BarVolume),
      TotalVolume(candle.TotalVolume),
      Delta(candle.Delta),
      PeakLevelVolume(candle.PeakLevelVolume),
      TradeSizeSum(candle.TradeSizeSum),
      TradeCount(candle.TradeCount),
      PointOfControlTicks(candle.PointOfControlTicks) {
  const std::vector<LevelMap::Entry>& entries = candle.Levels().Entries();
  const size_t count = entries.size();
  level_ticks_.resize(count);
  buy_volumes_.resize(count);
  sell_volumes_.resize(count);
  if (std::is_sorted(
          entries.begin(), entries.end(),
          [](const LevelMap::Entry& a, const LevelMap::Entry& b) { return a.Ticks < b.Ticks; })) {
    for (size_t i = 0; i < count; ++i) {
      level_ticks_[i] = entries[i].Ticks;
      buy_volumes_[i] = entries[i].Level.BuyVolume;
      sell_volumes_[i] = entries[i].Level.SellVolume;
    }
    return;
  }
  // The levels come in the order of their first trade; sort an index and lay them out by price.
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  // Only the indices are sorted, since the candle is const: ticks 102, 100, 101 give the order 1,
  // 2, 0 and so the arrays 100, 101, 102.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return entries[a].Ticks < entries[b].Ticks; });
  for (size_t i = 0; i < count; ++i) {
    const LevelMap::Entry& entry = entries[order[i]];
    level_ticks_[i] = entry.Ticks;
    buy_volumes_[i] = entry.Level.BuyVolume;
    sell_volumes_[i] = entry.Level.SellVolume;
  }
}

int FrozenCandle::IndexOf(int32_t price_ticks) const {
  auto it = std::lower_bound(level_ticks_.begin(), level_ticks_.end(), price_ticks);
  // lower_bound stops at the first level at or above the price, so equality needs its own check:
  // with levels 100 and 102, asking for 101 lands on 102 and gives -1.
  if (it == level_ticks_.end() || *it != price_ticks) return -1;
  return static_cast<int>(it - level_ticks_.begin());
}

bool FrozenCandle::TryGetLevel(int32_t price_ticks, double& buy_volume, double& sell_volume) const {
  const int index = IndexOf(price_ticks);
  if (index < 0) {
    buy_volume = 0;
    sell_volume = 0;
    return false;
  }
  buy_volume = buy_volumes_[static_cast<size_t>(index)];
  sell_volume = sell_volumes_[static_cast<size_t>(index)];
  return true;
}

bool FrozenCandle::IsBuyImbalance(int32_t price_ticks, double ratio, double min_volume) const {
  return ImbalanceRules::IsBuyImbalance(
      [this](int32_t ticks, double& buy, double& sell) { return TryGetLevel(ticks, buy, sell); },
      price_ticks, ratio, min_volume);
}

bool FrozenCandle::IsSellImbalance(int32_t price_ticks, double ratio, double min_volume) const {
  return ImbalanceRules::IsSellImbalance(
      [this](int32_t ticks, double& buy, double& sell) { return TryGetLevel(ticks, buy, sell); },
      price_ticks, ratio, min_volume);
}

bool FrozenCandle::IsInBuyStack(int32_t price_ticks, int min_levels) const {
  auto imbalanced = [this](int32_t q) {
    return IsBuyImbalance(q, ImbalanceRules::Ratio, ImbalanceRules::MinVolume);
  };
  // RunLength counts price_ticks as 1 without testing it, so the cell itself is tested first. With
  // exactly 100, 101 and 102 imbalanced and min_levels 3, each of the three prices passes, because
  // the run is counted in both directions.
  return imbalanced(price_ticks) && RunLength(price_ticks, imbalanced) >= min_levels;
}

bool FrozenCandle::IsInSellStack(int32_t price_ticks, int min_levels) const {
  auto imbalanced = [this](int32_t q) {
    return IsSellImbalance(q, ImbalanceRules::Ratio, ImbalanceRules::MinVolume);
  };
  return imbalanced(price_ticks) && RunLength(price_ticks, imbalanced) >= min_levels;
}

}  // namespace vc::core
