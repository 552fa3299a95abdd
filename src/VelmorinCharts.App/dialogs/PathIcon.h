#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QWidget>

namespace vc::app {

// Strokes an icon's path with round caps and joins; never fills it.
class PathIcon : public QWidget {
  Q_OBJECT

 public:
  enum class Fit {
    Box16,    // the path lives in a 16 x 16 box scaled uniformly to the widget, stroke included
    Stretch,  // the path's bounds are stretched over the widget; the stroke keeps its width
    Pixels,   // the path's coordinates are the widget's pixels, unscaled
  };

  PathIcon(QPainterPath path, QBrush stroke, double stroke_width, QSize size, Fit fit,
           QWidget* parent = nullptr);

  const QPainterPath& Path() const { return path_; }
  const QBrush& Stroke() const { return stroke_; }
  double StrokeWidth() const { return stroke_width_; }
  Fit FitMode() const { return fit_; }
  void SetOpacity(double opacity);

  QSize sizeHint() const override { return size_; }

  // Strokes a 16 x 16 path into the rectangle, scaled uniformly.
  static void PaintBox16(QPainter& painter, const QPainterPath& path, const QBrush& stroke,
                         double stroke_width, const QRectF& target);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPainterPath path_;
  QBrush stroke_;
  double stroke_width_;
  QSize size_;
  Fit fit_;
  double opacity_ = 1;
};

}  // namespace vc::app
