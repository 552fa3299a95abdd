/*
 * Draws the cumulative amounts as a line with a tinted area down to zero. Setting the points or
 * the zone only stores them and asks for a repaint, and paintEvent derives everything else from
 * them. Points are spaced evenly by position, not by time, so a gap of several days takes no more
 * room than one of a day.
 */
#include "VelmorinCharts.App/journal/DiaryLineChart.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include "VelmorinCharts.App/journal/DiaryPalette.h"

namespace vc::app {

DiaryLineChart::DiaryLineChart(QWidget* parent)
    : DiaryChart(parent), zone_(QTimeZone::systemTimeZone()) {
  setFixedHeight(260);
}

void DiaryLineChart::SetPoints(std::vector<core::JournalEquityPoint> points) {
  points_ = std::move(points);
  update();
}

void DiaryLineChart::SetTimeZone(const QTimeZone& zone) {
  zone_ = zone;
  update();
}

// Needs a count of at least 1. At width 676 four points fall at 64, 264, 464 and 664; a single one
// is handled apart because count - 1 would be a zero divisor.
double DiaryLineChart::PointX(size_t index, size_t count, double width) {
  const double plot_width = width - PlotLeft - PlotRightMargin;
  if (count == 1) return PlotLeft + plot_width / 2;
  return PlotLeft + static_cast<double>(index) * plot_width / static_cast<double>(count - 1);
}

QColor DiaryLineChart::ColourOf(const std::vector<core::JournalEquityPoint>& points) {
  const double last = points.empty() ? 0.0 : points.back().Amount;
  return DiaryPalette::For(last != 0 ? last : 1.0);
}

void DiaryLineChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  if (points_.empty()) {
    DrawEmpty(painter);
    return;
  }
  std::vector<double> amounts = {0.0};
  for (const core::JournalEquityPoint& point : points_) amounts.push_back(point.Amount);
  const auto [min, max] = RangeOf(amounts);
  const auto y = ValueToY(min, max);
  DrawGrid(painter, min, max, y);

  const size_t n = points_.size();
  const double w = width();
  QPainterPath line;
  QPainterPath area;
  // The area starts on the zero line under the first point, follows the curve, and drops back to
  // zero under the last one. Amounts below 0 are therefore filled upwards to the line.
  area.moveTo(PointX(0, n, w), y(0));
  for (size_t i = 0; i < n; ++i) {
    const QPointF at(PointX(i, n, w), y(points_[i].Amount));
    if (i == 0) {
      line.moveTo(at);
    } else {
      line.lineTo(at);
    }
    area.lineTo(at);
  }
  area.lineTo(PointX(n - 1, n, w), y(0));
  area.closeSubpath();

  const QColor colour = ColourOf(points_);
  QColor fill = colour;
  fill.setAlphaF(0.14f);
  // Filled before the line is stroked, so the tint does not cover it.
  painter.fillPath(area, fill);
  painter.strokePath(line, QPen(colour, 2));

  const double label_y = height() - 12.0;
  // The first date starts at the plot's left edge and the last ends at its right edge, so neither
  // runs past the plot's outer side. With one point both show the same date.
  DrawText(painter, DateText(points_.front().Time), PlotLeft, label_y, 11, DiaryPalette::Muted,
           false, false);
  DrawText(painter, DateText(points_.back().Time), w - PlotRightMargin, label_y, 11,
           DiaryPalette::Muted, false, true);
}

QString DiaryLineChart::DateText(double time) const {
  // Times are in seconds, with fractions kept to the millisecond: 90.5 becomes 90500.
  const auto millis = static_cast<qint64>(time * 1000);
  return QDateTime::fromMSecsSinceEpoch(millis, zone_).toString(QStringLiteral("dd/MM"));
}

}  // namespace vc::app
