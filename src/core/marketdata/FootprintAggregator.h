#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Tick.h"
#include "core/marketdata/Timeframe.h"

namespace vc::core {

// What became of one trade offered to an aggregator.
enum class AddTickResult {
  Added,
  OutOfOrder,  // its candle lies before the forming one
  Invalid,     // a price or time that is not finite, or a size that is not positive
};

// Turns one chart's stream of trades into its ordered list of footprint candles, and takes whole
// candles from history, recorded ticks and caches. Not thread-safe: one owner thread at a time.
class FootprintAggregator {
 public:
  static constexpr const char* kOutOfOrderMessage =
      "Tick fuera de orden: pertenece a una vela ya cerrada";

  explicit FootprintAggregator(double tick_size, const Timeframe* timeframe = nullptr);

  const class Timeframe& Timeframe() const { return *timeframe_; }
  double TickSize() const { return tick_size_; }
  // Ascending by open time, one per open time; the last is the forming candle.
  const std::vector<FootprintCandle>& Candles() const { return candles_; }
  // Hands the candles over (the aggregator is left empty).
  std::vector<FootprintCandle> TakeCandles();
  int32_t Revision() const { return revision_; }
  std::optional<double> LastPrice() const { return previous_price_; }
  bool LastSideIsBuy() const { return previous_side_is_buy_; }

  // Throws InvalidOperationError for an out-of-order or invalid trade, with nothing changed.
  void AddTick(const Tick& tick);
  // The same without exceptions, for the hot path.
  AddTickResult TryAddTick(const Tick& tick);
  // Replaces everything older than the first live candle.
  void LoadHistory(std::vector<FootprintCandle> history);
  // Inserts candles whose open times are missing; returns how many.
  int FillMissingCandles(std::vector<FootprintCandle> candles);
  // Merges candles rebuilt from recorded ticks or a cache into the list.
  void MergeRecordedCandles(std::vector<FootprintCandle> recorded);
  // The forming candle of this open time, or a new one; throws for an earlier open time.
  FootprintCandle& CandleFor(double open_time, double price);
  bool ClassifyIsBuy(const Tick& tick, double price) const {
    if (tick.Ask && price >= *tick.Ask) return true;
    if (tick.Bid && price <= *tick.Bid) return false;
    if (previous_price_ && price != *previous_price_) return price > *previous_price_;
    return previous_side_is_buy_;
  }
  void ContinueClassificationFrom(std::optional<double> price, bool side_is_buy);

 private:
  FootprintCandle* TryCandleFor(double open_time, double price);
  void SortByOpenTime();

  const class Timeframe* timeframe_;
  double tick_size_;
  int price_decimals_;
  // Consecutive trades mostly share a price: the last snapped price saves its rounding.
  int32_t snapped_ticks_ = 0;
  double snapped_price_ = 0;
  std::vector<FootprintCandle> candles_;
  int32_t revision_ = 0;
  bool previous_side_is_buy_ = true;
  std::optional<double> previous_price_;
  std::optional<double> first_live_open_time_;
  // Times in [span_.Open, span_.End) open at span_.Open: most trades skip the calendar.
  class Timeframe::CandleSpan span_ {
    0, 0
  };
};

}  // namespace vc::core
