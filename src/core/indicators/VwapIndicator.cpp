/*
 * Draws the VWAP line in two parts that share the functions of VwapCalculation. ComputeClosed
 * builds the whole line over the closed candles, while ComputeLive builds just the segment that
 * ends at the newest candle.
 */
#include "core/indicators/VwapIndicator.h"

#include "core/indicators/VwapCalculation.h"

namespace vc::core {

// Gives an empty text when the settings are of another type; a weekly anchor gives "(semanal)".
std::string VwapIndicator::Describe(const IndicatorSettings& settings) const {
  const VwapSettings* typed = settings.As<VwapSettings>();
  if (!typed) return {};
  return "(" + std::string(AnchorName(typed->Anchor.value_or(""))) + ")";
}

// Matches the anchor exactly as the period keys do, so the name shown agrees with where the line
// restarts.
std::string_view VwapIndicator::AnchorName(std::string_view anchor) {
  if (anchor == "week") return "semanal";
  if (anchor == "month") return "mensual";
  return "diario";
}

OverlayPtr VwapIndicator::ComputeClosed(const IndicatorInput& input,
                                        const VwapSettings& settings) const {
  const auto& closed = input.Closed();
  const Averages::Candles candles(closed.begin(), closed.size());
  const int64_t n = static_cast<int64_t>(candles.size());
  if (n < 2) return Overlay::Empty();
  const std::string anchor = settings.Anchor.value_or("");
  const auto series = VwapCalculation::Series(candles, 0, n - 1, anchor);
  OverlayBuilder builder;
  for (Segment& segment : VwapCalculation::Line(candles, 0, series, 1, n - 1, settings)) {
    builder.Add(std::move(segment));
  }
  return builder.Build();
}

OverlayPtr VwapIndicator::ComputeLive(const IndicatorInput& input,
                                      const VwapSettings& settings) const {
  const Averages::Candles candles(input.Candles());
  const int64_t n = static_cast<int64_t>(candles.size());
  if (n < 2) return Overlay::Empty();
  const std::string anchor = settings.Anchor.value_or("");
  const int64_t last = n - 1;
  // Sums restart at each period, so starting at the period's first candle gives the same average
  // as starting at candle 0. If the newest candle opens a period, start equals last and no segment
  // results.
  const int64_t start = VwapCalculation::SessionStart(candles, last, anchor);
  const auto series = VwapCalculation::Series(candles, start, last, anchor);
  OverlayBuilder builder;
  for (Segment& segment : VwapCalculation::Line(candles, start, series, last, last, settings)) {
    builder.Add(std::move(segment));
  }
  return builder.Build();
}

}  // namespace vc::core
