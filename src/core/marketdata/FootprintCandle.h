#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/marketdata/LevelMap.h"
#include "core/marketdata/Tick.h"

namespace vc::core {

// One level of a candle as stored or cached: price in ticks, buy volume, sell volume.
struct LevelVolume {
  int32_t PriceTicks = 0;
  double BuyVolume = 0;
  double SellVolume = 0;
  bool operator==(const LevelVolume&) const = default;
};

// A bar of one timeframe that keeps, per price in whole ticks, the volume sold at the bid and
// bought at the ask, the running delta, the point of control and the eight largest trades.
// Used by one thread at a time: the owning chart engine, or a rebuild from recorded ticks.
class FootprintCandle {
 public:
  static constexpr size_t TopTradesPerCandle = 8;

  FootprintCandle(double open_time, double open, double high, double low, double close,
                  double tick_size);

  double OpenTime = 0;
  double Open = 0;
  double High = 0;
  double Low = 0;
  double Close = 0;
  double TickSize = 0;
  double BarVolume = 0;  // volume reported by a bar source; 0 for candles built from trades
  double TotalVolume = 0;
  double Delta = 0;
  double PeakLevelVolume = 0;
  std::optional<int32_t> PointOfControlTicks;
  int32_t TradeCount = 0;
  double TradeSizeSum = 0;
  std::vector<TopTrade> TopTrades;  // largest first, at most eight

  const LevelMap& Levels() const { return levels_; }
  double ShownVolume() const { return std::max(BarVolume, TotalVolume); }
  // Throws InvalidOperationError while the candle has no volume.
  double PointOfControl() const;

  // One classified trade.
  void AddVolume(int32_t price_ticks, double size, bool is_buy);
  // Volume at one level without counting a trade.
  void AddLevelVolume(int32_t price_ticks, double buy, double sell);
  void RegisterTrades(int32_t trade_count, double size_sum, std::span<const TopTrade> trades);
  // Rebuilds a cached candle: the levels in the given order, then the trade counts.
  void RestoreDetails(std::span<const LevelVolume> levels, int32_t trade_count, double size_sum,
                      std::span<const TopTrade> trades);
  // Adds the other candle's trades and levels; OHLC and BarVolume stay.
  void MergeLevelsFrom(const FootprintCandle& other);
  // The level at the price snapped to the grid, or nullptr.
  const PriceLevel* LevelAt(double price) const;

  bool operator==(const FootprintCandle& other) const;

 private:
  void TakePointOfControl(int32_t price_ticks, const PriceLevel& level) {
    const double total = level.SellVolume + level.BuyVolume;
    if (total > PeakLevelVolume) {  // on a tie the level that got there first keeps it
      PeakLevelVolume = total;
      PointOfControlTicks = price_ticks;
    }
  }

  LevelMap levels_;
};

}  // namespace vc::core
