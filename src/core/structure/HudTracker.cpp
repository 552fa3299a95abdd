#include "core/structure/HudTracker.h"

#include <QTime>

namespace vc::core {

HudTracker::HudTracker(const Timeframe& timeframe, double tick_size, double tick_value)
    : timeframe_(&timeframe), tick_size_(tick_size), tick_value_(tick_value) {
  std::vector<std::string> labels{std::string(timeframe.Code)};
  for (const Timeframe* higher : HigherTimeframes(timeframe)) {
    labels.emplace_back(higher->Code);
  }
  directions_ =
      std::make_shared<const std::vector<TrendDirection>>(labels.size(), TrendDirection::None);
  labels_ = std::make_shared<const std::vector<std::string>>(std::move(labels));
}

void HudTracker::Update(std::span<const FootprintCandle>) {}

HudSnapshot HudTracker::Snapshot(const QDateTime& now,
                                 std::optional<double> closed_pnl_points) const {
  HudSnapshot snapshot;
  snapshot.Labels = labels_;
  snapshot.Directions = directions_;
  snapshot.SessionWarning = SessionOpenApproaching(now);
  snapshot.ClosedPnlDollars = PointsToDollars(closed_pnl_points);
  return snapshot;
}

std::optional<double> HudTracker::PointsToDollars(std::optional<double> points) const {
  if (!points || tick_size_ <= 0) return std::nullopt;
  return *points / tick_size_ * tick_value_;
}

bool HudTracker::SessionOpenApproaching(const QDateTime& now) {
  static const QTime kOpens[] = {QTime(9, 0), QTime(15, 30)};
  for (const QTime& open : kOpens) {
    QDateTime at = now;  // same day and zone
    at.setTime(open);
    const qint64 ahead_ms = now.msecsTo(at);
    if (ahead_ms > 0 && ahead_ms <= SessionWarningMinutes * 60 * 1000) return true;
  }
  return false;
}

std::vector<const Timeframe*> HudTracker::HigherTimeframes(const Timeframe& chart) {
  static const Timeframe* const kLadder[] = {&Timeframes::M1, &Timeframes::M5, &Timeframes::M15,
                                             &Timeframes::H1, &Timeframes::H4, &Timeframes::D1,
                                             &Timeframes::W1};
  std::vector<const Timeframe*> higher;
  for (const Timeframe* candidate : kLadder) {
    if (candidate->Seconds > chart.Seconds) higher.push_back(candidate);
    if (higher.size() == HigherTimeframeCount) break;
  }
  return higher;
}

}  // namespace vc::core
