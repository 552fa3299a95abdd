#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/chart/FootprintLayout.h"
#include "core/chart/TradesOverlay.h"
#include "core/journal/ClosedTrade.h"
#include "core/journal/TradesOnChartSettings.h"
#include "core/marketdata/ChartSnapshot.h"

namespace vc::app {

// The journal's trades a chart marks and the settings of its "trades_on_chart" instance, and
// the overlay they give each frame. Frames compare the overlay by identity, so an overlay equal
// to the last one is handed out as that very object. UI thread.
class ChartTradeMarks {
 public:
  const std::vector<core::ClosedTrade>& Trades() const { return trades_; }
  void SetTrades(std::vector<core::ClosedTrade> trades) { trades_ = std::move(trades); }
  const std::optional<core::TradesOnChartSettings>& Settings() const { return settings_; }
  void SetSettings(std::optional<core::TradesOnChartSettings> settings) {
    settings_ = std::move(settings);
  }

  // None without settings, trades or candles, or when no mark falls in the frame; else the
  // marks laid out over the candles in the price area left of the axis.
  std::shared_ptr<const core::TradesOverlay> Overlay(const core::FootprintLayout& layout,
                                                     const core::ChartSnapshot& snapshot);

 private:
  std::vector<core::ClosedTrade> trades_;
  std::optional<core::TradesOnChartSettings> settings_;
  std::shared_ptr<const core::TradesOverlay> last_;
};

}  // namespace vc::app
