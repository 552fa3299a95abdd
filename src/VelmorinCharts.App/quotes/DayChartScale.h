#pragma once

#include <QRectF>
#include <QTimeZone>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/market/DaySeries.h"

namespace vc::app {

// Where the day chart puts prices and times: the plot leaves 78 px on the right for price labels
// and tags and 26 px below for the time axis; prices span the points (and the previous close)
// with a margin above and below.
class DayChartScale {
 public:
  static constexpr double PlotTop = 10;
  static constexpr double RightBand = 78;
  static constexpr double BottomBand = 26;
  static constexpr double MinimumPlot = 20;
  // Absurd broker data must not make the chart draw endlessly: the grid and the time axis widen
  // their steps until this many lines fit.
  static constexpr size_t MaxGridLines = 200;
  static constexpr size_t MaxTimeMarks = 200;

  // The plot of a chart of the given size.
  static QRectF PlotOf(double width, double height);
  // None with fewer than two points, a plot narrower or lower than 20, or prices whose padded
  // range overflows: the chart then says it has no data.
  static std::optional<DayChartScale> For(double width, double height,
                                          const std::vector<core::DayPoint>& points,
                                          std::optional<double> previous_close);

  // 1, 2, 2.5, 5 or 10 times a power of ten, the smallest at or above x; 1 for x <= 0 or NaN.
  static double NiceStep(double x);
  // The fewest hours of 1, 2, 3, 4, 6 and 12 between time labels that leave 80 px between them;
  // 24 when none does.
  static int HourStep(double span_seconds, double plot_width);

  const QRectF& Plot() const { return plot_; }
  double Low() const { return low_; }
  double High() const { return high_; }
  double X(double epoch_seconds) const;
  double Y(double price) const;

  // The prices of the grid lines, bottom to top, about one every 60 px and at most MaxGridLines;
  // none for a price range that is not finite and positive.
  std::vector<double> GridPrices() const;
  // The times of the axis labels: the whole hour after the first point on the zone's clock, then
  // every HourStep hours before the last point, the step doubled until at most MaxTimeMarks fit.
  std::vector<int64_t> TimeMarks(const QTimeZone& zone) const;
  // The index of the point drawn nearest to x; the earlier one on a tie.
  size_t NearestPoint(const std::vector<core::DayPoint>& points, double x) const;

 private:
  DayChartScale(QRectF plot, double low, double high, int64_t first, int64_t last)
      : plot_(plot), low_(low), high_(high), first_(first), last_(last) {}

  QRectF plot_;
  double low_;
  double high_;
  int64_t first_;
  int64_t last_;
};

}  // namespace vc::app
