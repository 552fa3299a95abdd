/*
 * Pairs one rendered image with the operation that drew it: Draw replaces both, and ImageFor gives
 * the image back only for that same operation at that same size. Returned pointers refer to the
 * cache's own member, so the next Draw or Release changes what they show.
 */
#include "VelmorinCharts.App/chart/FrameCache.h"

#include <utility>

namespace vc::app {

const QImage* FrameCache::ImageFor(const std::shared_ptr<const void>& operation, int width,
                                   int height) const {
  if (!operation || operation != operation_ || image_.isNull()) return nullptr;
  if (image_.width() != width || image_.height() != height) return nullptr;
  return &image_;
}

const QImage* FrameCache::Draw(std::shared_ptr<const void> operation, int width, int height,
                               double scale, const std::function<void(QPainter&)>& render) {
  if (image_.isNull() || image_.width() != width || image_.height() != height) {
    Release();
    image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  }
  if (image_.isNull()) return nullptr;
  operation_.reset();  // a frame that fails half-way is never served from the cache
  image_.setDevicePixelRatio(scale);
  image_.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is handed out.
    QPainter painter(&image_);
    render(painter);
  }
  operation_ = std::move(operation);
  return &image_;
}

void FrameCache::Release() {
  image_ = QImage();
  operation_.reset();
}

}  // namespace vc::app
