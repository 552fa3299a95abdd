#pragma once

#include <QColor>
#include <QIconEngine>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace vc::app {

// Paints a 16 x 16 path as an icon: in a fixed colour, or in the text colour of a widget at the
// moment of painting, so the icon follows the text through style and enabled-state changes.
class PathIconEngine : public QIconEngine {
 public:
  PathIconEngine(QPainterPath path, std::optional<QColor> colour, QPointer<QWidget> follow,
                 double stroke_width, int trailing_gap = 0);

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QIconEngine* clone() const override;
  QString key() const override { return QStringLiteral("VcPathIconEngine"); }

  // The colour the icon is drawn in for the given mode.
  QColor ColourFor(QIcon::Mode mode) const;

 private:
  QPainterPath path_;
  std::optional<QColor> colour_;
  QPointer<QWidget> follow_;
  double stroke_width_;
  int trailing_gap_;
};

}  // namespace vc::app
