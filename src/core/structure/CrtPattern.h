#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/IPriceBar.h"
#include "core/structure/CrtResult.h"
#include "core/structure/TrendHistory.h"

namespace vc::core {

// What the CRT setups ask of a trend filter: whether the trend agreed with a direction (> 0
// long) right after the candle of that index in the chart's whole list.
template <class F>
concept CrtTrendFilter = requires(const F& filter, int index, int direction) {
  { filter.Agrees(index, direction) } -> std::convertible_to<bool>;
};

// Candle-range (CRT) setups. The range candle sets a range; the next candle, the sweep candle,
// trades beyond exactly one of its edges and closes back inside. The trade is a stop entry at the
// sweep candle's far end, with the stop one tick beyond the swept extreme and the target at the
// range's other edge; it is taken only when it offers the requested reward/risk. Stateless.
class CrtPattern {
 public:
  // A setup as the sweep candle leaves it, before anything traded.
  struct CrtSetup {
    int32_t Direction = 0;  // 1 long (swept below the range), -1 short
    double RangeTime = 0;
    double RangeHigh = 0;
    double RangeLow = 0;
    double SweepTime = 0;
    double SweptExtreme = 0;  // the sweep candle's low (long) or high (short): invalidation level
    double EntryLevel = 0;
    double StopLevel = 0;
    double TargetLevel = 0;

    bool operator==(const CrtSetup& other) const;
  };

  // The stop one tick beyond the swept extreme, or none when the trade offers no reward, no risk
  // or less than minimum_ratio (a ratio that is not positive, or NaN anywhere, gives none). The
  // ratio only filters: the stop never moves to meet it.
  static std::optional<double> StopBeyondSweep(double entry_level, double swept_extreme,
                                               double target_level, bool is_bull,
                                               double minimum_ratio, double tick_size);

  // The setup of these two neighbouring candles, or none.
  template <IPriceBar RangeBar, IPriceBar SweepBar>
  static std::optional<CrtSetup> TrySweep(const RangeBar& range_candle,
                                          const SweepBar& sweep_candle, double risk_reward_ratio,
                                          double tick_size);

  // The setups among the last lookback_bars candles (all of them when lookback_bars < 1), oldest
  // first: the finished ones in the order they finished, then the one still alive. With a trend
  // history already advanced over the same list, only setups it agrees with are taken. The window
  // is a view of the list; runs on the calling thread.
  static std::vector<CrtResult> ComputePatterns(std::span<const FootprintCandle> candles,
                                                double tick_size, double risk_reward,
                                                int lookback_bars, const TrendHistory* trend);
  // The same with any trend filter; the filter is asked with indices of the whole list.
  template <CrtTrendFilter Filter>
  static std::vector<CrtResult> ComputePatterns(std::span<const FootprintCandle> candles,
                                                double tick_size, double risk_reward,
                                                int lookback_bars, const Filter* trend);

  template <CrtTrendFilter Filter>
  class Engine;
};

std::string ToString(const CrtPattern::CrtSetup& setup);

// Walks candles oldest first with at most one setup alive: a pending setup is entered, or
// invalidated when a candle closes beyond the swept extreme before the entry traded; an entered
// trade ends on its target or stop (the stop when one candle touches both). No setup starts on
// the candle on which a trade ended. One instance per computation.
template <CrtTrendFilter Filter>
class CrtPattern::Engine {
 public:
  // index_offset: how many candles of the chart's whole list lie before `candles`, so that the
  // trend filter is asked with whole-list indices.
  Engine(std::span<const FootprintCandle> candles, double risk_reward_ratio, double tick_size,
         const Filter* trend_filter, int32_t index_offset)
      : candles_(candles),
        risk_reward_ratio_(risk_reward_ratio),
        tick_size_(tick_size),
        trend_filter_(trend_filter),
        index_offset_(index_offset) {}

  std::vector<CrtResult> Run();

 private:
  struct OpenTrade {
    CrtSetup Setup;
    double EntryTime = 0;
  };

  void TryOpen(int32_t i);
  void AdvancePending(int32_t i);
  void AdvanceOpenTrades(int32_t i);
  void Add(const CrtSetup& setup, CrtStatus status, std::optional<double> entry_time,
           double end_time, bool closed, std::optional<CrtHit> hit);

  std::span<const FootprintCandle> candles_;
  double risk_reward_ratio_;
  double tick_size_;
  const Filter* trend_filter_;
  int32_t index_offset_;
  // At most one setup lives at a time: either waiting for its entry or entered.
  std::optional<CrtSetup> pending_;
  std::optional<OpenTrade> open_trade_;
  std::vector<CrtResult> results_;
  int32_t last_hit_index_ = -1;  // candle on which a trade last reached its target or stop
};

template <IPriceBar RangeBar, IPriceBar SweepBar>
std::optional<CrtPattern::CrtSetup> CrtPattern::TrySweep(const RangeBar& range_candle,
                                                         const SweepBar& sweep_candle,
                                                         double risk_reward_ratio,
                                                         double tick_size) {
  const double range_high = range_candle.High;
  const double range_low = range_candle.Low;
  const double close = sweep_candle.Close;
  if (!(range_low <= close && close <= range_high)) return std::nullopt;
  const bool swept_below = sweep_candle.Low < range_low;
  const bool swept_above = sweep_candle.High > range_high;
  if (swept_below == swept_above) return std::nullopt;  // an outside candle, or no sweep
  CrtSetup setup;
  setup.Direction = swept_below ? 1 : -1;
  setup.RangeTime = range_candle.OpenTime;
  setup.RangeHigh = range_high;
  setup.RangeLow = range_low;
  setup.SweepTime = sweep_candle.OpenTime;
  setup.SweptExtreme = swept_below ? sweep_candle.Low : sweep_candle.High;
  setup.EntryLevel = swept_below ? sweep_candle.High : sweep_candle.Low;
  setup.TargetLevel = swept_below ? range_high : range_low;
  const std::optional<double> stop =
      StopBeyondSweep(setup.EntryLevel, setup.SweptExtreme, setup.TargetLevel, swept_below,
                      risk_reward_ratio, tick_size);
  if (!stop) return std::nullopt;
  setup.StopLevel = *stop;
  return setup;
}

template <CrtTrendFilter Filter>
std::vector<CrtResult> CrtPattern::ComputePatterns(std::span<const FootprintCandle> candles,
                                                   double tick_size, double risk_reward,
                                                   int lookback_bars, const Filter* trend) {
  std::span<const FootprintCandle> window = candles;
  if (lookback_bars >= 1 && candles.size() > static_cast<size_t>(lookback_bars)) {
    window = candles.last(static_cast<size_t>(lookback_bars));
  }
  const auto offset = static_cast<int32_t>(candles.size() - window.size());
  return Engine<Filter>(window, risk_reward, tick_size, trend, offset).Run();
}

template <CrtTrendFilter Filter>
std::vector<CrtResult> CrtPattern::Engine<Filter>::Run() {
  const auto count = static_cast<int32_t>(candles_.size());
  for (int32_t i = 0; i < count; ++i) {
    AdvancePending(i);
    AdvanceOpenTrades(i);
    if (!pending_ && !open_trade_ && i != last_hit_index_) TryOpen(i);
  }
  const double newest = count > 0 ? candles_.back().OpenTime : 0;
  if (pending_) Add(*pending_, CrtStatus::Pending, std::nullopt, newest, false, std::nullopt);
  if (open_trade_) {
    Add(open_trade_->Setup, CrtStatus::Confirmed, open_trade_->EntryTime, newest, false,
        std::nullopt);
  }
  return std::move(results_);
}

template <CrtTrendFilter Filter>
void CrtPattern::Engine<Filter>::TryOpen(int32_t i) {
  if (i < 1) return;
  std::optional<CrtSetup> setup =
      TrySweep(candles_[static_cast<size_t>(i - 1)], candles_[static_cast<size_t>(i)],
               risk_reward_ratio_, tick_size_);
  if (!setup) return;
  if (trend_filter_ && !trend_filter_->Agrees(i + index_offset_, setup->Direction)) return;
  pending_ = *setup;
}

template <CrtTrendFilter Filter>
void CrtPattern::Engine<Filter>::AdvancePending(int32_t i) {
  if (!pending_) return;
  const CrtSetup& setup = *pending_;
  const FootprintCandle& candle = candles_[static_cast<size_t>(i)];
  if (setup.SweepTime >= candle.OpenTime) return;  // the sweep candle itself
  const bool bull = setup.Direction == 1;
  const bool entry = bull ? candle.High >= setup.EntryLevel : candle.Low <= setup.EntryLevel;
  const bool target = bull ? candle.High >= setup.TargetLevel : candle.Low <= setup.TargetLevel;
  const bool stop = bull ? candle.Low <= setup.StopLevel : candle.High >= setup.StopLevel;
  const bool beyond = bull ? candle.Close < setup.SweptExtreme : candle.Close > setup.SweptExtreme;
  if (!entry) {
    if (beyond) {
      Add(setup, CrtStatus::Invalidated, std::nullopt, candle.OpenTime, true, std::nullopt);
      pending_.reset();
    }
    return;
  }
  if (target || stop) {
    Add(setup, CrtStatus::Confirmed, candle.OpenTime, candle.OpenTime, true,
        stop ? CrtHit::Stop : CrtHit::Target);
    last_hit_index_ = i;
  } else {
    open_trade_ = OpenTrade{setup, candle.OpenTime};
  }
  pending_.reset();
}

template <CrtTrendFilter Filter>
void CrtPattern::Engine<Filter>::AdvanceOpenTrades(int32_t i) {
  if (!open_trade_) return;
  const CrtSetup& setup = open_trade_->Setup;
  const FootprintCandle& candle = candles_[static_cast<size_t>(i)];
  const bool bull = setup.Direction == 1;
  const bool target = bull ? candle.High >= setup.TargetLevel : candle.Low <= setup.TargetLevel;
  const bool stop = bull ? candle.Low <= setup.StopLevel : candle.High >= setup.StopLevel;
  if (!target && !stop) return;
  last_hit_index_ = i;
  Add(setup, CrtStatus::Confirmed, open_trade_->EntryTime, candle.OpenTime, true,
      stop ? CrtHit::Stop : CrtHit::Target);
  open_trade_.reset();
}

template <CrtTrendFilter Filter>
void CrtPattern::Engine<Filter>::Add(const CrtSetup& setup, CrtStatus status,
                                     std::optional<double> entry_time, double end_time, bool closed,
                                     std::optional<CrtHit> hit) {
  results_.push_back(CrtResult{.Direction = setup.Direction,
                               .Status = status,
                               .RangeTime = setup.RangeTime,
                               .RangeHigh = setup.RangeHigh,
                               .RangeLow = setup.RangeLow,
                               .SweepTime = setup.SweepTime,
                               .EntryLevel = setup.EntryLevel,
                               .StopLevel = setup.StopLevel,
                               .TargetLevel = setup.TargetLevel,
                               .EntryTime = entry_time,
                               .EndTime = end_time,
                               .Closed = closed,
                               .Hit = hit});
}

}  // namespace vc::core
