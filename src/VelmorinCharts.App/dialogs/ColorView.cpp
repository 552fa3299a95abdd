/*
 * A colour picker built from custom-painted controls. The plane and the bars turn mouse positions
 * into fractions from 0 to 1 and report them through Picked; ColorView combines them in SetHsva,
 * while hex text and outside callers go through SetColor. Both paths end in Update, which stores
 * the colour, refreshes the controls and emits ColorChanged only on a difference. The controls'
 * Set methods repaint without emitting, so a refresh cannot loop back.
 */
#include "VelmorinCharts.App/dialogs/ColorView.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"

namespace vc::app {

namespace {

constexpr int kWidth = 320;

double Unit(double value) { return std::clamp(value, 0.0, 1.0); }

// Alpha comes first when it is written: red at alpha 128 gives "#80ff0000".
QString HexText(const QColor& colour) {
  return colour.alpha() == 255 ? colour.name(QColor::HexRgb) : colour.name(QColor::HexArgb);
}

void PaintChecks(QPainter& painter, const QRectF& area) {
  painter.fillRect(area, QColor(200, 200, 200));
  const int cell = 5;
  for (int y = 0; y * cell < area.height(); ++y) {
    // Odd rows start one cell further right, which makes the chequered pattern.
    for (int x = (y % 2); x * cell < area.width(); x += 2) {
      painter.fillRect(
          QRectF(area.left() + x * cell, area.top() + y * cell, cell, cell).intersected(area),
          QColor(150, 150, 150));
    }
  }
}

// The wider black ring under the white one keeps the marker visible on both light and dark
// colours.
void PaintMarker(QPainter& painter, QPointF centre, double radius) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 3));
  painter.drawEllipse(centre, radius, radius);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.drawEllipse(centre, radius, radius);
}

}  // namespace

ColorPlane::ColorPlane(QWidget* parent) : QWidget(parent) {
  setFixedSize(kWidth, 170);
  setCursor(Qt::CrossCursor);
}

void ColorPlane::Set(double hue, double saturation, double value) {
  hue_ = hue;
  saturation_ = saturation;
  value_ = value;
  update();
}

void ColorPlane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  QLinearGradient across(area.topLeft(), area.topRight());
  across.setColorAt(0, Qt::white);
  across.setColorAt(1, QColor::fromHsvF(hue_, 1, 1));
  painter.fillRect(area, across);
  // The second layer darkens the white-to-hue ramp towards the bottom, so saturation grows to the
  // right and value upwards. Qt::transparent is black with zero alpha, so the top row keeps the
  // pure ramp.
  QLinearGradient down(area.topLeft(), area.bottomLeft());
  down.setColorAt(0, Qt::transparent);
  down.setColorAt(1, Qt::black);
  painter.fillRect(area, down);
  PaintMarker(painter, QPointF(saturation_ * (width() - 1), (1 - value_) * (height() - 1)), 5);
}

void ColorPlane::mousePressEvent(QMouseEvent* event) { PickAt(event->position()); }

void ColorPlane::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) PickAt(event->position());
}

// The inverse of the marker position in paintEvent: on a plane 320 wide, x = 319 gives saturation
// 1. A drag can leave the widget while the button is held, hence the clamping.
void ColorPlane::PickAt(QPointF point) {
  emit Picked(Unit(point.x() / (width() - 1)), Unit(1 - point.y() / (height() - 1)));
}

ColorBar::ColorBar(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  setFixedSize(kWidth, 14);
  setCursor(Qt::PointingHandCursor);
}

void ColorBar::Set(double position, const QColor& colour) {
  position_ = position;
  colour_ = colour;
  update();
}

void ColorBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The track is 10 pixels high in a 14-pixel widget, which leaves room for the taller marker. The
  // marker is drawn after the clip is restored, or the track's shape would cut it.
  const QRectF bar = QRectF(rect()).adjusted(0, 2, 0, -2);
  QPainterPath shape;
  shape.addRoundedRect(bar, 4, 4);
  painter.save();
  painter.setClipPath(shape);
  QLinearGradient ramp(bar.topLeft(), bar.topRight());
  if (kind_ == Kind::Hue) {
    for (int step = 0; step <= 6; ++step) {
      // The last stop goes back to hue 0, because the spectrum ends on the red it starts with.
      ramp.setColorAt(step / 6.0, QColor::fromHsvF(step == 6 ? 0 : step / 6.0, 1, 1));
    }
  } else {
    PaintChecks(painter, bar);
    // Both ends take the current colour without its alpha; the alpha only moves the marker.
    QColor clear = colour_;
    clear.setAlpha(0);
    QColor solid = colour_;
    solid.setAlpha(255);
    ramp.setColorAt(0, clear);
    ramp.setColorAt(1, solid);
  }
  painter.fillRect(bar, ramp);
  painter.restore();
  PaintMarker(painter, QPointF(position_ * (width() - 1), height() / 2.0), 5.5);
}

void ColorBar::mousePressEvent(QMouseEvent* event) { PickAt(event->position().x()); }

void ColorBar::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) PickAt(event->position().x());
}

void ColorBar::PickAt(double x) { emit Picked(Unit(x / (width() - 1))); }

ColorView::ColorView(bool show_alpha, QWidget* parent) : QWidget(parent), show_alpha_(show_alpha) {
  plane_ = new ColorPlane;
  hue_bar_ = new ColorBar(ColorBar::Kind::Hue);
  hue_bar_->setToolTip(QStringLiteral("Tono"));
  alpha_bar_ = new ColorBar(ColorBar::Kind::Alpha);
  alpha_bar_->setToolTip(QStringLiteral("Opacidad"));
  // The bar is created even when hidden, so Refresh can set it without a null check.
  alpha_bar_->setVisible(show_alpha);
  preview_ = new QWidget;
  preview_->setFixedSize(28, 24);
  hex_ = new QLineEdit;
  hex_->setObjectName(QStringLiteral("ColorHex"));
  // Room for "#" and eight digits.
  hex_->setMaxLength(9);
  auto* hex_label = KitLabel(QStringLiteral("Hex"), 12.5, DialogKit::SecondaryText);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(preview_);
  row->addWidget(hex_label);
  row->addWidget(hex_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(plane_);
  layout->addWidget(hue_bar_);
  layout->addWidget(alpha_bar_);
  layout->addLayout(row);
  setFixedWidth(kWidth);
  // White matches the initial HSV fields (saturation 0, value 1, alpha 1), so the first Refresh
  // shows one consistent state.
  colour_ = Qt::white;

  connect(plane_, &ColorPlane::Picked, this,
          [this](double saturation, double value) { SetHsva(hue_, saturation, value, alpha_); });
  connect(hue_bar_, &ColorBar::Picked, this, [this](double position) {
    // Hue 1 is the same red as hue 0; the cap keeps the stored hue short of the full turn.
    SetHsva(std::min(position, 0.9999), saturation_, value_, alpha_);
  });
  connect(alpha_bar_, &ColorBar::Picked, this,
          [this](double position) { SetHsva(hue_, saturation_, value_, position); });
  connect(hex_, &QLineEdit::editingFinished, this, &ColorView::ApplyHexText);
  Refresh();
}

QColor ColorView::Color() const { return colour_; }

void ColorView::SetColor(const QColor& colour) {
  QColor rgb = colour.toRgb();
  if (!show_alpha_) rgb.setAlpha(255);
  const QColor hsv = rgb.toHsv();
  // Greys have no hue and report -1. For "#808080" the saturation becomes 0 and the value about
  // 0.5, while the hue bar stays where it was.
  if (hsv.hsvHueF() >= 0) hue_ = hsv.hsvHueF();
  saturation_ = hsv.hsvSaturationF();
  value_ = hsv.valueF();
  alpha_ = hsv.alphaF();
  Update(rgb);
}

void ColorView::SetHsva(double hue, double saturation, double value, double alpha) {
  hue_ = hue;
  saturation_ = saturation;
  value_ = value;
  alpha_ = alpha;
  // Converted to RGB because QColor's comparison also looks at the colour model: an HSV colour
  // would differ from an equal RGB one in Update.
  Update(QColor::fromHsvF(hue, saturation, value, show_alpha_ ? alpha : 1.0).toRgb());
}

void ColorView::Update(const QColor& colour) {
  const bool changed = colour != colour_;
  colour_ = colour;
  // Refreshes even when the colour is unchanged: dragging the hue of a grey moves the marker but
  // yields the same grey. It also comes before the signal, so listeners find the controls up to
  // date.
  Refresh();
  if (changed) emit ColorChanged(colour_);
}

void ColorView::Refresh() {
  const QColor colour = Color();
  plane_->Set(hue_, saturation_, value_);
  hue_bar_->Set(hue_, colour);
  alpha_bar_->Set(alpha_, colour);
  preview_->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #808080; "
                                         "border-radius: 4px;")
                              .arg(CssColour(colour)));
  hex_->setText(HexText(colour));
}

// Runs when editing finishes, not on each keystroke, so half-typed text is never parsed. The
// leading "#" is optional. Without the opacity bar a typed alpha is dropped: "80ff0000" ends up as
// "#ff0000".
void ColorView::ApplyHexText() {
  try {
    const QString text = hex_->text().trimmed();
    QColor colour = DialogKit::Color(text.startsWith(u'#') ? text : u'#' + text);
    if (!show_alpha_) colour.setAlpha(255);
    SetColor(colour);
  } catch (const std::invalid_argument&) {
    // A text that is not a colour goes back to the current one.
  }
  hex_->setText(HexText(Color()));
}

}  // namespace vc::app
