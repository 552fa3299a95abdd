/*
 * Finds candles whose volume was absorbed and turns the findings into chart markers. Analyze runs
 * two independent tests on each candle it visits, one on the volume in the wick beyond the close
 * and one on delta against closing position, and keeps the candles that pass at least one, keyed
 * by open time. BuildOverlay then draws from that map alone, without going back to the candles.
 * The closed and live passes share this path and differ in where they start and how they sum past
 * deltas.
 */
#include "core/indicators/AbsorptionIndicator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/marketdata/PriceMath.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::string_view AbsorptionIndicator::DominanceColor(WickDominance dominance) {
  switch (dominance) {
    case WickDominance::Ask:
      return "#32cd32";
    case WickDominance::Bid:
      return "#ff0000";
    case WickDominance::Balanced:
      break;
  }
  // Reached by Balanced and by a value outside the enumeration.
  return "#ffff00";
}

double AbsorptionIndicator::WickSizePercent(const FootprintCandle& candle) {
  const double range = candle.High - candle.Low;
  // Written as a negation so that a NaN range also returns 0 rather than reaching the division.
  if (!(range > 0)) return 0;
  // With open 10, close 12, high 14 and low 9 the upper wick is 2 of a range of 5, which gives 40.
  const double wick =
      UsesUpperWick(candle) ? candle.High - candle.Close : candle.Close - candle.Low;
  return wick * 100 / range;
}

WickVolume AbsorptionIndicator::MeasureWick(const FootprintCandle& candle) {
  WickVolume wick;
  const double tick = candle.TickSize;
  if (!(tick > 0)) return wick;
  // The wick's bounds in ticks, inclusive; 64 bits so one tick beyond the close cannot overflow.
  int64_t from = 0;
  int64_t to = 0;
  if (UsesUpperWick(candle)) {
    // The close's own level is left out. A close at tick 100 and a high at 103 give 101 to 103; a
    // close at the high gives from above to, so no level matches.
    from = int64_t{PriceMath::PriceToTicks(candle.Close, tick)} + 1;
    to = PriceMath::PriceToTicks(candle.High, tick);
  } else {
    from = PriceMath::PriceToTicks(candle.Low, tick);
    to = int64_t{PriceMath::PriceToTicks(candle.Close, tick)} - 1;
  }
  // The candle's own levels, not every tick of the range: a stray print far away cannot make
  // this walk a huge range, and untraded ticks add nothing anyway.
  for (const LevelMap::Entry& entry : candle.Levels()) {
    if (entry.Ticks < from || entry.Ticks > to) continue;
    wick.Buy += entry.Level.BuyVolume;
    wick.Sell += entry.Level.SellVolume;
    wick.Total += entry.Level.BuyVolume + entry.Level.SellVolume;
    wick.Levels += 1;
  }
  return wick;
}

int32_t AbsorptionIndicator::WholePercent(double part, double whole) {
  // One part in eight is 12.5 percent and becomes 13. The caller must rule out a zero whole.
  return SaturatingToInt32(part * 100 / whole + 0.5);
}

std::optional<WickAbsorption> AbsorptionIndicator::DetectWickAbsorption(
    const FootprintCandle& candle, const AbsorptionSettings& settings) {
  // Guards the division in WholePercent, and rejects NaN too.
  if (!(candle.TotalVolume > 0)) return std::nullopt;
  const WickVolume wick = MeasureWick(candle);
  const int32_t percent = WholePercent(wick.Total, candle.TotalVolume);
  // The rounded share is compared, so 59.5 percent already meets a setting of 60; the wick size
  // below is compared unrounded.
  if (percent < settings.WickPercent) return std::nullopt;
  if (WickSizePercent(candle) < settings.MinWickSizePercent) return std::nullopt;
  const WickDominance dominance = wick.Buy > wick.Sell   ? WickDominance::Ask
                                  : wick.Buy < wick.Sell ? WickDominance::Bid
                                                         : WickDominance::Balanced;
  return WickAbsorption{UsesUpperWick(candle), percent, dominance};
}

std::vector<double> AbsorptionIndicator::BuildAbsoluteDeltaPrefix(
    std::span<const FootprintCandle> candles) {
  // The first entry stays 0, so the first candle's delta is not in the sums. Deltas 5, -3 and 4
  // give 0, 3 and 7, and the window (0, 2] is 7 - 0 = 7.
  std::vector<double> prefix(candles.size());
  for (size_t i = 1; i < candles.size(); ++i) {
    prefix[i] = prefix[i - 1] + std::fabs(candles[i].Delta);
  }
  return prefix;
}

int32_t AbsorptionIndicator::EvaluateEffortResult(int64_t index, const FootprintCandle& candle,
                                                  const WindowSum& window_sum,
                                                  const AbsorptionSettings& settings) {
  const double range = candle.High - candle.Low;
  // Both values are divisors below; a candle without volume or range gives no signal.
  if (!(candle.TotalVolume > 0) || !(range > 0)) return NoEffortSignal;
  const double effort = candle.Delta / candle.TotalVolume;
  // With low 10, high 14 and close 13 this is 0.75 * 2 - 1 = 0.5.
  const double result =
      (candle.Close - candle.Low) / range * 2 - 1;  // -1 at the low, 1 at the high
  // The settings are percentages of these -1 to 1 scales: a threshold of 30 demands a magnitude of
  // at least 0.3, for the effort and the result each against its own setting.
  if (settings.EffortThresholdPercent / 100.0 > std::fabs(effort) ||
      settings.ResultThresholdPercent / 100.0 > std::fabs(result)) {
    return NoEffortSignal;
  }
  if ((effort > 0) == (result > 0)) return NoEffortSignal;  // effort and result agree
  // Left until last because it may have to sum a whole window of candles, while the tests above
  // need only this one.
  if (!HasSignificantEffort(index, candle, window_sum, settings)) return NoEffortSignal;
  // Net selling with a close in the upper half means the sales were absorbed; net buying with a
  // close in the lower half is the opposite case.
  return effort < 0 ? SellAbsorbed : BuyAbsorbed;
}

int32_t AbsorptionIndicator::EvaluateEffortResult(int64_t index, const FootprintCandle& candle,
                                                  std::span<const double> prefix,
                                                  const AbsorptionSettings& settings) {
  // The function holds a view of the prefix array, not a copy, so it must not outlive this call's
  // argument.
  const WindowSum window = [prefix](int64_t from, int64_t to) {
    const auto size = static_cast<int64_t>(prefix.size());
    if (from < 0 || to < 0 || from >= size || to >= size) {
      // NaN makes HasSignificantEffort refuse the signal.
      return std::numeric_limits<double>::quiet_NaN();
    }
    return prefix[static_cast<size_t>(to)] - prefix[static_cast<size_t>(from)];
  };
  return EvaluateEffortResult(index, candle, window, settings);
}

bool AbsorptionIndicator::HasSignificantEffort(int64_t index, const FootprintCandle& candle,
                                               const WindowSum& window_sum,
                                               const AbsorptionSettings& settings) {
  // A setting of 0 or less switches this filter off, so candles with too little history pass as
  // well.
  if (settings.MinEffortVsAveragePercent <= 0) return true;
  // An average over no candle says nothing (and a negative count would turn the window over).
  if (settings.EffortAverageBars <= 0) return false;
  // The window excludes from itself: index 5 with 5 bars gives 0 and covers candles 1 to 5, while
  // index 4 gives -1 and has too little history.
  const int64_t from = index - settings.EffortAverageBars;
  if (from < 0) return false;
  const double sum = window_sum(from, index);
  if (std::isnan(sum)) return false;
  const double average = sum / settings.EffortAverageBars;
  // An average of zero would let any delta pass the comparison below.
  if (!(average > 0)) return false;
  // With an average of 200 and a setting of 150, the candle needs an absolute delta of at least
  // 300.
  return std::fabs(candle.Delta) >= average * settings.MinEffortVsAveragePercent / 100.0;
}

AbsorptionIndicator::Analysis AbsorptionIndicator::Analyze(std::span<const FootprintCandle> candles,
                                                           const AbsorptionSettings& settings,
                                                           int64_t start, bool live) {
  Analysis analysis;
  const auto count = static_cast<int64_t>(candles.size());
  std::vector<double> prefix;
  WindowSum window;
  // Prefix sums would visit the whole list; adding one window directly costs only
  // EffortAverageBars steps for each candle that gets this far.
  if (live) {
    window = [candles, count](int64_t from, int64_t to) {
      if (from < 0 || to >= count) return std::numeric_limits<double>::quiet_NaN();
      double sum = 0;
      for (int64_t i = from + 1; i <= to; ++i)
        sum += std::fabs(candles[static_cast<size_t>(i)].Delta);
      return sum;
    };
  } else {
    prefix = BuildAbsoluteDeltaPrefix(candles);
  }
  // The deltas of candles before start are still used by the averages, so the full list must be
  // passed even when only its end is evaluated.
  for (int64_t i = std::max<int64_t>(1, start); i < count; ++i) {
    const FootprintCandle& candle = candles[static_cast<size_t>(i)];
    std::optional<WickAbsorption> wick = DetectWickAbsorption(candle, settings);
    int32_t signal = NoEffortSignal;
    if (settings.DetectEffortResult) {
      signal = live ? EvaluateEffortResult(i, candle, window, settings)
                    : EvaluateEffortResult(i, candle, std::span<const double>(prefix), settings);
    }
    if (wick || signal != NoEffortSignal) {
      // Stores the high and low because the markers are placed from them. If two candles share an
      // open time, the later one replaces the earlier.
      analysis.insert_or_assign(candle.OpenTime,
                                CandleAbsorption{wick, signal, candle.High, candle.Low});
    }
  }
  return analysis;
}

OverlayPtr AbsorptionIndicator::BuildOverlay(const Analysis& analysis, double tick_size,
                                             const AbsorptionSettings& settings) {
  OverlayBuilder builder;
  const double k = tick_size;
  // In doubles: an edited file may hold any offset, and the sum must not overflow.
  const double label_gap = static_cast<double>(settings.LabelOffsetPx) + 15;
  const auto offset = static_cast<double>(settings.LabelOffsetPx);
  for (const auto& [time, found] : analysis) {
    if (found.Wick) {
      const bool upper = found.Wick->IsUpperWick;
      // Marks are spaced in ticks outside the candle: wick marks at 2, the effort arrow at 4 and
      // its badge at 6, so they do not share a price. With a 0.25 tick and a high of 5000 the
      // upper ones fall at 5000.50, 5001.00 and 5001.50.
      const double price = upper ? found.High + 2 * k : found.Low - 2 * k;
      const std::string color(DominanceColor(found.Wick->Dominance));
      builder.Add(Marker{.Time = time,
                         .Price = price,
                         .Kind = "arrow",
                         .Color = color,
                         .Direction = upper ? -1 : 1,
                         .Size = WickArrowSize});
      if (settings.ShowWickLabels) {
        builder.Add(Marker{.Time = time,
                           .Price = price,
                           .Kind = "tag",
                           .Color = color,
                           .Text = std::to_string(found.Wick->Percent) + "%",
                           .Direction = 1,
                           .Size = 5,
                           .OffsetY = upper ? label_gap : -label_gap,
                           .MinColumnPitch = MinColumnPitchForLabels});
      }
    }
    // Skips only the effort marks; the wick marks of this candle have already been added.
    if (found.EffortSignal == NoEffortSignal) continue;
    const bool sell_absorbed = found.EffortSignal == SellAbsorbed;
    const std::string color(sell_absorbed ? SellAbsorbedColor : BuyAbsorbedColor);
    // As with the wick arrows, a mark below the candle has direction 1 and one above it has -1.
    builder.Add(Marker{.Time = time,
                       .Price = sell_absorbed ? found.Low - 4 * k : found.High + 4 * k,
                       .Kind = "arrow",
                       .Color = color,
                       .Direction = sell_absorbed ? 1 : -1,
                       .Size = EffortArrowSize});
    if (settings.ShowEffortLabels) {
      builder.Add(Marker{.Time = time,
                         .Price = sell_absorbed ? found.Low - 6 * k : found.High + 6 * k,
                         .Kind = "badge",
                         .Color = color,
                         .Text = std::string(sell_absorbed ? SellAbsorbedLabel : BuyAbsorbedLabel),
                         .Direction = sell_absorbed ? -1 : 1,
                         .Size = 5,
                         .OffsetY = offset,
                         .MinColumnPitch = MinColumnPitchForLabels});
    }
  }
  return builder.Build();
}

OverlayPtr AbsorptionIndicator::ComputeClosed(const IndicatorInput& input,
                                              const AbsorptionSettings& settings) const {
  const auto& closed = input.Closed();
  const std::span<const FootprintCandle> candles(closed.begin(), closed.size());
  // Start 0 is raised to 1 inside Analyze.
  return BuildOverlay(Analyze(candles, settings, 0, false), input.TickSize(), settings);
}

OverlayPtr AbsorptionIndicator::ComputeLive(const IndicatorInput& input,
                                            const AbsorptionSettings& settings) const {
  const std::vector<FootprintCandle>& candles = input.Candles();
  // A single candle would have index 0, which Analyze does not evaluate, so there is nothing to
  // draw.
  if (candles.size() < 2) return Overlay::Empty();
  const auto last = static_cast<int64_t>(candles.size()) - 1;
  // Starting at the last index evaluates that candle alone; those before it serve only its delta
  // average.
  return BuildOverlay(Analyze(candles, settings, last, true), input.TickSize(), settings);
}

}  // namespace vc::core
