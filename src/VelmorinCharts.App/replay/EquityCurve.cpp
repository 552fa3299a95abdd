/*
 * Draws a back-test's running net result as a line whose colour tells whether it ended in profit.
 * A repaint passes the stored points to the static Render, which takes the vertical scale from
 * ScaleOf and the two edge labels from LabelText. Render depends on its arguments alone, so it can
 * draw at any size without a widget.
 */
#include "VelmorinCharts.App/replay/EquityCurve.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/util/NumberFormat.h"

namespace vc::app {

namespace {

constexpr double kLabelPixelSize = 10;
constexpr double kTopLabelY = 2;
constexpr double kBottomLabelOffset = 14;
constexpr double kLabelX = 12;

// drawText places text by its baseline, so the font's ascent is added to turn a top edge into a
// baseline.
void DrawLabel(QPainter& painter, double x, double top, const QString& text) {
  const QFontMetricsF metrics(painter.font());
  painter.drawText(QPointF(x, top + metrics.ascent()), text);
}

}  // namespace

EquityCurve::EquityCurve(QWidget* parent) : QWidget(parent) {}

EquityCurve::Scale EquityCurve::ScaleOf(const std::vector<core::EquityPoint>& points) {
  // Starting both ends at 0 keeps the zero line on the plot: results from 40 to 90 give a scale of
  // 0 to 90.
  Scale scale{.Low = 0, .High = 0};
  for (const core::EquityPoint& point : points) {
    scale.Low = std::min(scale.Low, point.NetDollars);
    scale.High = std::max(scale.High, point.NetDollars);
  }
  // Keeps the divisor in Render away from zero. Results that are all 0, or no points, give 0 to 1.
  if (scale.High - scale.Low < 1) scale.High = scale.Low + 1;
  return scale;
}

QString EquityCurve::LabelText(double value) {
  return QString::fromStdString(core::NumberFormat::Number(value, 0)) + QStringLiteral(" $");
}

void EquityCurve::Render(QPainter& painter, QSizeF size,
                         const std::vector<core::EquityPoint>& points) {
  const double w = size.width();
  const double h = size.height();
  // Hints, pen, brush and font are changed below, so every way out has to restore the caller's
  // painter.
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  QPainterPath panel;
  panel.addRoundedRect(QRectF(0, 0, w, h), CornerRadius, CornerRadius);
  painter.fillPath(panel, PanelFill);
  const size_t n = points.size();
  // One point would make n - 1 zero in the x mapping; the empty panel stays as the whole drawing.
  if (n < 2) {
    painter.restore();
    return;
  }
  const Scale scale = ScaleOf(points);
  // Larger values lie higher. With h = 120 and a scale of -50 to 150, value 0 falls at 10 + 100 *
  // 150 / 200 = 85.
  auto y = [&](double value) {
    return Margin + (h - 2 * Margin) * (scale.High - value) / (scale.High - scale.Low);
  };
  auto x = [&](size_t i) {
    return Margin + (w - 2 * Margin) * static_cast<double>(i) / static_cast<double>(n - 1);
  };

  QPen zero_pen(ZeroLine, 1, Qt::DashLine);
  painter.setPen(zero_pen);
  painter.drawLine(QPointF(Margin, y(0)), QPointF(w - Margin, y(0)));

  QPainterPath curve(QPointF(x(0), y(points.front().NetDollars)));
  for (size_t i = 1; i < n; ++i) curve.lineTo(x(i), y(points[i].NetDollars));
  // The last point alone decides the colour of the whole curve, and a result of exactly 0 counts
  // as a gain.
  const QColor colour = points.back().NetDollars >= 0 ? Gain : Loss;
  painter.setPen(QPen(colour, CurveThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(curve);

  QFont font = painter.font();
  font.setPixelSize(static_cast<int>(kLabelPixelSize));
  painter.setFont(font);
  painter.setPen(LabelColour);
  DrawLabel(painter, kLabelX, kTopLabelY, LabelText(scale.High));
  DrawLabel(painter, kLabelX, h - kBottomLabelOffset, LabelText(scale.Low));
  painter.restore();
}

void EquityCurve::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, size(), points_);
}

}  // namespace vc::app
