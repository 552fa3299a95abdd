/*
 * Tests candles for a wick that is long and heavy enough and was traded mainly in the candle's own
 * direction, then marks each hit with an arrow and an optional percentage tag. Closed candles go
 * through Analyze as a batch and the last candle through Detect alone; both end in BuildOverlay,
 * so they are drawn alike.
 */
#include "core/indicators/TrappedTradersIndicator.h"

#include <string>

#include "core/indicators/AbsorptionIndicator.h"

namespace vc::core {
namespace {

constexpr double kMinColumnPitchForLabels = 12;

}  // namespace

std::optional<TrappedCandle> TrappedTradersIndicator::Detect(
    const FootprintCandle& candle, const TrappedTradersSettings& settings) {
  // With close equal to open the candle has no direction, so neither side can be called trapped.
  if (candle.Close == candle.Open) return std::nullopt;
  if (AbsorptionIndicator::WickSizePercent(candle) < settings.MinWickSizePercent) {
    return std::nullopt;
  }
  const WickVolume wick = AbsorptionIndicator::MeasureWick(candle);
  // The negated test also turns away NaN and keeps a zero total out of the percentage below. The
  // volume share is cross-multiplied to avoid a division: at 10 percent a candle of 500 gives
  // 5000, so a wick of 50 just passes.
  if (!(wick.Total > 0) || wick.Levels < settings.MinWickLevels ||
      settings.MinWickVolumePercent * candle.TotalVolume > wick.Total * 100) {
    return std::nullopt;
  }
  const bool longs = candle.Close > candle.Open;
  const int32_t percent =
      AbsorptionIndicator::WholePercent(longs ? wick.Buy : wick.Sell, wick.Total);
  // The share is already rounded, so 79.6 percent counts as 80 and meets a limit of 80.
  if (percent < settings.WickDeltaPercent) return std::nullopt;
  return TrappedCandle{longs, percent, candle.High, candle.Low};
}

TrappedTradersIndicator::Findings TrappedTradersIndicator::Analyze(
    std::span<const FootprintCandle> candles, const TrappedTradersSettings& settings) {
  Findings found;
  for (const FootprintCandle& candle : candles) {
    if (std::optional<TrappedCandle> trapped = Detect(candle, settings)) {
      // A later trapped candle with the same open time replaces the earlier one.
      found.insert_or_assign(candle.OpenTime, *trapped);
    }
  }
  return found;
}

OverlayPtr TrappedTradersIndicator::BuildOverlay(const Findings& found, double tick_size,
                                                 const TrappedTradersSettings& settings) {
  OverlayBuilder builder;
  const std::string color = settings.ArrowColor.value_or("");
  const auto arrow_size = static_cast<double>(settings.ArrowSize);
  // In doubles: an edited file may hold any offset or size, and the sum must not overflow.
  const double gap = static_cast<double>(settings.LabelOffsetPx) + 2 * arrow_size + 7;
  for (const auto& [time, trapped] : found) {
    // The anchor lies two ticks outside the wick: a high of 100 with a tick of 0.25 gives 100.5.
    const double price = trapped.Longs ? trapped.High + 2 * tick_size : trapped.Low - 2 * tick_size;
    builder.Add(Marker{.Time = time,
                       .Price = price,
                       .Kind = "arrow",
                       .Color = color,
                       .Direction = trapped.Longs ? -1 : 1,
                       .Size = arrow_size});
    // The tag shares the arrow's price and is set apart in pixels only; the default settings give
    // a gap of 0 + 2 * 5 + 7 = 17.
    if (settings.ShowLabels) {
      builder.Add(Marker{
          .Time = time,
          .Price = price,
          .Kind = "tag",
          .Color = color,
          .Text = std::string(trapped.Longs ? "L " : "C ") + std::to_string(trapped.Percent) + "%",
          .Direction = 1,
          .Size = 5,
          .OffsetY = trapped.Longs ? gap : -gap,
          .MinColumnPitch = kMinColumnPitchForLabels});
    }
  }
  return builder.Build();
}

OverlayPtr TrappedTradersIndicator::ComputeClosed(const IndicatorInput& input,
                                                  const TrappedTradersSettings& settings) const {
  const auto& closed = input.Closed();
  const std::span<const FootprintCandle> candles(closed.begin(), closed.size());
  return BuildOverlay(Analyze(candles, settings), input.TickSize(), settings);
}

OverlayPtr TrappedTradersIndicator::ComputeLive(const IndicatorInput& input,
                                                const TrappedTradersSettings& settings) const {
  if (input.Candles().empty()) return Overlay::Empty();
  // The closed-candle rules apply unchanged, so the mark can appear and vanish as this candle's
  // wick and close move.
  const FootprintCandle& forming = input.Candles().back();
  const std::optional<TrappedCandle> trapped = Detect(forming, settings);
  if (!trapped) return Overlay::Empty();
  return BuildOverlay(Findings{{forming.OpenTime, *trapped}}, input.TickSize(), settings);
}

}  // namespace vc::core
