#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/indicators/Indicator.h"
#include "core/marketdata/FootprintCandle.h"
#include "core/structure/StrongObSettings.h"
#include "core/structure/SwingOrderBlock.h"

namespace vc::core {

// Strong order blocks: swing order blocks whose two displacement candles are clean (small
// wicks, a small pullback between them, bodies of at least a share of the average true range).
// The search is also the signal source of the Strong OB strategy's planner and of the replay:
// it keeps nothing between calls and may run from several threads at once.
class StrongObIndicator : public IndicatorOf<StrongObSettings> {
 public:
  static constexpr std::string_view BullishLabelColor = "#ff32cd32";
  static constexpr std::string_view BearishLabelColor = "#fffa8072";
  static constexpr std::string_view LabelText = "STRONG OB";
  static constexpr int AtrPeriod = 14;

  std::string_view Key() const override { return "strong_ob"; }
  std::string_view Title() const override { return "Strong OB Detector"; }
  bool HasLivePart() const override { return true; }
  enum LiveRefresh LiveRefresh() const override { return LiveRefresh::WhenLiveRangeChanges; }

  using IndicatorOf<StrongObSettings>::ComputeLive;
  // The blocks of the whole list, the forming candle included, as zones with optional labels.
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const StrongObSettings& settings) const override;

  // The strong blocks of a list in time order, read in place. Each block's StartTime is the open
  // time of a candle of the list; its displacement candles are the two after it (after the later
  // one when two candles share the open time); blocks come in ascending order of their
  // order-block candle, a bullish before a bearish one; a block confirmed on the second-to-last
  // candle is reported untouched.
  static std::vector<SwingOrderBlock> StrongBlocks(std::span<const FootprintCandle> candles,
                                                   const StrongObSettings& settings);
  static bool IsCleanDisplacement(const FootprintCandle& first, const FootprintCandle& second,
                                  bool is_bullish, const StrongObSettings& settings,
                                  double minimum_body);
  // direction +1 bullish, -1 bearish.
  static bool IsCleanCandle(const FootprintCandle& candle, int direction,
                            const StrongObSettings& settings, double minimum_body);
  // Wilder's average true range of period 14 seeded by the first candle's range, one value per
  // candle.
  static std::vector<double> AverageTrueRanges(std::span<const FootprintCandle> candles);
};

}  // namespace vc::core
