#include "VelmorinCharts.App/dialogs/PathIconEngine.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <utility>

#include "VelmorinCharts.App/dialogs/PathIcon.h"

namespace vc::app {

PathIconEngine::PathIconEngine(QPainterPath path, std::optional<QColor> colour,
                               QPointer<QWidget> follow, double stroke_width, int trailing_gap)
    : path_(std::move(path)),
      colour_(std::move(colour)),
      follow_(std::move(follow)),
      stroke_width_(stroke_width),
      trailing_gap_(trailing_gap) {}

QColor PathIconEngine::ColourFor(QIcon::Mode mode) const {
  if (colour_) return *colour_;
  const QPalette palette = follow_ ? follow_->palette() : QPalette();
  const QPalette::ColorRole role = follow_ ? follow_->foregroundRole() : QPalette::ButtonText;
  return palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, role);
}

void PathIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
  // The icon's square sits at the left; the rest of the width is the gap before the text.
  const int side = std::min(rect.height(), rect.width() - trailing_gap_ * rect.height() / 16);
  const QRectF box(rect.left(), rect.top() + (rect.height() - side) / 2.0, side, side);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  PathIcon::PaintBox16(*painter, path_, ColourFor(mode), stroke_width_, box);
  painter->restore();
}

QPixmap PathIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  // A tool button squeezed to nothing asks for an icon of no size: nothing to paint.
  if (size.isEmpty()) return {};
  QPixmap image(size);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(&painter, QRect(QPoint(), size), mode, state);
  return image;
}

QIconEngine* PathIconEngine::clone() const { return new PathIconEngine(*this); }

}  // namespace vc::app
