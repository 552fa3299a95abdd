#pragma once

#include <QBrush>
#include <QColor>
#include <QMargins>
#include <QWidget>

namespace vc::app {

// A painted box: background, a border on chosen sides and rounded corners. Padding and border
// become the widget's contents margins, so a layout set on it lies inside both.
class KitPanel : public QWidget {
  Q_OBJECT

 public:
  explicit KitPanel(QWidget* parent = nullptr);

  void SetBackground(const QBrush& background);
  void SetBorder(const QColor& colour, QMargins thickness);
  void SetCornerRadius(double radius);
  void SetPadding(QMargins padding);

  const QBrush& Background() const { return background_; }
  const QColor& BorderColour() const { return border_colour_; }
  QMargins BorderThickness() const { return border_; }
  double CornerRadius() const { return radius_; }
  QMargins Padding() const { return padding_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void UpdateMargins();

  QBrush background_;
  QColor border_colour_;
  QMargins border_;
  QMargins padding_;
  double radius_ = 0;
};

}  // namespace vc::app
