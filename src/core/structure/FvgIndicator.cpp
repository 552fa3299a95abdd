#include "core/structure/FvgIndicator.h"

#include <algorithm>
#include <string>

namespace vc::core {

OverlayPtr FvgIndicator::ComputeClosed(const IndicatorInput& input,
                                       const FvgSettings& settings) const {
  const std::span<const FootprintCandle> closed(input.Candles().data(), input.Closed().Count());
  return BuildOverlay(Detect(closed, input.TickSize(), settings));
}

std::vector<FairValueGap> FvgIndicator::Detect(std::span<const FootprintCandle> candles,
                                               double tick_size, const FvgSettings& settings) {
  // Half a tick below the minimum, so that a gap of exactly MinGapTicks on the tick grid counts.
  const double threshold = settings.MinGapTicks * tick_size - 0.5 * tick_size;
  // Every gap found, in order; the open ones are also kept in two heaps so that a candle only
  // meets the gaps it fills: a low fills the bullish gaps with the highest bottoms first, a high
  // the bearish gaps with the lowest tops first.
  std::vector<FairValueGap> found;
  std::vector<size_t> bullish;
  std::vector<size_t> bearish;
  const auto higher_bottom_first = [&found](size_t a, size_t b) {
    return found[a].Bottom < found[b].Bottom;
  };
  const auto lower_top_first = [&found](size_t a, size_t b) { return found[a].Top > found[b].Top; };
  std::vector<size_t> filled;      // in the order they were filled
  std::vector<size_t> filled_now;  // by one candle, in the order they were found
  for (size_t i = 0; i < candles.size(); ++i) {
    const FootprintCandle& c = candles[i];
    // The fill test comes first, so a gap is never filled by the candle that completes it.
    filled_now.clear();
    while (!bullish.empty() && c.Low <= found[bullish.front()].Bottom) {
      std::pop_heap(bullish.begin(), bullish.end(), higher_bottom_first);
      filled_now.push_back(bullish.back());
      bullish.pop_back();
    }
    while (!bearish.empty() && c.High >= found[bearish.front()].Top) {
      std::pop_heap(bearish.begin(), bearish.end(), lower_top_first);
      filled_now.push_back(bearish.back());
      bearish.pop_back();
    }
    std::sort(filled_now.begin(), filled_now.end());
    for (const size_t index : filled_now) {
      found[index].FilledTime = c.OpenTime;
      filled.push_back(index);
    }
    if (i < 2) continue;
    const FootprintCandle& a = candles[i - 2];
    const double middle_time = candles[i - 1].OpenTime;
    if (c.Low - a.High > threshold) {
      found.push_back(FairValueGap{1, a.High, c.Low, middle_time, std::nullopt});
      bullish.push_back(found.size() - 1);
      std::push_heap(bullish.begin(), bullish.end(), higher_bottom_first);
    } else if (a.Low - c.High > threshold) {
      found.push_back(FairValueGap{-1, c.High, a.Low, middle_time, std::nullopt});
      bearish.push_back(found.size() - 1);
      std::push_heap(bearish.begin(), bearish.end(), lower_top_first);
    }
  }
  std::vector<FairValueGap> result;
  result.reserve(settings.ShowFilled ? found.size() : found.size() - filled.size());
  if (settings.ShowFilled) {
    for (const size_t index : filled) result.push_back(found[index]);
  }
  for (const FairValueGap& gap : found) {
    if (!gap.FilledTime) result.push_back(gap);
  }
  return result;
}

OverlayPtr FvgIndicator::BuildOverlay(std::span<const FairValueGap> gaps) {
  OverlayBuilder builder;
  for (const FairValueGap& gap : gaps) {
    const bool bullish = gap.Direction >= 1;
    builder.Add(Zone{.StartTime = gap.StartTime,
                     .EndTime = gap.FilledTime,
                     .Bottom = gap.Bottom,
                     .Top = gap.Top,
                     .FillColor = std::string(bullish ? BullFill : BearFill),
                     .BorderColor = std::string(bullish ? BullBorder : BearBorder),
                     .Label = ""});
  }
  return builder.Build();
}

}  // namespace vc::core
