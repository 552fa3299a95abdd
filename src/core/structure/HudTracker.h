#pragma once

#include <QDateTime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/marketdata/FootprintCandle.h"
#include "core/marketdata/Timeframe.h"
#include "core/structure/HudSnapshot.h"

namespace vc::core {

// The trend, confluence and volatility tracker behind one chart's HUD.
//
// For now it follows no market structure: every timeframe shows no trend, confluence stays
// inactive and volatility 0; the timeframe labels, the session warning and the closed profit are
// real. The structure engines fill in Update without changing this interface.
class HudTracker {
 public:
  static constexpr int HigherTimeframeCount = 2;
  static constexpr int SessionWarningMinutes = 5;

  HudTracker(const Timeframe& timeframe, double tick_size, double tick_value);

  // Feeds the closed candles (all but the last) not fed yet.
  void Update(std::span<const FootprintCandle> candles);
  // The HUD at that local time, with a closed profit in price points when given.
  HudSnapshot Snapshot(const QDateTime& now, std::optional<double> closed_pnl_points) const;

  std::optional<double> PointsToDollars(std::optional<double> points) const;
  // A session opens (09:00 or 15:30 local) more than 0 and at most 5 minutes after now.
  static bool SessionOpenApproaching(const QDateTime& now);
  // The first two of M1, M5, M15, H1, H4, D1, W1 longer than the chart's timeframe.
  static std::vector<const Timeframe*> HigherTimeframes(const Timeframe& chart);

 private:
  const Timeframe* timeframe_;
  double tick_size_;
  double tick_value_;
  std::shared_ptr<const std::vector<std::string>> labels_;
  std::shared_ptr<const std::vector<TrendDirection>> directions_;
};

}  // namespace vc::core
