/*
 * Fits a series of prices into a 72 x 22 box and strokes it as one line, over a dashed line at the
 * previous close. The widget stores its inputs and hands them to the static Paint on each repaint.
 * Paint keeps no state, so it can also draw straight into another painter.
 */
#include "VelmorinCharts.App/quotes/Sparkline.h"

#include <QPen>
#include <QPolygonF>
#include <algorithm>

namespace vc::app {

Sparkline::Sparkline(std::vector<double> prices, const QColor& line,
                     std::optional<double> previous_close, QWidget* parent)
    : QWidget(parent), prices_(std::move(prices)), line_(line) {
  if (previous_close && *previous_close > 0) previous_close_ = previous_close;
  setFixedSize(Width, Height);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  Paint(painter, prices_, line_, previous_close_);
}

void Sparkline::Paint(QPainter& painter, const std::vector<double>& prices, const QColor& line,
                      const std::optional<double>& previous_close) {
  if (prices.size() < 2) return;
  // Repeats the constructor's test because Paint can be called without a widget.
  const std::optional<double> close =
      previous_close && *previous_close > 0 ? previous_close : std::nullopt;
  const auto [low_it, high_it] = std::minmax_element(prices.begin(), prices.end());
  double low = *low_it;
  double high = *high_it;
  // Widening the scale keeps the dashed line inside the box when the close lies beyond the day's
  // prices.
  if (close) {
    low = std::min(low, *close);
    high = std::max(high, *close);
  }
  const double range = high - low;
  // Leaves 2 px free on each side: five prices give a step of 68 / 4 = 17 and x = 2, 19, 36, 53,
  // 70.
  const double step = (Width - 4.0) / static_cast<double>(prices.size() - 1);
  const double usable = Height - 4.0;

  if (close && range > 0) {
    const double y = (high - *close) / range * usable + 2;
    QColor colour = ReferenceColour;
    colour.setAlphaF(0.55f);
    QPen reference(colour, 1, Qt::DashLine);
    painter.setPen(reference);
    painter.drawLine(QPointF(2, y), QPointF(Width - 2, y));
  }
  QPolygonF points;
  points.reserve(static_cast<qsizetype>(prices.size()));
  for (size_t k = 0; k < prices.size(); ++k) {
    // With high 110 and low 100, a price of 105 lands at 0.5 * 18 + 2 = 11. A flat series has
    // range 0 and is drawn at mid-height instead of dividing by zero.
    const double y = range > 0 ? (high - prices[k]) / range * usable + 2 : Height / 2.0;
    points.append(QPointF(static_cast<double>(k) * step + 2, y));
  }
  QPen pen(line, 1.4);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(points);
}

}  // namespace vc::app
