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
  const double pad = std::max((high - low) * 0.06, std::abs(high) * 0.0005);
  return DayChartScale(plot, low - pad, high + pad, points.front().Time, points.back().Time);
}

double DayChartScale::NiceStep(double x) {
  if (!(x > 0) || !std::isfinite(x)) return 1;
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
    if (hours * 3600.0 / span * plot_width >= 80) return hours;
  }
  return 24;
}

double DayChartScale::X(double epoch_seconds) const {
  if (first_ == last_) return plot_.left() + plot_.width() / 2;
  return plot_.left() + plot_.width() * ((epoch_seconds - static_cast<double>(first_)) /
                                         static_cast<double>(last_ - first_));
}

double DayChartScale::Y(double price) const {
  return plot_.top() + (high_ - price) / (high_ - low_) * plot_.height();
}

std::vector<double> DayChartScale::GridPrices() const {
  const double step = NiceStep((high_ - low_) / std::max(2.0, plot_.height() / 60));
  std::vector<double> prices;
  for (double p = std::ceil(low_ / step) * step; p <= high_; p += step) prices.push_back(p);
  return prices;
}

std::vector<int64_t> DayChartScale::TimeMarks(const QTimeZone& zone) const {
  const int64_t span = std::max<int64_t>(1, last_ - first_);
  const int64_t step =
      static_cast<int64_t>(HourStep(static_cast<double>(span), plot_.width())) * 3600;
  const QDateTime first_local = QDateTime::fromSecsSinceEpoch(first_, zone);
  const QTime clock = first_local.time();
  const int64_t whole_hour = first_ - clock.minute() * 60 - clock.second();
  std::vector<int64_t> marks;
  for (int64_t t = whole_hour + 3600; t < last_; t += step) marks.push_back(t);
  return marks;
}

size_t DayChartScale::NearestPoint(const std::vector<core::DayPoint>& points, double x) const {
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
