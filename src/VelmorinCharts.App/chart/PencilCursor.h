#pragma once

#include <QCursor>
#include <QString>
#include <vector>

namespace vc::app {

// The pencil-shaped mouse cursor of the chart while a drawing tool or the volume-profile tool is
// active: a 32 x 32 bitmap with its hot spot at the tip.
class PencilCursor {
 public:
  // One filled and outlined part of the pencil: fill colour and SVG path data.
  struct Part {
    QString Fill;
    QString Geometry;
  };
  static constexpr int Size = 32;
  static constexpr int HotSpotX = 3;
  static constexpr int HotSpotY = 29;

  // The shared cursor, made on the first call and kept for the life of the process. GUI thread.
  static const QCursor& Instance();
  // The pencil's parts in drawing order.
  static const std::vector<Part>& Parts();
  // A cursor drawn from the parts; the platform's cross cursor when anything fails.
  static QCursor Create(const std::vector<Part>& parts = Parts());
};

}  // namespace vc::app
