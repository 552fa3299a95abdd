#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/structure/BreakoutLevel.h"

namespace vc::core {

// Significant breakouts of pivot levels over closed candles fed one by one: a close beyond a
// level is signalled only when the breakout candle's body crosses the level, is large against
// the 14-candle ATR, and the next candle leaves a fair value gap behind it. Keeps the unbroken
// levels, the levels broken without a signal, and the line and gap box of every signalled break.
// A plain mutable object owned by one computation; single-threaded.
class SignificantBreakoutEngine {
 public:
  // Whether a signal in that direction is allowed at that candle.
  using TrendFilter = std::function<bool(int32_t candle_index, bool bullish)>;

  static constexpr int32_t AtrPeriod = 14;

  int32_t PivotLeftBars = 10;   // candles before a pivot that must be strictly beyond it
  int32_t PivotRightBars = 10;  // candles after a pivot that must not pass it; the level's delay
  int32_t MaxActiveLevels = 5;  // unbroken levels kept per side, the newest
  double BreakoutStrengthMultiplier = 0.5;  // the body must exceed this many ATRs
  int32_t FvgBoxExtendBars = 5;  // candles the gap box reaches past the confirming candle
  int32_t MaxLevelAgeBars = 50;  // a break of an older pivot is expired

  // Unbroken levels, oldest first.
  const std::vector<BreakoutLevel>& ActiveLevels() const { return active_levels_; }
  // Levels closed through without a signal, in the order of the breaks.
  const std::vector<BreakoutLevel>& CrossedLevelsWithoutSignal() const {
    return crossed_without_signal_;
  }
  const std::vector<BreakoutLine>& ResolvedLines() const { return resolved_lines_; }
  const std::vector<FvgBox>& FvgBoxes() const { return fvg_boxes_; }

  // Takes candle bar_index of the list, which must be the next one (0 first): the breaks
  // signalled on it, newest level first. Throws InvalidOperationError for a candle out of order
  // and ArgumentOutOfRangeError when the list does not hold it, before changing anything.
  std::vector<BreakoutEvent> ProcessClosedBar(int32_t bar_index,
                                              std::span<const FootprintCandle> candles,
                                              const TrendFilter& trend_filter = {});

 private:
  void UpdateAtr(int32_t i, std::span<const FootprintCandle> candles);
  // The pivot high (or low) confirmed by candle i: equal candles are allowed after it, not
  // before it.
  std::optional<double> TryGetPivot(int32_t i, bool high,
                                    std::span<const FootprintCandle> candles) const;
  void AddLevel(double price, BreakoutLevelType type, int32_t pivot_bar);
  BreakoutEvent Resolve(int32_t i, const BreakoutLevel& level, bool expired, double top,
                        double bottom);
  // A negative value from a hand-edited file would put the pivot after candle i.
  int32_t RightBars() const { return PivotRightBars < 0 ? 0 : PivotRightBars; }

  std::vector<BreakoutLevel> active_levels_;
  std::vector<BreakoutLevel> crossed_without_signal_;
  std::vector<BreakoutLine> resolved_lines_;
  std::vector<FvgBox> fvg_boxes_;
  std::vector<std::optional<double>> atr_by_bar_;  // none before candle 13
  double true_range_seed_sum_ = 0;
};

}  // namespace vc::core
