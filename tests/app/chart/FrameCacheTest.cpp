/*
 * Checks a cache that keeps one rendered image together with the operation and pixel size it was
 * drawn for. Draw paints and stores the image, ImageFor looks it up without painting, and Release
 * drops it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VelmorinCharts.App/chart/FrameCache.h"

namespace vc::app {
namespace {

TEST(FrameCacheTest, ServesOnlyTheOperationThatDrewItAtTheSamePixelSize) {
  FrameCache cache;
  const auto first = std::make_shared<int>(1);
  // Equal in value but a different object: a hit requires the very same pointer, not an equal
  // operation.
  const auto equal_but_other = std::make_shared<int>(1);
  int renders = 0;
  const auto render = [&renders](QPainter& painter) {
    ++renders;
    painter.fillRect(QRectF(0, 0, 50, 20), QColor(0x2e, 0xa6, 0x7a));
  };
  EXPECT_EQ(cache.ImageFor(first, 100, 40), nullptr);

  // 100 x 40 pixels at a scale of 2 give the painter an area of 50 x 20, exactly the rectangle
  // that render fills.
  const QImage* drawn = cache.Draw(first, 100, 40, 2.0, render);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(drawn->size(), QSize(100, 40));
  EXPECT_EQ(drawn->devicePixelRatio(), 2.0);
  // The frame draws in device-independent pixels: 50 x 20 of them cover the whole image.
  EXPECT_EQ(drawn->pixelColor(99, 39), QColor(0x2e, 0xa6, 0x7a));

  EXPECT_EQ(cache.ImageFor(first, 100, 40), drawn);
  EXPECT_EQ(cache.ImageFor(equal_but_other, 100, 40), nullptr);
  EXPECT_EQ(cache.ImageFor(first, 101, 40), nullptr);
  EXPECT_EQ(cache.ImageFor(nullptr, 100, 40), nullptr);

  // A new device scale is a new pixel size: the image is made again at that size.
  const QImage* rescaled = cache.Draw(first, 150, 60, 3.0, render);
  ASSERT_NE(rescaled, nullptr);
  EXPECT_EQ(rescaled->size(), QSize(150, 60));
  // Only the latest image is kept, so the earlier size of the same operation is no longer found.
  EXPECT_EQ(cache.ImageFor(first, 100, 40), nullptr);

  cache.Release();
  EXPECT_EQ(cache.ImageFor(first, 150, 60), nullptr);
  EXPECT_EQ(renders, 2);
}

// The exception reaches the caller, and afterwards neither operation is found: the failed frame is
// not stored, and the good one before it is gone too.
TEST(FrameCacheTest, AFrameThatThrowsIsNeverServed) {
  FrameCache cache;
  const auto operation = std::make_shared<int>(1);
  cache.Draw(operation, 10, 10, 1.0, [](QPainter&) {});
  ASSERT_NE(cache.ImageFor(operation, 10, 10), nullptr);
  const auto failing = std::make_shared<int>(2);
  EXPECT_THROW(cache.Draw(failing, 10, 10, 1.0, [](QPainter&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(cache.ImageFor(failing, 10, 10), nullptr);
  EXPECT_EQ(cache.ImageFor(operation, 10, 10), nullptr);
}

}  // namespace
}  // namespace vc::app
