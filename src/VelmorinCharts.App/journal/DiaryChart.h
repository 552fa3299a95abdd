#pragma once

#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace vc::app {

// The base of the diary's money charts: the plot geometry they share and the drawing helpers
// (texts, the empty state, the value grid). Sizes are device-independent pixels, y grows
// downwards. The plot runs from x = 64 to W - 12 and from y = 12 down to H - 24; the band below
// holds the x labels and the value labels end at x = 56.
class DiaryChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr double PlotLeft = 64;
  static constexpr double PlotRightMargin = 12;
  static constexpr double PlotTop = 12;
  static constexpr double LabelBand = 24;
  static constexpr double ValueLabelRight = 56;
  static inline const QString EmptyText = QStringLiteral("Sin trades en este periodo");

  explicit DiaryChart(QWidget* parent = nullptr);

  // The value range drawn: it always holds 0 and gets 8 % of room on each side away from 0.
  static std::pair<double, double> RangeOf(std::span<const double> values);
  // The distinct values of {min, 0, max}, in that order: one grid line each.
  static std::vector<double> GridValues(double min, double max);
  // The grid's label of a value: "-" for a negative one, then dollars without decimals; the mask
  // while amounts are hidden.
  static QString AxisLabel(double value);

  // The font of a text in that pixel size.
  static QFont Label(double size);
  // The text with its vertical centre at y; it starts at x, or is centred on it, or ends there
  // (centred wins).
  static void DrawText(QPainter& painter, const QString& text, double x, double y, double size,
                       const QColor& colour, bool centred, bool right_aligned);

 protected:
  double PlotHeight() const { return height() - PlotTop - LabelBand; }
  double PlotWidth() const { return width() - PlotLeft - PlotRightMargin; }
  // y(v) = (max - v) / (max - min) x plot height + 12.
  std::function<double(double)> ValueToY(double min, double max) const;
  void DrawEmpty(QPainter& painter) const;
  void DrawGrid(QPainter& painter, double min, double max,
                const std::function<double(double)>& y) const;
};

}  // namespace vc::app
