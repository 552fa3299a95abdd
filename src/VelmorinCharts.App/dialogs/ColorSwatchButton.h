#pragma once

#include <QBrush>
#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>
#include <optional>

#include "VelmorinCharts.App/dialogs/ColorView.h"

namespace vc::app {

// A small button showing a colour; a click opens a colour picker just below it. Every colour
// the user picks is reported as text; colours set through Show are not.
class ColorSwatchButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ColorSwatchButton(bool show_alpha, QWidget* parent = nullptr);

  // Paints the brush on the swatch (transparent for none) and, for a solid brush, moves the
  // picker to its colour without raising ColorPicked.
  void Show(const std::optional<QBrush>& brush);
  const QBrush& Swatch() const { return swatch_; }

  // "#rrggbb" for an opaque colour, "#aarrggbb" otherwise, in lower case.
  static QString ToText(const QColor& colour);

  // The picker and the pop-up it lives in; built on first use.
  ColorView* Picker();
  QFrame* Flyout();
  void OpenFlyout();

 signals:
  void ColorPicked(const QString& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool show_alpha_;
  QBrush swatch_;
  QColor picker_colour_ = Qt::white;
  QFrame* flyout_ = nullptr;
  ColorView* picker_ = nullptr;
  bool suppress_ = false;
};

}  // namespace vc::app
