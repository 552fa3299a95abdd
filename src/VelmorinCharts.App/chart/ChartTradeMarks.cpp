/*
 * Lays the trades out over the candles for each frame and hands back a shared overlay, replaced
 * just when its content differs.
 */
#include "VelmorinCharts.App/chart/ChartTradeMarks.h"

#include "core/chart/OverlayProjection.h"
#include "core/journal/TradeMarks.h"

namespace vc::app {

std::shared_ptr<const core::TradesOverlay> ChartTradeMarks::Overlay(
    const core::FootprintLayout& layout, const core::ChartSnapshot& snapshot) {
  if (!settings_ || trades_.empty() || snapshot.Candles.Count() == 0) return nullptr;
  const double bar_seconds = snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0;
  const core::OverlayProjection projection(snapshot.Candles, layout, bar_seconds);
  core::TradesOverlay overlay{
      core::TradeMarks::Layout(trades_, *settings_, projection, layout.AxisLeft), *settings_};
  if (overlay.Marks.empty()) return nullptr;
  // The early returns above leave the kept overlay in place, so marks that vanish and come back
  // equal still yield the same object.
  if (!last_ || !(*last_ == overlay)) {
    last_ = std::make_shared<const core::TradesOverlay>(std::move(overlay));
  }
  return last_;
}

}  // namespace vc::app
