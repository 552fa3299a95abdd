/*
 * Takes closed candles in index order and reports pivot levels broken by a strong candle that
 * leaves a price gap. Each call extends the ATR series, adds any pivot the new candle confirms,
 * marks the levels it crosses, and then judges the candle before it as the breakout with the new
 * one as confirmation. A signal therefore comes one candle after the break. A broken level leaves
 * the active list either way, towards the resolved lines and boxes or the list of breaks without
 * signal.
 */
#include "core/structure/SignificantBreakoutEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/util/Errors.h"

namespace vc::core {

std::vector<BreakoutEvent> SignificantBreakoutEngine::ProcessClosedBar(
    int32_t bar_index, std::span<const FootprintCandle> candles, const TrendFilter& trend_filter) {
  // The ATR list gains one entry per accepted candle, so its size is also the index of the next
  // candle due.
  const auto expected = static_cast<int32_t>(atr_by_bar_.size());
  if (bar_index != expected) {
    throw InvalidOperationError("Se esperaba la vela " + std::to_string(expected) + " y llego la " +
                                std::to_string(bar_index) + ".");
  }
  if (static_cast<size_t>(bar_index) >= candles.size()) {
    throw ArgumentOutOfRangeError("La lista no tiene la vela " + std::to_string(bar_index));
  }
  const int32_t i = bar_index;
  UpdateAtr(i, candles);
  const int32_t pivot_bar = i - RightBars();
  if (const std::optional<double> high = TryGetPivot(i, true, candles)) {
    AddLevel(*high, BreakoutLevelType::Resistance, pivot_bar);
  }
  if (const std::optional<double> low = TryGetPivot(i, false, candles)) {
    AddLevel(*low, BreakoutLevelType::Support, pivot_bar);
  }
  const FootprintCandle& c = candles[static_cast<size_t>(i)];
  for (BreakoutLevel& level : active_levels_) {
    // With PivotRightBars at 0 the level just added has its pivot on candle i, and a candle must
    // not cross its own level.
    if (!level.CrossedAtBar() && level.PivotBar() < i && level.IsCrossedBy(c)) {
      level.SetCrossedAtBar(i);
    }
  }
  std::vector<BreakoutEvent> events;
  if (i < 1 || active_levels_.empty()) return events;

  const FootprintCandle& b = candles[static_cast<size_t>(i) - 1];  // the breakout candle
  // Null on candle 1, which makes both gaps false; the a-> reads further down run only once a gap
  // has been found.
  const FootprintCandle* a = i >= 2 ? &candles[static_cast<size_t>(i) - 2] : nullptr;
  // This ATR already includes the breakout candle's own range. With an ATR of 10 and a multiplier
  // of 0.5 the body must exceed 5; exactly 5 is not strong.
  const std::optional<double>& breakout_atr = atr_by_bar_[static_cast<size_t>(i) - 1];
  const bool strong =
      breakout_atr && std::abs(b.Close - b.Open) > *breakout_atr * BreakoutStrengthMultiplier;
  const bool bull_gap = a && c.Low > a->High && b.Close > b.Open;
  const bool bear_gap = a && c.High < a->Low && b.Close < b.Open;
  // Walking backwards lets the erase below leave the positions still to visit unchanged.
  for (size_t k = active_levels_.size(); k-- > 0;) {
    // A copy, since the erase would leave a reference pointing at another level.
    const BreakoutLevel level = active_levels_[k];
    const bool resistance = level.Type() == BreakoutLevelType::Resistance;
    // A close exactly at the level does not break it, so it stays active.
    if (resistance ? !(b.Close > level.Price()) : !(b.Close < level.Price())) continue;
    active_levels_.erase(active_levels_.begin() + static_cast<std::ptrdiff_t>(k));
    // Age runs to the confirming candle: a pivot on 10 confirmed on 60 is 50 old and still
    // current, on 61 it is expired. Expiry only flags the event and does not suppress it.
    const bool expired = static_cast<int64_t>(i) - level.PivotBar() > MaxLevelAgeBars;
    // The filter is asked last, only for a break that passes the other tests, and an empty one
    // allows it.
    const bool signalled = resistance ? b.Open < level.Price() && strong && bull_gap &&
                                            (!trend_filter || trend_filter(i, true))
                                      : b.Open > level.Price() && strong && bear_gap &&
                                            (!trend_filter || trend_filter(i, false));
    if (!signalled) {
      crossed_without_signal_.push_back(level);
    } else if (resistance) {
      // With a high of 100 two candles back and a low of 103 now, the box spans 100 to 103.
      events.push_back(Resolve(i, level, expired, c.Low, a->High));
    } else {
      events.push_back(Resolve(i, level, expired, a->Low, c.High));
    }
  }
  return events;
}

void SignificantBreakoutEngine::UpdateAtr(int32_t i, std::span<const FootprintCandle> candles) {
  const FootprintCandle& candle = candles[static_cast<size_t>(i)];
  double true_range = candle.High - candle.Low;
  if (i > 0) {
    const double previous_close = candles[static_cast<size_t>(i) - 1].Close;
    true_range = std::max({true_range, std::abs(candle.High - previous_close),
                           std::abs(candle.Low - previous_close)});
  }
  // Candles 0 to 12 store no value and candle 13 stores the plain mean of the first 14 ranges.
  if (i < AtrPeriod) {
    true_range_seed_sum_ += true_range;
    atr_by_bar_.push_back(i == AtrPeriod - 1 ? std::optional(true_range_seed_sum_ / AtrPeriod)
                                             : std::nullopt);
    return;
  }
  const std::optional<double>& previous = atr_by_bar_.back();
  // Smoothing weighs the old value 13 to 1: from 10, a true range of 24 gives (130 + 24) / 14 =
  // 11.
  atr_by_bar_.push_back(previous
                            ? std::optional((*previous * (AtrPeriod - 1) + true_range) / AtrPeriod)
                            : std::nullopt);
}

std::optional<double> SignificantBreakoutEngine::TryGetPivot(
    int32_t i, bool high, std::span<const FootprintCandle> candles) const {
  const int64_t p = static_cast<int64_t>(i) - RightBars();
  const int64_t first = p - std::max(0, PivotLeftBars);
  // The whole left window must exist, so with 10 bars on each side the earliest pivot is candle
  // 10, confirmed by candle 20.
  if (first < 0) return std::nullopt;
  const auto extreme_of = [high, candles](int64_t k) {
    const FootprintCandle& candle = candles[static_cast<size_t>(k)];
    return high ? candle.High : candle.Low;
  };
  // Whether a beats b: higher for highs, lower for lows.
  const auto beats = [high](double a, double b) { return high ? a > b : a < b; };
  const double x = extreme_of(p);
  for (int64_t k = first; k < p; ++k) {
    if (!beats(x, extreme_of(k))) return std::nullopt;
  }
  for (int64_t k = p + 1; k <= i; ++k) {
    if (beats(extreme_of(k), x)) return std::nullopt;
  }
  return x;
}

// Counts from the newest level back and drops those of the same type past the limit; the other
// side is untouched, and a dropped level enters no other list.
void SignificantBreakoutEngine::AddLevel(double price, BreakoutLevelType type, int32_t pivot_bar) {
  active_levels_.emplace_back(price, type, pivot_bar);
  int64_t same_side = 0;
  for (size_t k = active_levels_.size(); k-- > 0;) {
    if (active_levels_[k].Type() != type) continue;
    same_side += 1;
    if (same_side > MaxActiveLevels) {
      active_levels_.erase(active_levels_.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
}

BreakoutEvent SignificantBreakoutEngine::Resolve(int32_t i, const BreakoutLevel& level,
                                                 bool expired, double top, double bottom) {
  // A huge extension from a hand-edited file stops at the last index a bar can have.
  const auto end_bar = static_cast<int32_t>(std::clamp<int64_t>(
      static_cast<int64_t>(i) + FvgBoxExtendBars, std::numeric_limits<int32_t>::min(),
      std::numeric_limits<int32_t>::max()));
  const FvgBox box{i - 1, end_bar, top, bottom, level.Type(), expired};
  resolved_lines_.push_back(
      BreakoutLine{level.Price(), level.Type(), level.PivotBar(), i - 1, expired});
  fvg_boxes_.push_back(box);
  return BreakoutEvent{i, level, box, expired};
}

}  // namespace vc::core
