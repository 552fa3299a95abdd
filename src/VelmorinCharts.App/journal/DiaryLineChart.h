#pragma once

#include <QTimeZone>
#include <vector>

#include "VelmorinCharts.App/journal/DiaryChart.h"
#include "core/journal/JournalRecords.h"

namespace vc::app {

// The cumulative money curve of the diary: a line over a filled area down to the zero line,
// green when the curve ends at or above 0 and red below, with the first and last dates under the
// plot (dd/MM in its zone). UI thread only.
class DiaryLineChart : public DiaryChart {
  Q_OBJECT

 public:
  explicit DiaryLineChart(QWidget* parent = nullptr);

  const std::vector<core::JournalEquityPoint>& Points() const { return points_; }
  // Takes the points and redraws.
  void SetPoints(std::vector<core::JournalEquityPoint> points);
  const QTimeZone& TimeZone() const { return zone_; }
  void SetTimeZone(const QTimeZone& zone);

  // The x of point i of n in a chart that wide: a single point sits at the plot's centre.
  static double PointX(size_t index, size_t count, double width);
  // The curve's colour: that of its last amount, a flat zero counting as a gain.
  static QColor ColourOf(const std::vector<core::JournalEquityPoint>& points);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString DateText(double time) const;

  std::vector<core::JournalEquityPoint> points_;
  QTimeZone zone_;
};

}  // namespace vc::app
