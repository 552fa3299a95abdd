/*
 * Gives the diary charts their common scale and drawing steps. A chart passes its values to
 * RangeOf, turns the range into a value-to-pixel function with ValueToY, and hands the same range
 * and function to DrawGrid before drawing its own shapes. The function fixes the plot height at
 * the time it is made, so it has to be made anew for each paint.
 */
#include "VelmorinCharts.App/journal/DiaryChart.h"

#include <QFontMetricsF>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "core/marketdata/Money.h"

namespace vc::app {

DiaryChart::DiaryChart(QWidget* parent) : QWidget(parent) {}

std::pair<double, double> DiaryChart::RangeOf(std::span<const double> values) {
  double min = 0;
  double max = 0;
  if (!values.empty()) {
    const auto [low, high] = std::ranges::minmax(values);
    min = low;
    max = high;
  }
  const double lo = std::min(min, 0.0);
  double hi = std::max(max, 0.0);
  // With nothing but zeros the range would have no height and ValueToY would divide by zero, so it
  // becomes 0 to 1 before padding.
  if (lo == hi) hi = lo + 1;
  const double pad = (hi - lo) * 0.08;
  // Only a side away from 0 is padded. Values 50 and 100 give 0 to 108; -50 and 100 span 150, so
  // the pad is 12 and the range -62 to 112.
  return {lo < 0 ? lo - pad : 0.0, hi > 0 ? hi + pad : 0.0};
}

std::vector<double> DiaryChart::GridValues(double min, double max) {
  std::vector<double> values;
  for (const double value : {min, 0.0, max}) {
    // RangeOf returns 0 as a bound when all values lie on one side, and the zero line would then
    // be drawn twice.
    if (std::ranges::find(values, value) == values.end()) values.push_back(value);
  }
  return values;
}

QString DiaryChart::AxisLabel(double value) {
  // Checked before any formatting, so a hidden amount shows neither its digits nor its sign.
  if (core::Money::Hidden()) return QString::fromUtf8(core::Money::HiddenText);
  const std::string amount =
      core::Money::WithCurrency(std::fabs(value), std::string(core::Money::DollarCode), 0);
  return QString::fromStdString((value < 0 ? "-" : "") + amount);
}

QFont DiaryChart::Label(double size) { return KitFont(size); }

void DiaryChart::DrawText(QPainter& painter, const QString& text, double x, double y, double size,
                          const QColor& colour, bool centred, bool right_aligned) {
  const QFont font = Label(size);
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text);
  double left = x;
  if (centred) {
    left = x - width / 2;
  } else if (right_aligned) {
    left = x - width;
  }
  painter.save();
  painter.setFont(font);
  painter.setPen(colour);
  // drawText takes the baseline, not the centre. With ascent 10, descent 3 and y = 100, the
  // baseline is 103.5 and the text spans 93.5 to 106.5.
  const double baseline = y + (metrics.ascent() - metrics.descent()) / 2;
  painter.drawText(QPointF(left, baseline), text);
  painter.restore();
}

std::function<double(double)> DiaryChart::ValueToY(double min, double max) const {
  const double plot_height = PlotHeight();
  // Needs max above min. In a chart 220 high the plot is 184 high, so over 0 to 108 the value 54
  // lands at 104 and 0 at 196.
  return [=](double value) { return (max - value) / (max - min) * plot_height + PlotTop; };
}

void DiaryChart::DrawEmpty(QPainter& painter) const {
  DrawText(painter, EmptyText, width() / 2.0, height() / 2.0, 13, DiaryPalette::Muted, true, false);
}

void DiaryChart::DrawGrid(QPainter& painter, double min, double max,
                          const std::function<double(double)>& y) const {
  painter.save();
  const double right = width() - PlotRightMargin;
  for (const double value : GridValues(min, max)) {
    const double at = y(value);
    QPen pen(value == 0 ? DiaryPalette::Muted : DiaryPalette::Border, 1);
    // Dashes are measured in pen widths, so at width 1 they are 3 pixels on and 3 off.
    if (value == 0) pen.setDashPattern({3, 3});
    painter.setPen(pen);
    painter.drawLine(QPointF(PlotLeft, at), QPointF(right, at));
    DrawText(painter, AxisLabel(value), ValueLabelRight, at, 11, DiaryPalette::Muted, false, true);
  }
  painter.restore();
}

}  // namespace vc::app
