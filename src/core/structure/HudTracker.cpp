/*
 * Turns a chart's closed candles into the values its HUD shows. Each candle goes through the
 * chart's ATR and structure engine, the volatility ATR and the rolled-up longer timeframes, and
 * the resulting directions are then published as one shared list. A snapshot only reads that
 * state, so candles fed since the last direction refresh don't show in its trends yet.
 */
#include "core/structure/HudTracker.h"

#include <QTime>

#include "core/util/Rounding.h"

namespace vc::core {

// Keeps a pointer to the timeframe, which must therefore outlive the tracker. Labels are built
// once here because Reset never changes the timeframe.
HudTracker::HudTracker(const vc::core::Timeframe& timeframe, double tick_size, double tick_value)
    : timeframe_(&timeframe), tick_size_(tick_size), tick_value_(tick_value) {
  std::vector<std::string> labels{std::string(timeframe.Code)};
  for (const vc::core::Timeframe* higher : HigherTimeframes(timeframe)) {
    labels.emplace_back(higher->Code);
  }
  labels_ = std::make_shared<const std::vector<std::string>>(std::move(labels));
  Reset();
}

// The cached direction lists and the labels survive, since neither depends on the candles. The
// refresh at the end keeps directions_ non-null, which Snapshot relies on when it dereferences it.
void HudTracker::Reset() {
  chart_engine_.Reset();
  chart_atr_ = WilderAtr(StructureAtrPeriod);
  volatility_atr_ = WilderAtr(VolatilityAtrPeriod);
  volatility_value_ = 0;
  higher_.clear();
  for (const vc::core::Timeframe* higher : HigherTimeframes(*timeframe_)) {
    higher_.emplace_back(*higher, *timeframe_);
  }
  processed_ = 0;
  first_open_time_ = 0;
  last_open_time_ = 0;
  RefreshDirections();
}

void HudTracker::Feed(int32_t index, double open_time, double high, double low, double close) {
  // The ATR takes in this candle first, because the swing step measures its reaction against it.
  const double atr = chart_atr_.Add(high, low, close);
  chart_engine_.ProcessSwings(index, high, low, atr, StructureReactionAtr);
  chart_engine_.EvaluateStructure(index, close);
  volatility_value_ = volatility_atr_.Add(high, low, close);
  for (TimeframeTrend& higher : higher_) higher.Add(open_time, high, low, close);
}

void HudTracker::RefreshDirections() {
  static_assert(HigherTimeframeCount == 2, "one list per combination of three directions");
  size_t key = 0;
  size_t weight = 1;
  const auto add = [&key, &weight](TrendDirection direction) {
    // Directions 1, 2, 0 give 1 + 2*3 + 0*9 = 7; the highest key, 2 + 6 + 18 = 26, is the last
    // slot.
    key += static_cast<size_t>(direction) * weight;
    weight *= 3;
  };
  add(chart_engine_.Direction());
  for (const TimeframeTrend& higher : higher_) add(higher.Engine().Direction());
  std::shared_ptr<const std::vector<TrendDirection>>& list = direction_lists_[key];
  if (!list) {
    std::vector<TrendDirection> directions{chart_engine_.Direction()};
    for (const TimeframeTrend& higher : higher_) directions.push_back(higher.Engine().Direction());
    list = std::make_shared<const std::vector<TrendDirection>>(std::move(directions));
  }
  directions_ = list;
}

HudSnapshot HudTracker::Snapshot(const QDateTime& now,
                                 std::optional<double> closed_pnl_points) const {
  HudSnapshot snapshot;
  snapshot.Labels = labels_;
  snapshot.Directions = directions_;
  snapshot.Confluence =
      MarketStructureEngine::EvaluateConfluence(*directions_, ConfluenceTimeframes);
  snapshot.VolatilityTicks =
      tick_size_ <= 0 ? 0 : SaturatingToInt32(volatility_value_ / tick_size_);
  // Uses the whole tick count, not the raw ATR, so both volatility figures agree.
  snapshot.VolatilityDollars = snapshot.VolatilityTicks * tick_value_;
  snapshot.SessionWarning = SessionOpenApproaching(now);
  snapshot.ClosedPnlDollars = PointsToDollars(closed_pnl_points);
  return snapshot;
}

std::optional<double> HudTracker::PointsToDollars(std::optional<double> points) const {
  if (!points || tick_size_ <= 0) return std::nullopt;
  // With a tick of 0.25 worth 12.5, 2.5 points are 10 ticks, or 125 dollars.
  return *points / tick_size_ * tick_value_;
}

bool HudTracker::SessionOpenApproaching(const QDateTime& now) {
  for (const auto& [hour, minute] : SessionOpens) {
    QDateTime open = now;  // same day and zone
    open.setTime(QTime(hour, minute));
    const qint64 ahead_ms = now.msecsTo(open);
    // At 08:55:00 the 09:00 open is 300000 ms ahead and warns; at 09:00:00 it is 0 ahead and
    // doesn't.
    if (ahead_ms > 0 && ahead_ms <= SessionWarningMinutes * 60 * 1000) return true;
  }
  return false;
}

std::span<const vc::core::Timeframe* const> HudTracker::Ladder() { return Timeframes::Classic(); }

std::vector<const vc::core::Timeframe*> HudTracker::HigherTimeframes(
    const vc::core::Timeframe& chart) {
  std::vector<const vc::core::Timeframe*> higher;
  for (const vc::core::Timeframe* candidate : Ladder()) {
    if (higher.size() == HigherTimeframeCount) break;
    // Taking the first matches works because the ladder ascends: M5 gets M15 and H1, D1 only W1,
    // and W1 none.
    if (candidate->Seconds > chart.Seconds) higher.push_back(candidate);
  }
  return higher;
}

}  // namespace vc::core
