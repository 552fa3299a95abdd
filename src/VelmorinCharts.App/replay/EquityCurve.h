#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/replay/ReplayResult.h"

class QPainter;

namespace vc::app {

// The cumulative net result of a back-test as one line over a dark rounded panel, with a dashed
// zero line and the top and bottom values of its scale. Points are spread evenly by their
// position in the list; their times are not drawn. No interaction. UI thread only.
class EquityCurve : public QWidget {
  Q_OBJECT

 public:
  static inline const QColor PanelFill{QRgb{0x1c2331}};
  static inline const QColor ZeroLine{QRgb{0x30363d}};
  static inline const QColor Gain{QRgb{0x3fb950}};
  static inline const QColor Loss{QRgb{0xf85149}};
  static inline const QColor LabelColour{QRgb{0x808080}};
  static constexpr double Margin = 10;
  static constexpr double CornerRadius = 6;
  static constexpr double CurveThickness = 1.6;

  // The values of the plot's top and bottom edges: 0 always within, at least 1 apart.
  struct Scale {
    double Low = 0;
    double High = 1;
    bool operator==(const Scale&) const = default;
  };

  explicit EquityCurve(QWidget* parent = nullptr);

  const std::vector<core::EquityPoint>& Points() const { return points_; }
  // Replaces the points; the owner asks for the redraw.
  void SetPoints(std::vector<core::EquityPoint> points) { points_ = std::move(points); }

  static Scale ScaleOf(const std::vector<core::EquityPoint>& points);
  // "1,235 $": the scale's label of a value.
  static QString LabelText(double value);
  // The whole drawing for a control of that size.
  static void Render(QPainter& painter, QSizeF size, const std::vector<core::EquityPoint>& points);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<core::EquityPoint> points_;
};

}  // namespace vc::app
