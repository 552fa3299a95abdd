#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdlib>

namespace vc::app::test {

inline bool Near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The most opaque pixel of an image (the stroke of an icon).
inline QColor StrongestPixel(const QImage& image) {
  QColor best(0, 0, 0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() > best.alpha()) best = pixel;
    }
  }
  return best;
}

}  // namespace vc::app::test
