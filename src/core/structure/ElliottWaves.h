#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/marketdata/IPriceBar.h"
#include "core/structure/ElliottAnalysis.h"
#include "core/structure/ElliottPivot.h"

namespace vc::core {

// The Elliott wave count over any list of bars, read in place: an ATR-scaled zigzag turns the
// bars into pivots, and five-wave impulses that keep the classic rules, each followed by its A-B-C
// correction, are counted on them. Every rule reads as for a rising impulse: a count that starts
// at a high pivot is mirrored. Pure and stateless.
class ElliottWaves {
 public:
  static constexpr int32_t AtrPeriod = 14;  // of the zigzag's average true range
  static constexpr int32_t ImpulseWaveCount = 5;
  static constexpr int32_t CorrectionWaveCount = 3;
  // Waves an impulse in progress needs to be shown, unless it starts where a cycle ended.
  static constexpr int32_t MinimumWavesWithoutPriorCycle = 3;
  static constexpr std::array<std::string_view, 3> CorrectionLetters = {"A", "B", "C"};

  // How many letters of the correction after the impulse starting at a pivot keep the rules,
  // and whether the next one broke them.
  struct CorrectionCount {
    int32_t Letters = 0;
    bool Broken = false;
    bool operator==(const CorrectionCount&) const = default;
  };

  // The pivot of that candle: its high, or its low.
  template <PriceBarList List>
  static ElliottPivot PivotOf(const List& candles, int32_t index, bool is_high) {
    const auto& candle = candles[static_cast<size_t>(index)];
    return ElliottPivot{index, static_cast<double>(candle.OpenTime),
                        static_cast<double>(is_high ? candle.High : candle.Low), is_high};
  }

  // The confirmed pivots in time order, alternating highs and lows: the zigzag turns once price
  // comes back atr_multiple x the 14-bar average range from the extreme of the current leg.
  // `running` is the extreme the zigzag is extending, none before the first pivot. With no pivot
  // yet, a drop from the high is tested before a rise from the low.
  template <PriceBarList List>
  static std::vector<ElliottPivot> Pivots(const List& candles, double atr_multiple,
                                          std::optional<ElliottPivot>& running) {
    std::vector<ElliottPivot> pivots;
    running.reset();
    const size_t count = candles.size();
    if (count < 2) return pivots;
    const auto high = [&candles](size_t i) { return static_cast<double>(candles[i].High); };
    const auto low = [&candles](size_t i) { return static_cast<double>(candles[i].Low); };
    double atr = high(0) - low(0);
    size_t high_index = 0;
    size_t low_index = 0;
    int direction = 0;  // +1 up, -1 down
    for (size_t i = 1; i < count; ++i) {
      const double previous_close = candles[i - 1].Close;
      const double true_range = std::max(
          high(i) - low(i),
          std::max(std::fabs(high(i) - previous_close), std::fabs(low(i) - previous_close)));
      atr = (atr * (AtrPeriod - 1) + true_range) / AtrPeriod;
      const double threshold = atr_multiple * atr;
      if (direction >= 0 && high(i) > high(high_index)) high_index = i;
      if (direction <= 0 && low(i) < low(low_index)) low_index = i;
      if (direction >= 0 && high_index < i && high(high_index) - low(i) >= threshold) {
        pivots.push_back(PivotOf(candles, static_cast<int32_t>(high_index), true));
        direction = -1;
        low_index = i;
      } else if (direction <= 0 && low_index < i && high(i) - low(low_index) >= threshold) {
        pivots.push_back(PivotOf(candles, static_cast<int32_t>(low_index), false));
        direction = 1;
        high_index = i;
      }
    }
    if (direction > 0) running = PivotOf(candles, static_cast<int32_t>(high_index), true);
    if (direction < 0) running = PivotOf(candles, static_cast<int32_t>(low_index), false);
    return pivots;
  }

  // The wave count of the candles: complete impulses with their corrections, the search moving
  // past each complete cycle to its C pivot, or past a broken correction to its wave-5 pivot;
  // then the correction still pending, or the impulse in progress.
  template <PriceBarList List>
  static ElliottAnalysis Analyse(const List& candles, double atr_multiple, bool show_in_progress) {
    std::optional<ElliottPivot> running;
    const std::vector<ElliottPivot> pivots = Pivots(candles, atr_multiple, running);
    return Walk(pivots, running, show_in_progress);
  }

  // The waves, 0 to 5, of an impulse starting at pivot s that keep the rules: wave 2 stays
  // above the start, wave 3 is at least as long as wave 1, wave 4 stays above wave 1's top.
  static int32_t ConfirmedImpulseWaves(std::span<const ElliottPivot> pivots, int32_t s);
  // The correction after the impulse starting at s: A falls from the top but stays above the
  // start, B stays below the top, C falls below A but stays above the start.
  static CorrectionCount ConfirmedCorrectionLetters(std::span<const ElliottPivot> pivots,
                                                    int32_t s);
  // Pivot s unlabelled, then the next `count` pivots labelled 1 to count.
  static ElliottGroup ImpulseGroup(std::span<const ElliottPivot> pivots, int32_t s,
                                   ElliottKind kind, int32_t count);
  // The impulse's wave-5 pivot unlabelled, then the next `count` pivots labelled A, B, C.
  static ElliottGroup CorrectionGroup(std::span<const ElliottPivot> pivots, int32_t s,
                                      int32_t count);
  // The result when the impulse starting at s has only `count` correction letters so far.
  static ElliottAnalysis PendingCorrection(std::vector<ElliottGroup> groups,
                                           std::span<const ElliottPivot> pivots, int32_t s,
                                           int32_t count,
                                           const std::optional<ElliottPivot>& running,
                                           bool show_in_progress);
  // The result with the longest impulse in progress from pivot `from` on that reaches the last
  // pivot, if any is shown.
  static ElliottAnalysis InProgressImpulse(std::vector<ElliottGroup> groups,
                                           std::span<const ElliottPivot> pivots, int32_t from,
                                           int32_t last_cycle_end,
                                           const std::optional<ElliottPivot>& running,
                                           bool show_in_progress);
  // Appends the running pivot as a point when enabled, later than `last` and on the side where
  // the next wave ends.
  static bool TryExtendWithRunningLeg(std::vector<ElliottPoint>& points, const ElliottPivot& last,
                                      const std::optional<ElliottPivot>& running, bool expect_high,
                                      bool enabled);

 private:
  static ElliottAnalysis Walk(std::span<const ElliottPivot> pivots,
                              const std::optional<ElliottPivot>& running, bool show_in_progress);
};

}  // namespace vc::core
