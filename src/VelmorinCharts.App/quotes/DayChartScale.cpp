/*
 * Turns a day's prices and times into pixel positions and picks round places for grid lines and
 * time labels. For measures the plot with PlotOf, turns down too little data or space, and fixes
 * the padded price range and the first and last time; the position, grid and label methods then
 * work from those stored values alone. Points must come in time order, because the front and back
 * elements set the time range. NearestPoint is handed the points again, since the scale keeps none
 * of them.
 */
#include "VelmorinCharts.App/quotes/DayChartScale.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace vc::app {

QRectF DayChartScale::PlotOf(double width, double height) {
  return {0, PlotTop, std::max(0.0, width - RightBand),
          std::max(0.0, height - BottomBand - PlotTop)};
}

std::optional<DayChartScale> DayChartScale::For(double width, double height,
                                                const std::vector<core::DayPoint>& points,
                                                std::optional<double> previous_close) {
  const QRectF plot = PlotOf(width, height);
  if (points.size() < 2 || plot.width() < MinimumPlot || plot.height() < MinimumPlot) {
    return std::nullopt;
  }
  const auto [low_it, high_it] = std::minmax_element(
      points.begin(), points.end(),
      [](const core::DayPoint& a, const core::DayPoint& b) { return a.Price < b.Price; });
  double low = low_it->Price;
  double high = high_it->Price;
  if (previous_close && *previous_close > 0) {
    low = std::min(low, *previous_close);
    high = std::max(high, *previous_close);
  }
  // Prices from 100 to 110 get max(0.6, 0.055) = 0.6 on each side, so the range is 99.4 to 110.6.
  // The second term matters on a flat day: at a constant 100 it still adds 0.05 each way, which
  // keeps Y from dividing by zero.
  const double pad = std::max((high - low) * 0.06, std::abs(high) * 0.0005);
  low -= pad;
  high += pad;
  // Prices near the largest double leave no range to place anything on.
  if (!std::isfinite(high - low)) return std::nullopt;
  return DayChartScale(plot, low, high, points.front().Time, points.back().Time);
}

double DayChartScale::NiceStep(double x) {
  if (!(x > 0) || !std::isfinite(x)) return 1;
  // For 37, m is 10 and f is 3.7, so the result is 50.
  const double m = std::pow(10.0, std::floor(std::log10(x)));
  const double f = x / m;
  if (f <= 1) return m;
  if (f <= 2) return m * 2;
  if (f <= 2.5) return m * 2.5;
  if (f <= 5) return m * 5;
  return m * 10;
}

int DayChartScale::HourStep(double span_seconds, double plot_width) {
  const double span = std::max(1.0, span_seconds);
  for (const int hours : {1, 2, 3, 4, 6, 12}) {
    // Over 8 hours on 600 px, one hour takes 75 px, which is too tight, and two take 150 px, so
    // the step is 2.
    if (hours * 3600.0 / span * plot_width >= 80) return hours;
  }
  return 24;
}

double DayChartScale::X(double epoch_seconds) const {
  // When the first and last time are equal there is no span to divide by, so the middle of the
  // plot stands for it.
  if (first_ == last_) return plot_.left() + plot_.width() / 2;
  return plot_.left() + plot_.width() * ((epoch_seconds - static_cast<double>(first_)) /
                                         static_cast<double>(last_ - first_));
}

double DayChartScale::Y(double price) const {
  // Pixels grow downwards, so the highest price lands on the top edge.
  return plot_.top() + (high_ - price) / (high_ - low_) * plot_.height();
}

std::vector<double> DayChartScale::GridPrices() const {
  std::vector<double> prices;
  const double span = high_ - low_;
  if (!std::isfinite(span) || !(span > 0)) return prices;
  // A span of 10 on a 300 px plot aims at 5 intervals, which gives a step of 2. Plots lower than
  // 120 px still aim at two.
  double step = NiceStep(span / std::max(2.0, plot_.height() / 60));
  const auto lines = [this](double s) { return std::floor(high_ / s) - std::ceil(low_ / s) + 1; };
  // Each round step is at least 1.25 times the one below it, so a hair above gives the next.
  while (lines(step) > static_cast<double>(MaxGridLines)) step = NiceStep(step * 1.01);
  // The index of the lowest multiple of the step inside the range: with a low of 99.4 and a step
  // of 2 it is 50, so the first line is at 100.
  const double first = std::ceil(low_ / step);
  // Counted rather than accumulated: a step lost against huge prices cannot stall the loop.
  for (size_t i = 0; i < MaxGridLines; ++i) {
    const double price = (first + static_cast<double>(i)) * step;
    if (!(price <= high_)) break;
    prices.push_back(price);
  }
  return prices;
}

std::vector<int64_t> DayChartScale::TimeMarks(const QTimeZone& zone) const {
  const int64_t span = std::max<int64_t>(1, last_ - first_);
  int64_t step = static_cast<int64_t>(HourStep(static_cast<double>(span), plot_.width())) * 3600;
  const QDateTime first_local = QDateTime::fromSecsSinceEpoch(first_, zone);
  const QTime clock = first_local.time();
  // Drops the minutes and seconds of the local clock and adds an hour: 15:30:20 gives 16:00:00,
  // and exactly 15:00:00 also gives 16:00:00.
  const int64_t first_mark = first_ - clock.minute() * 60 - clock.second() + 3600;
  std::vector<int64_t> marks;
  if (first_mark >= last_) return marks;
  // A last point far in the future would otherwise ask for one mark per day up to it.
  const auto max_marks = static_cast<int64_t>(MaxTimeMarks);
  while ((last_ - 1 - first_mark) / step >= max_marks) step *= 2;
  // The -1 leaves out a mark that would fall on the last point itself. With the last point 7200 s
  // after the first mark and a step of 3600 there are two marks, at 0 and 3600 s.
  const int64_t count = (last_ - 1 - first_mark) / step + 1;
  for (int64_t i = 0; i < count; ++i) marks.push_back(first_mark + i * step);
  return marks;
}

size_t DayChartScale::NearestPoint(const std::vector<core::DayPoint>& points, double x) const {
  // An empty list also gives 0, so a caller that indexes with the result must hold at least one
  // point.
  size_t nearest = 0;
  double best = INFINITY;
  for (size_t i = 0; i < points.size(); ++i) {
    const double distance = std::abs(X(static_cast<double>(points[i].Time)) - x);
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

}  // namespace vc::app
