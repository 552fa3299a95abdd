#pragma once

#include <QColor>
#include <QLineEdit>
#include <QWidget>

namespace vc::app {

class ColorPlane;
class ColorBar;

// A compact colour picker 320 pixels wide: a saturation-value plane, a hue spectrum slider, an
// optional opacity slider and a hexadecimal text field.
class ColorView : public QWidget {
  Q_OBJECT

 public:
  explicit ColorView(bool show_alpha, QWidget* parent = nullptr);

  QColor Color() const;
  // Moves the picker to the colour; raises ColorChanged when it differs.
  void SetColor(const QColor& colour);
  bool ShowsAlpha() const { return show_alpha_; }

  QLineEdit* HexEdit() const { return hex_; }
  ColorBar* HueBar() const { return hue_bar_; }
  ColorBar* AlphaBar() const { return alpha_bar_; }
  ColorPlane* Plane() const { return plane_; }

 signals:
  void ColorChanged(const QColor& colour);

 private:
  void SetHsva(double hue, double saturation, double value, double alpha);
  void Update(const QColor& colour);
  void Refresh();
  void ApplyHexText();

  bool show_alpha_;
  QColor colour_;  // the colour as picked or set; the HSV values below only steer the controls
  // Hue stays when saturation or value reach zero, so dragging back keeps the colour family.
  double hue_ = 0;
  double saturation_ = 0;
  double value_ = 1;
  double alpha_ = 1;
  ColorPlane* plane_;
  ColorBar* hue_bar_;
  ColorBar* alpha_bar_;
  QWidget* preview_;
  QLineEdit* hex_;
};

// The saturation (x) and value (y, top is bright) of one hue.
class ColorPlane : public QWidget {
  Q_OBJECT

 public:
  explicit ColorPlane(QWidget* parent = nullptr);
  void Set(double hue, double saturation, double value);

 signals:
  void Picked(double saturation, double value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void PickAt(QPointF point);

  double hue_ = 0;
  double saturation_ = 0;
  double value_ = 1;
};

// A horizontal slider from 0 to 1 over the hue spectrum or over an opacity ramp.
class ColorBar : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Hue, Alpha };
  ColorBar(Kind kind, QWidget* parent = nullptr);
  void Set(double position, const QColor& colour);
  double Position() const { return position_; }

 signals:
  void Picked(double position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void PickAt(double x);

  Kind kind_;
  double position_ = 0;
  QColor colour_;
};

}  // namespace vc::app
