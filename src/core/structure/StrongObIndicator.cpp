/*
 * Finds swing order blocks and keeps those followed by two clean candles in the direction of the
 * block. ComputeLive passes the candles to StrongBlocks, which runs a permissive swing search,
 * works out the average true ranges and tests the two candles after each block with
 * IsCleanDisplacement. That test checks each candle through IsCleanCandle and then how the second
 * follows the first. The surviving blocks become zones and, if wanted, labels.
 */
#include "core/structure/StrongObIndicator.h"

#include <algorithm>
#include <cmath>

#include "core/structure/SwingObIndicator.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// The swing search under the strong blocks: no power filter, hidden blocks too, and wick limits
// that never reject (a wick is never more than the whole range). The other swing defaults only
// decide HasBos.
SwingObSettings SwingSearchSettings(const StrongObSettings& settings) {
  SwingObSettings swing;
  swing.OnlyPowerObs = false;
  // The height limit is the one setting handed on to the search; the wick, pullback and body
  // limits are applied afterwards to its results.
  swing.MinObSizeTicks = settings.MinObSizeTicks;
  swing.MaxOppositeWickFirstSwing = 1.0;
  swing.MaxOppositeWickLastSwing = 1.0;
  swing.DetectHidden = true;
  return swing;
}

}  // namespace

OverlayPtr StrongObIndicator::ComputeLive(const IndicatorInput& input,
                                          const StrongObSettings& settings) const {
  const std::vector<FootprintCandle>& candles = input.Candles();
  if (candles.empty()) return Overlay::Empty();
  const double last_time = candles.back().OpenTime;
  OverlayBuilder builder;
  for (const SwingOrderBlock& block : StrongBlocks(candles, settings)) {
    // TouchTime is optional: an untouched block yields a zone without an end time.
    builder.Add(Zone{
        .StartTime = block.StartTime,
        .EndTime = block.TouchTime,
        .Bottom = block.Low,
        .Top = block.High,
        .FillColor = (block.IsBullish ? settings.BullishColor : settings.BearishColor).value_or(""),
        .BorderColor = settings.BorderColor.value_or(""),
        .Label = "",
    });
    if (!settings.ShowLabel) continue;
    // The label sits at the touch, or at the last candle's open time while the block is untouched,
    // so it moves on as candles are added.
    builder.Add(Marker{
        .Time = block.TouchTime.value_or(last_time),
        .Price = block.IsBullish ? block.Low : block.High,
        .Kind = "label",
        .Color = std::string(block.IsBullish ? BullishLabelColor : BearishLabelColor),
        .Text = std::string(LabelText),
        .Direction = 1,
        .Size = 5,
        .OffsetY = 0,
        .MinColumnPitch = 0,
    });
  }
  return builder.Build();
}

std::vector<SwingOrderBlock> StrongObIndicator::StrongBlocks(
    std::span<const FootprintCandle> candles, const StrongObSettings& settings) {
  std::vector<SwingOrderBlock> strong;
  const std::vector<SwingObIndicator::IndexedBlock> found =
      SwingObIndicator::FindBlocks(candles, SwingSearchSettings(settings));
  // Leaves before the average true ranges are computed, as they serve only to judge found blocks.
  if (found.empty()) return strong;
  const std::vector<double> atr = AverageTrueRanges(candles);
  const size_t count = candles.size();
  for (const SwingObIndicator::IndexedBlock& entry : found) {
    // The block's open time names the latest candle opening then; in a list in time order the
    // candles sharing it follow the order-block candle.
    auto index = static_cast<size_t>(entry.ObIndex);
    // With open times 100, 160, 160, 220, 280 and a block on index 1, the index moves to 2 and the
    // displacement candles are 3 and 4.
    while (index + 1 < count && SameDouble(candles[index + 1].OpenTime, entry.Block.StartTime)) {
      ++index;
    }
    // Both following candles must exist before they are read: in a list of 10, index 7 is the last
    // that can pass.
    if (index + 2 >= count) continue;
    // The ATR is taken at the order-block candle, so the displacement candles cannot raise their
    // own threshold. An ATR of 8 and a factor of 0.5 ask for a body of 4.
    const double minimum_body = settings.MinBodyAtr * atr[index];
    if (IsCleanDisplacement(candles[index + 1], candles[index + 2], entry.Block.IsBullish, settings,
                            minimum_body)) {
      strong.push_back(entry.Block);
    }
  }
  return strong;
}

bool StrongObIndicator::IsCleanDisplacement(const FootprintCandle& first,
                                            const FootprintCandle& second, bool is_bullish,
                                            const StrongObSettings& settings, double minimum_body) {
  const int direction = is_bullish ? 1 : -1;
  if (!IsCleanCandle(first, direction, settings, minimum_body) ||
      !IsCleanCandle(second, direction, settings, minimum_body)) {
    return false;
  }
  // Measured from the first close to the far wick of the second candle; it is negative when that
  // candle never trades back to the close. For a bullish first candle from 100 to 110 and a limit
  // of 30 percent, 3 is allowed: a second low of 107 passes, 106 fails.
  const double pullback = is_bullish ? first.Close - second.Low : second.High - first.Close;
  const double allowed = (first.Close - first.Open) * direction * settings.MaxPullbackPercent / 100;
  if (pullback > allowed) return false;
  // The second candle must also close beyond the first; an equal close is rejected.
  return (second.Close - first.Close) * direction > 0;
}

bool StrongObIndicator::IsCleanCandle(const FootprintCandle& candle, int direction,
                                      const StrongObSettings& settings, double minimum_body) {
  const double range = candle.High - candle.Low;
  const double body = direction * (candle.Close - candle.Open);
  // A body against the direction is negative and fails here. Rejecting an empty range also keeps
  // the division below from dividing by zero. A body exactly at the minimum passes.
  if (range <= 0 || body <= 0 || minimum_body > body) return false;
  // Range less body is both wicks together: a range of 10 with a body of 7.5 gives 0.25, which
  // just meets a limit of 25 percent. The small tolerance keeps rounding from rejecting such a
  // candle.
  return settings.MaxWickPercent / 100 + 1e-9 >= (range - body) / range;
}

std::vector<double> StrongObIndicator::AverageTrueRanges(std::span<const FootprintCandle> candles) {
  std::vector<double> atr;
  atr.reserve(candles.size());
  for (size_t k = 0; k < candles.size(); ++k) {
    const FootprintCandle& candle = candles[k];
    if (k == 0) {
      atr.push_back(candle.High - candle.Low);
      continue;
    }
    const double previous_close = candles[k - 1].Close;
    // The distances to the previous close count gaps: after a close of 100, a candle from 105 to
    // 108 has a range of 3 but a true range of 8.
    const double true_range =
        std::max({candle.High - candle.Low, std::abs(candle.High - previous_close),
                  std::abs(candle.Low - previous_close)});
    // The previous average weighs 13 parts and the new range one: 10 followed by a true range of
    // 24 gives (130 + 24) / 14 = 11.
    atr.push_back((atr.back() * (AtrPeriod - 1) + true_range) / AtrPeriod);
  }
  return atr;
}

}  // namespace vc::core
