/*
 * Accumulates volume per price level along with the totals, delta, largest trades and point of
 * control of one candle. AddVolume takes one trade; AddLevelVolume and RegisterTrades do its two
 * halves, levels and trades, separately, and RestoreDetails and MergeLevelsFrom combine them for
 * whole candles. OHLC is not updated by any of these, so the caller has to keep it in step.
 */
#include "core/marketdata/FootprintCandle.h"

#include <algorithm>

#include "core/marketdata/PriceMath.h"
#include "core/util/Errors.h"
#include "core/util/Rounding.h"

namespace vc::core {

FootprintCandle::FootprintCandle(double open_time, double open, double high, double low,
                                 double close, double tick_size)
    : OpenTime(open_time), Open(open), High(high), Low(low), Close(close), TickSize(tick_size) {}

double FootprintCandle::PointOfControl() const {
  if (!PointOfControlTicks) {
    throw InvalidOperationError("La vela no tiene punto de control");
  }
  return PriceMath::TicksToPrice(*PointOfControlTicks, TickSize);
}

void FootprintCandle::AddVolume(int32_t price_ticks, double size, bool is_buy) {
  TradeCount += 1;
  TradeSizeSum += size;
  // The size check guards back() on an empty list. Once the list is full, a trade must beat the
  // smallest: with a smallest of 5, another 5 is refused and a 6 pushes the last one out.
  if (TopTrades.size() < TopTradesPerCandle || size > TopTrades.back().Size) {
    // One slot more than is kept, because the insertion comes before the trim.
    if (TopTrades.capacity() < TopTradesPerCandle + 1) TopTrades.reserve(TopTradesPerCandle + 1);
    // Stable by size, largest first: a new trade goes behind every kept trade of its size.
    auto at = std::upper_bound(TopTrades.begin(), TopTrades.end(), size,
                               [](double s, const TopTrade& t) { return s > t.Size; });
    TopTrades.insert(at, TopTrade{price_ticks, size, is_buy});
    if (TopTrades.size() > TopTradesPerCandle) TopTrades.resize(TopTradesPerCandle);
  }
  PriceLevel& level = levels_.FindOrAdd(price_ticks);
  if (is_buy) {
    level.BuyVolume += size;
    Delta += size;
  } else {
    level.SellVolume += size;
    Delta -= size;
  }
  TotalVolume += size;
  // Runs after the level was updated, since it reads the level's new total.
  TakePointOfControl(price_ticks, level);
}

void FootprintCandle::AddLevelVolume(int32_t price_ticks, double buy, double sell) {
  PriceLevel& level = levels_.FindOrAdd(price_ticks);
  level.BuyVolume += buy;
  level.SellVolume += sell;
  // Buy 7 and sell 3 add 4 to the delta and 10 to the total.
  Delta += buy - sell;
  TotalVolume += buy + sell;
  TakePointOfControl(price_ticks, level);
}

void FootprintCandle::RegisterTrades(int32_t trade_count, double size_sum,
                                     std::span<const TopTrade> trades) {
  TradeCount += trade_count;
  TradeSizeSum += size_sum;
  if (trades.empty()) return;
  TopTrades.insert(TopTrades.end(), trades.begin(), trades.end());
  // Stable, so on equal size the trades already kept stay ahead of the new ones and survive the
  // trim.
  std::stable_sort(TopTrades.begin(), TopTrades.end(),
                   [](const TopTrade& a, const TopTrade& b) { return a.Size > b.Size; });
  if (TopTrades.size() > TopTradesPerCandle) TopTrades.resize(TopTradesPerCandle);
}

void FootprintCandle::RestoreDetails(std::span<const LevelVolume> levels, int32_t trade_count,
                                     double size_sum, std::span<const TopTrade> trades) {
  // The order of the levels matters on a tie: 10 at tick 400 followed by 10 at 401 leaves the
  // point of control at 400. Everything is added to what the candle holds, so a rebuild starts
  // from one without volume.
  for (const LevelVolume& level : levels) {
    AddLevelVolume(level.PriceTicks, level.BuyVolume, level.SellVolume);
  }
  RegisterTrades(trade_count, size_sum, trades);
}

void FootprintCandle::MergeLevelsFrom(const FootprintCandle& other) {
  // Copy first: merging a candle into itself must not read what it is writing.
  const std::vector<TopTrade> trades = other.TopTrades;
  const std::vector<LevelMap::Entry> levels = other.levels_.Entries();
  RegisterTrades(other.TradeCount, other.TradeSizeSum, trades);
  // Volume at a shared price is summed before the peak check: 6 here and 5 there count as 11.
  for (const LevelMap::Entry& entry : levels) {
    AddLevelVolume(entry.Ticks, entry.Level.BuyVolume, entry.Level.SellVolume);
  }
}

const PriceLevel* FootprintCandle::LevelAt(double price) const {
  return levels_.Find(PriceMath::PriceToTicks(price, TickSize));
}

// The point of control is compared as well, so two candles with the same volumes can differ if a
// tie was reached in another order.
bool FootprintCandle::operator==(const FootprintCandle& other) const {
  return SameDouble(OpenTime, other.OpenTime) && SameDouble(Open, other.Open) &&
         SameDouble(High, other.High) && SameDouble(Low, other.Low) &&
         SameDouble(Close, other.Close) && SameDouble(TickSize, other.TickSize) &&
         SameDouble(BarVolume, other.BarVolume) && SameDouble(TotalVolume, other.TotalVolume) &&
         SameDouble(Delta, other.Delta) && SameDouble(PeakLevelVolume, other.PeakLevelVolume) &&
         PointOfControlTicks == other.PointOfControlTicks && TradeCount == other.TradeCount &&
         SameDouble(TradeSizeSum, other.TradeSizeSum) && TopTrades == other.TopTrades &&
         levels_ == other.levels_;
}

}  // namespace vc::core
