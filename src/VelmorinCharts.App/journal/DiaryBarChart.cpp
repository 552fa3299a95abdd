/*
 * Paints a row of money bars and shows the tip of the bar under the pointer. SetBars replaces the
 * data and asks for a repaint; paintEvent then scales the values with the base class's range and
 * grid helpers. Painting and pointer lookup both divide the plot into equal slots, one per bar,
 * and the two divisions must stay the same or tips would belong to the wrong bars.
 */
#include "VelmorinCharts.App/journal/DiaryBarChart.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::app {

bool ChartBar::operator==(const ChartBar& other) const {
  return Label == other.Label && core::SameDouble(Value, other.Value) && Tip == other.Tip;
}

std::string ToString(const ChartBar& bar) {
  return core::RecordText("ChartBar")
      .Field("Label", bar.Label)
      .Field("Value", bar.Value)
      .Field("Tip", bar.Tip)
      .Str();
}

DiaryBarChart::DiaryBarChart(QWidget* parent) : DiaryChart(parent) {
  setFixedHeight(220);
  // Without tracking, Qt sends move events only while a button is held, and the tips would not
  // follow the pointer.
  setMouseTracking(true);
}

void DiaryBarChart::SetBars(std::vector<ChartBar> bars) {
  bars_ = std::move(bars);
  // The old tip belongs to the old bars; the next pointer move sets a new one.
  setToolTip({});
  update();
}

bool DiaryBarChart::ShowsEmptyState() const {
  // all_of is true for an empty list, so paintEvent returns before it divides the plot by zero
  // bars.
  return std::ranges::all_of(bars_,
                             [](const ChartBar& bar) { return bar.Value == 0 && bar.Tip.empty(); });
}

void DiaryBarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (ShowsEmptyState()) {
    DrawEmpty(painter);
    return;
  }
  std::vector<double> values;
  values.reserve(bars_.size());
  for (const ChartBar& bar : bars_) values.push_back(bar.Value);
  const auto [min, max] = RangeOf(values);
  const auto y = ValueToY(min, max);
  DrawGrid(painter, min, max, y);

  const double n = static_cast<double>(bars_.size());
  const double slot = PlotWidth() / n;
  const double bar_width = std::max(2.0, slot * 0.7);
  // Labels need about 42 pixels each. With a width of 676 and 20 bars, 612 / 42 leaves room for
  // 14.6 labels, 20 / 14.6 rounds up to 2, and every second bar is labelled.
  const int label_step =
      std::max(1, static_cast<int>(std::ceil(n / std::max(1.0, (width() - PlotLeft) / 42.0))));
  const double zero = y(0);
  for (size_t i = 0; i < bars_.size(); ++i) {
    const ChartBar& bar = bars_[i];
    const double x = (static_cast<double>(i) + 0.5) * slot + PlotLeft;
    if (bar.Value != 0) {
      // y grows downwards, so the smaller of the two is the upper edge: a gain rises from the zero
      // line and a loss hangs from it. The minimum height of 1 keeps tiny amounts visible.
      const double top = std::min(y(bar.Value), zero);
      const double height = std::max(1.0, std::fabs(y(bar.Value) - zero));
      painter.fillRect(QRectF(x - bar_width / 2, top, bar_width, height),
                       DiaryPalette::For(bar.Value));
    }
    if (static_cast<int>(i) % label_step == 0) {
      DrawText(painter, QString::fromStdString(bar.Label), x, height() - 12.0, 11,
               DiaryPalette::Muted, true, false);
    }
  }
}

void DiaryBarChart::mouseMoveEvent(QMouseEvent* event) {
  DiaryChart::mouseMoveEvent(event);
  if (bars_.empty()) return;
  const double n = static_cast<double>(bars_.size());
  // floor keeps a pointer left of the plot out of the first bar: with slots of 30, x = 50 gives
  // -0.47 and so -1, where a cast alone would give 0.
  const double index = std::floor((event->position().x() - PlotLeft) / (PlotWidth() / n));
  const bool inside = index >= 0 && index <= n - 1;
  setToolTip(inside ? QString::fromStdString(bars_[static_cast<size_t>(index)].Tip) : QString());
}

}  // namespace vc::app
