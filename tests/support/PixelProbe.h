#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

// Pixel checks of rendered chart images. Header-only: only tests that link Qt GUI include it.
namespace vc::test {

// `over` drawn with its alpha on an opaque `under`, as a source-over fill does.
inline QRgb Blend(QRgb over, QRgb under) {
  const double a = qAlpha(over) / 255.0;
  auto channel = [a](int top, int bottom) {
    return static_cast<int>(std::lround(top * a + bottom * (1 - a)));
  };
  return qRgb(channel(qRed(over), qRed(under)), channel(qGreen(over), qGreen(under)),
              channel(qBlue(over), qBlue(under)));
}

// Largest difference of the red, green and blue channels.
inline int ColorDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

inline std::string Hex(QRgb color) {
  return QColor::fromRgba(color).name(QColor::HexArgb).toStdString();
}

// Pixels of the rectangle (clipped to the image) for which the test holds.
inline int CountPixels(const QImage& image, const QRect& rect,
                       const std::function<bool(QRgb)>& test) {
  const QRect area = rect.intersected(image.rect());
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// The pixels a fill without anti-aliasing covers for the chart rectangle (left, top, right,
// bottom): its edges rounded half up, so a pixel counts when its centre lies in (left, right].
inline QRect CoveredPixels(double left, double top, double right, double bottom) {
  auto edge = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
  return QRect(QPoint(edge(left), edge(top)), QPoint(edge(right) - 1, edge(bottom) - 1));
}

}  // namespace vc::test
