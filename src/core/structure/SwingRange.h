#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/indicators/RangeProfile.h"
#include "core/marketdata/IPriceBar.h"

namespace vc::core {

// The profile range of the swing that starts at a clicked candle: up when the candle is the low
// of its neighbourhood, down when it is the high, otherwise as the following closes lead; the
// swing ends at its extreme once price retraces 38.2 % of it. Pure and stateless; any list of
// bars, read in place.
class SwingRange {
 public:
  static constexpr int PivotNeighbours = 5;
  static constexpr double RetracementThatConfirmsThePivot = 0.382;

  // From the candle opening exactly at start_time to the end of its swing plus one candle length
  // (not live), or to the end of the last candle (live) while the swing has not ended; none when
  // no candle opens at that time.
  template <PriceBarList List>
  static std::optional<ProfileRange> Find(const List& candles, double start_time,
                                          double candle_seconds) {
    const std::optional<int32_t> start = IndexOfCandle(candles, start_time);
    if (!start) return std::nullopt;
    const double start_open = OpenTime(candles, *start);
    const std::optional<int32_t> end =
        ConfirmedPivotIndex(candles, *start, SwingGoesUp(candles, *start));
    if (end) return ProfileRange{start_open, OpenTime(candles, *end) + candle_seconds, false};
    const auto last = static_cast<int32_t>(candles.size()) - 1;
    return ProfileRange{start_open, OpenTime(candles, last) + candle_seconds, true};
  }

  // The first candle whose open time equals the time exactly.
  template <PriceBarList List>
  static std::optional<int32_t> IndexOfCandle(const List& candles, double time) {
    const auto count = static_cast<int32_t>(candles.size());
    for (int32_t i = 0; i < count; ++i) {
      if (OpenTime(candles, i) == time) return i;
    }
    return std::nullopt;
  }

  // Whether the swing that starts at that candle runs upwards, judged over the candles up to
  // PivotNeighbours on each side (cut at the ends of the list).
  template <PriceBarList List>
  static bool SwingGoesUp(const List& candles, int32_t index) {
    const auto last = static_cast<int32_t>(candles.size()) - 1;
    const int32_t first = std::max(0, index - PivotNeighbours);
    const int32_t final = std::min(last, index + PivotNeighbours);
    const auto& clicked = candles[static_cast<size_t>(index)];
    bool lowest = true;
    bool highest = true;
    for (int32_t i = first; i <= final; ++i) {
      const auto& candle = candles[static_cast<size_t>(i)];
      lowest = lowest && clicked.Low <= candle.Low;
      highest = highest && clicked.High >= candle.High;
    }
    if (lowest) return true;
    if (highest) return false;
    return candles[static_cast<size_t>(final)].Close >= clicked.Close;
  }

  // The candle that ends the swing starting at start: its extreme, once a later candle has
  // retraced at least 38.2 % of the swing. A candle that makes a new extreme is not tested for
  // the retracement; an equal extreme keeps the earlier candle.
  template <PriceBarList List>
  static std::optional<int32_t> ConfirmedPivotIndex(const List& candles, int32_t start,
                                                    bool goes_up) {
    const double sign = goes_up ? 1 : -1;
    const auto& first = candles[static_cast<size_t>(start)];
    const double origin = goes_up ? first.Low : first.High;
    double extreme = goes_up ? first.High : first.Low;
    int32_t pivot = start;
    const auto count = static_cast<int32_t>(candles.size());
    for (int32_t i = start + 1; i < count; ++i) {
      const auto& candle = candles[static_cast<size_t>(i)];
      const double reach = goes_up ? candle.High : candle.Low;
      if ((reach - extreme) * sign > 0) {
        extreme = reach;
        pivot = i;
        continue;
      }
      const double swing = (extreme - origin) * sign;
      if (!(swing > 0)) continue;
      // Compared with the retracement level itself, so a candle that reaches the level exactly
      // confirms it.
      const double level = extreme - RetracementThatConfirmsThePivot * swing * sign;
      const double retrace = goes_up ? candle.Low : candle.High;
      if ((level - retrace) * sign >= 0) return pivot;
    }
    return std::nullopt;
  }

 private:
  template <PriceBarList List>
  static double OpenTime(const List& candles, int32_t index) {
    return candles[static_cast<size_t>(index)].OpenTime;
  }
};

}  // namespace vc::core
