#pragma once

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

namespace vc::app {

// The last frame of one chart as an image, so that painting the same frame again (an expose, an
// overlapping window, a repaint without news) costs one image blit instead of a chart render.
// A frame is recognised by the identity of the draw operation that produced it: the cache keeps
// that operation alive, so its address cannot be reused by another one. UI thread only.
class FrameCache {
 public:
  // Larger frames, in device pixels either way, are drawn directly every time.
  static constexpr int MaxPixels = 8192;

  // The cached image when `operation` is the very object that produced it at this pixel size.
  const QImage* ImageFor(const std::shared_ptr<const void>& operation, int width, int height) const;
  // Renders a frame of width x height device pixels at the device scale into the cached image
  // (new when the size changed), remembers the operation and returns the image; none when the
  // image cannot be made. `render` draws in device-independent pixels.
  const QImage* Draw(std::shared_ptr<const void> operation, int width, int height, double scale,
                     const std::function<void(QPainter&)>& render);
  // Forgets the image and the operation.
  void Release();

 private:
  QImage image_;
  std::shared_ptr<const void> operation_;
};

}  // namespace vc::app
