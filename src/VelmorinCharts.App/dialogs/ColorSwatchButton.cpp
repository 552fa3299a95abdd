/*
 * Paints a brush as a swatch and edits its colour in a pop-up built on first request. Show passes
 * a solid colour to the picker, and the picker's changes come back as ColorPicked; `suppress_`
 * tells the two directions apart. A pick leaves the swatch as it is until Show is called.
 */
#include "VelmorinCharts.App/dialogs/ColorSwatchButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/Flyout.h"

namespace vc::app {

ColorSwatchButton::ColorSwatchButton(bool show_alpha, QWidget* parent)
    : QPushButton(parent), show_alpha_(show_alpha), swatch_(Qt::NoBrush) {
  setFixedSize(28, 24);
  setToolTip(QStringLiteral("Elegir color"));
  setCursor(Qt::PointingHandCursor);
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &ColorSwatchButton::OpenFlyout);
}

QString ColorSwatchButton::ToText(const QColor& colour) {
  return colour.alpha() == 255 ? colour.name(QColor::HexRgb) : colour.name(QColor::HexArgb);
}

void ColorSwatchButton::Show(const std::optional<QBrush>& brush) {
  swatch_ = brush ? *brush : QBrush(Qt::NoBrush);
  update();
  // Gradients, patterns and an absent brush have no single colour, so the picker keeps its last
  // one.
  if (!brush || brush->style() != Qt::SolidPattern) return;
  picker_colour_ = brush->color();
  // Before the pop-up exists the colour waits in `picker_colour_`, from which Flyout seeds the
  // picker.
  if (picker_ == nullptr) return;
  suppress_ = true;
  picker_->SetColor(picker_colour_);
  suppress_ = false;
}

QFrame* ColorSwatchButton::Flyout() {
  if (flyout_ != nullptr) return flyout_;
  flyout_ = NewFlyout(this, QStringLiteral("ColorFlyout"));
  picker_ = new ColorView(show_alpha_, flyout_);
  suppress_ = true;
  picker_->SetColor(picker_colour_);
  suppress_ = false;
  connect(picker_, &ColorView::ColorChanged, this, [this](const QColor& colour) {
    picker_colour_ = colour;
    if (!suppress_) emit ColorPicked(ToText(colour));
  });
  auto* layout = new QVBoxLayout(flyout_);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(picker_);
  return flyout_;
}

ColorView* ColorSwatchButton::Picker() {
  Flyout();
  return picker_;
}

void ColorSwatchButton::OpenFlyout() { ShowFlyoutBelow(Flyout(), this); }

void ColorSwatchButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards keeps the 1-pixel outline inside the widget and on whole pixels.
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(outer, 4, 4);
  painter.fillPath(shape, swatch_);
  painter.setPen(QPen(QColor(128, 128, 128), 1));
  painter.drawPath(shape);
}

}  // namespace vc::app
