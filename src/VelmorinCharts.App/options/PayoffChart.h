#pragma once

#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/options/StrategyPayoff.h"

class QPainter;

namespace vc::app {

// The profit and loss at expiry of an option strategy against the underlying's price: the curve
// green where it gains and red where it loses, filled lightly down to the zero line, rounded axis
// values, the underlying's price as a dashed line, the break-evens as dots on the zero line, and
// under the pointer the price and the profit there. The owner sets the data and the chart
// redraws; money texts follow the amount-privacy switch while the chart is shown. UI thread only.
class PayoffChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr double PlotLeft = 70;
  static constexpr double PlotTop = 14;
  static constexpr double PlotRightMargin = 14;
  static constexpr double PlotBottomMargin = 26;
  static constexpr double PlotMinimumSide = 10;
  static constexpr int ProfitTickCount = 6;
  static constexpr int PriceTickCount = 7;
  static constexpr auto EmptyText = "Añade patas para ver el beneficio y la pérdida al vencimiento";

  static inline const QColor Background{QRgb{0x0f1318}};
  static inline const QColor ProfitColour{QRgb{0x26a69a}};
  static inline const QColor LossColour{QRgb{0xef5350}};
  static inline const QColor AxisColour{QRgb{0x8b95a5}};  // labels, spot, hover line, hint
  static inline const QColor GridColour{QRgb{0x1c222b}};
  static inline const QColor ZeroColour{QRgb{0xc9d1d9}};
  static inline const QColor HoverBoxColour{QRgb{0x222a36}};
  static inline const QColor BreakEvenColour{Qt::white};

  // What the pointer reads at one place of the plot.
  struct Reading {
    double Price = 0;
    double Profit = 0;
    QString Label;  // "Precio 4950  ·  -120", the profit masked while amounts are hidden

    bool operator==(const Reading& other) const = default;
  };

  explicit PayoffChart(QWidget* parent = nullptr);

  // Ascending by price, as the strategy's payoff gives it.
  const std::vector<core::PayoffPoint>& Curve() const { return curve_; }
  void SetCurve(std::vector<core::PayoffPoint> curve);
  const std::vector<double>& BreakEvens() const { return break_evens_; }
  void SetBreakEvens(std::vector<double> break_evens);
  double Spot() const { return spot_; }
  void SetSpot(double spot);

  // Draws the whole chart for a control of this size.
  void Render(QPainter& painter, QSizeF size) const;
  // Where the curve is drawn in a control of this size.
  static QRectF PlotArea(QSizeF size);
  double ProfitAtPrice(double price) const;
  // The reading at a pointer x, none outside the plot's edges or without a curve to read.
  std::optional<Reading> ReadingAt(double x, QSizeF size) const;
  std::optional<QPointF> HoverPosition() const { return hover_; }

  // The chart's typeface at a pixel size, and the width of a text in it.
  static QFont Typeface(double size);
  static double Measure(const QString& text, double size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::vector<core::PayoffPoint> curve_;
  std::vector<double> break_evens_;
  double spot_ = 0;
  std::optional<QPointF> hover_;
  QMetaObject::Connection privacy_;
};

}  // namespace vc::app
