#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QTimeZone>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/quotes/DayChartScale.h"
#include "core/market/DaySeries.h"

namespace vc::app {

// The day's price path at full size: a line over a shaded area, a price grid, the time axis on
// the computer's clock, the previous close as a dashed line, a tag with the last price and a
// crosshair that follows the pointer. Numbers and times are written the Spanish way.
class DayLineChart : public QWidget {
  Q_OBJECT

 public:
  static inline const QColor Rising{QRgb{0x34d399}};
  static inline const QColor Falling{QRgb{0xf85149}};
  static inline const QColor TextColour{QRgb{0x8b949e}};
  static inline const QColor GridColour{QRgb{0x1f2a37}};
  static inline const QColor CrosshairColour{QRgb{0xc9d1d9}};
  static inline const QColor TagBackground{QRgb{0x30363d}};
  static constexpr const char* NoDataText = "Sin datos del día todavía";

  // Price labels show the decimals clamped to 0..6.
  explicit DayLineChart(int decimals, QWidget* parent = nullptr);

  void Show(std::vector<core::DayPoint> points, std::optional<double> previous_close, bool rising);

  int Decimals() const { return decimals_; }
  bool IsRising() const { return rising_; }
  const std::vector<core::DayPoint>& Points() const { return points_; }
  const std::optional<double>& PreviousClose() const { return previous_close_; }
  // "N<decimals>" with a point grouping thousands and a comma before the decimals.
  std::string Format(double price) const;

  // Draws the chart in a box of the given size at the painter's origin, on the given clock.
  void Paint(QPainter& painter, QSizeF size, const QTimeZone& zone) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void DrawPriceTag(QPainter& painter, const QRectF& plot, double y, double price,
                    const QColor& background, const QColor& text) const;
  void DrawTimeAxis(QPainter& painter, const DayChartScale& scale, const QTimeZone& zone) const;
  void DrawCrosshair(QPainter& painter, const DayChartScale& scale, const core::DayPoint& point,
                     const QColor& colour, const QTimeZone& zone) const;

  int decimals_;
  std::vector<core::DayPoint> points_;
  std::optional<double> previous_close_;
  bool rising_ = true;
  std::optional<double> pointer_x_;  // while the pointer is over the chart
  QFont font_;
};

}  // namespace vc::app
