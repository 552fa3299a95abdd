/*
 * Builds the candle list from single trades and folds in whole candles from other sources.
 * TryAddTick checks a trade, snaps its price, finds its open time and gets the candle from
 * TryCandleFor; only then does it classify and record the trade. The bulk methods change the same
 * list, which must stay ascending by open time because TryCandleFor looks at the last candle
 * alone. The open time of the first accepted trade decides what LoadHistory replaces.
 */
#include "core/marketdata/FootprintAggregator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/marketdata/PriceMath.h"
#include "core/util/Errors.h"

namespace vc::core {

FootprintAggregator::FootprintAggregator(double tick_size, const class Timeframe* timeframe)
    : timeframe_(timeframe ? timeframe : &Timeframes::Default),
      tick_size_(tick_size),
      price_decimals_(PriceMath::DecimalsOf(tick_size)) {}

// Only the candles leave: last price and side, start of live trading and revision stay as they
// were.
std::vector<FootprintCandle> FootprintAggregator::TakeCandles() {
  std::vector<FootprintCandle> out = std::move(candles_);
  candles_.clear();
  return out;
}

void FootprintAggregator::AddTick(const Tick& tick) {
  switch (TryAddTick(tick)) {
    case AddTickResult::Added:
      return;
    case AddTickResult::OutOfOrder:
      throw InvalidOperationError(kOutOfOrderMessage);
    case AddTickResult::Invalid:
      throw InvalidOperationError("Tick no válido: precio, hora o tamaño fuera de rango");
  }
}

AddTickResult FootprintAggregator::TryAddTick(const Tick& tick) {
  // A trade that is not a real number would poison every sum and division downstream.
  if (!std::isfinite(tick.Price) || !std::isfinite(tick.Timestamp) || !std::isfinite(tick.Size) ||
      !(tick.Size > 0)) {
    return AddTickResult::Invalid;
  }
  const int32_t price_ticks = PriceMath::PriceToTicks(tick.Price, tick_size_);
  // Ticks and price change as a pair; the initial 0 and 0 already match.
  if (price_ticks != snapped_ticks_) {
    snapped_ticks_ = price_ticks;
    snapped_price_ = PriceMath::TicksToPrice(price_ticks, tick_size_, price_decimals_);
  }
  const double price = snapped_price_;
  // The initial span from 0 to 0 holds no time, so the first trade always asks the timeframe. A
  // trade exactly at End belongs to the next span.
  if (!(tick.Timestamp >= span_.Open && tick.Timestamp < span_.End)) {
    span_ = timeframe_->OpenTimeSpan(tick.Timestamp);
  }
  const double open_time = span_.Open;
  FootprintCandle* candle = TryCandleFor(open_time, price);
  if (!candle) return AddTickResult::OutOfOrder;
  // Set once, by the first accepted trade; later ones leave it.
  if (!first_live_open_time_) first_live_open_time_ = open_time;
  // Must run before previous_price_ is replaced. Without quotes, after a buy at 100, a trade at 99
  // is a sell, and another at 99 keeps that side because the price did not change.
  const bool is_buy = ClassifyIsBuy(tick, price);
  candle->AddVolume(price_ticks, tick.Size, is_buy);
  candle->High = std::max(candle->High, price);
  candle->Low = std::min(candle->Low, price);
  candle->Close = price;
  previous_price_ = price;
  previous_side_is_buy_ = is_buy;
  revision_ += 1;
  return AddTickResult::Added;
}

// Returns nullptr for an open time before the last candle's. The pointer holds only until the list
// next changes.
FootprintCandle* FootprintAggregator::TryCandleFor(double open_time, double price) {
  if (!candles_.empty()) {
    FootprintCandle& last = candles_.back();
    if (last.OpenTime == open_time) return &last;
    if (last.OpenTime > open_time) return nullptr;
  }
  candles_.emplace_back(open_time, price, price, price, price, tick_size_);
  return &candles_.back();
}

FootprintCandle& FootprintAggregator::CandleFor(double open_time, double price) {
  FootprintCandle* candle = TryCandleFor(open_time, price);
  if (!candle) throw InvalidOperationError(kOutOfOrderMessage);
  return *candle;
}

void FootprintAggregator::ContinueClassificationFrom(std::optional<double> price,
                                                     bool side_is_buy) {
  previous_price_ = price;
  previous_side_is_buy_ = side_is_buy;
}

// History is not sorted here, so it must arrive ascending. With live trading since 300, history
// 100, 200, 300 and present candles 200, 300, 400 give 100 and 200 from history, then the present
// 300 and 400. Before any trade the limit is infinity: all of the history is taken and the present
// candles go.
void FootprintAggregator::LoadHistory(std::vector<FootprintCandle> history) {
  const double live_start = first_live_open_time_.value_or(std::numeric_limits<double>::infinity());
  std::vector<FootprintCandle> next;
  next.reserve(history.size() + candles_.size());
  for (FootprintCandle& candle : history) {
    if (candle.OpenTime < live_start) next.push_back(std::move(candle));
  }
  for (FootprintCandle& candle : candles_) {
    if (candle.OpenTime >= live_start) next.push_back(std::move(candle));
  }
  candles_ = std::move(next);
  // Seeds the classification only when no price is known, so a live price is not overwritten.
  if (!candles_.empty() && !previous_price_) previous_price_ = candles_.back().Close;
  revision_ += 1;
}

int FootprintAggregator::FillMissingCandles(std::vector<FootprintCandle> candles) {
  std::unordered_set<double> present;
  present.reserve(candles_.size());
  for (const FootprintCandle& candle : candles_) present.insert(candle.OpenTime);
  int taken = 0;
  for (FootprintCandle& candle : candles) {
    if (present.count(candle.OpenTime)) continue;
    // Also catches duplicates within the input: the first candle of an open time wins.
    present.insert(candle.OpenTime);
    candles_.push_back(std::move(candle));
    ++taken;
  }
  if (taken > 0) {
    SortByOpenTime();
    revision_ += 1;
  }
  return taken;
}

void FootprintAggregator::MergeRecordedCandles(std::vector<FootprintCandle> recorded) {
  std::unordered_map<double, size_t> index;
  index.reserve(candles_.size() + recorded.size());
  // Positions stay valid through the loop because it only appends; sorting earlier would break
  // them. Appended candles are indexed too, so a second recorded candle of the same open time
  // merges into the first.
  for (size_t i = 0; i < candles_.size(); ++i) index.emplace(candles_[i].OpenTime, i);
  bool appended = false;
  for (FootprintCandle& candle : recorded) {
    auto it = index.find(candle.OpenTime);
    if (it != index.end()) {
      FootprintCandle& existing = candles_[it->second];
      existing.MergeLevelsFrom(candle);
      // Open and Close of the existing candle stay; only its range can widen.
      existing.High = std::max(existing.High, candle.High);
      existing.Low = std::min(existing.Low, candle.Low);
    } else {
      index.emplace(candle.OpenTime, candles_.size());
      candles_.push_back(std::move(candle));
      appended = true;
    }
  }
  if (appended) SortByOpenTime();
  revision_ += 1;
}

void FootprintAggregator::SortByOpenTime() {
  std::stable_sort(
      candles_.begin(), candles_.end(),
      [](const FootprintCandle& a, const FootprintCandle& b) { return a.OpenTime < b.OpenTime; });
}

}  // namespace vc::core
