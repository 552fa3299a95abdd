#pragma once

#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>
#include <vector>

#include "core/chart/ChartGeometry.h"
#include "core/chart/OverlayProjection.h"
#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingKinds.h"
#include "core/drawings/DrawingsOverlay.h"
#include "core/drawings/Measurement.h"
#include "render/FootprintRenderer.h"
#include "support/PixelProbe.h"
#include "support/SeededChart.h"

namespace vc::render::test {

// A seeded ES chart of a few dozen five-minute candles with drawings rendered over it. Each
// check compares a frame with drawings to the same frame without them, so the candles behind a
// drawing never matter.
class DrawingsFixture {
 public:
  explicit DrawingsFixture(int width = 960, int height = 540) {
    static const core::ChartSnapshotPtr seeded = vc::test::SeededEsSnapshot(60);
    snapshot_ = seeded;
    core::ChartView view;
    view.Zoom = 0.35;
    std::optional<double> followed;
    layout_ = *core::ChartGeometry::Compute(snapshot_->Candles, snapshot_->Instrument->TickSize,
                                            width, height, view, followed, 0);
    // The HUD is drawn over the drawings and shows money of its own: leave it out.
    layout_.ShowHud = false;
    projection_.emplace(snapshot_->Candles, layout_, snapshot_->Timeframe->Seconds);
  }

  const core::ChartSnapshotPtr& Snapshot() const { return snapshot_; }
  const core::FootprintLayout& Layout() const { return layout_; }
  const core::OverlayProjection& Projection() const { return *projection_; }

  // Open time of the visible candle `offset` columns from the first visible one.
  double TimeAt(int offset) const {
    return snapshot_->Candles[layout_.StartIndex + offset].OpenTime;
  }
  // A price on the tick grid `rows` rows below the top of the price area.
  double PriceAt(int rows) const {
    return core::PriceMath::TicksToPrice(layout_.HighestTicks - rows, layout_.TickSize);
  }
  double X(double time) const { return projection_->XOfTime(time); }
  double Y(double price) const { return projection_->YOfPrice(price); }

  QImage Render(const core::DrawingsOverlay* overlay,
                const core::ChartSnapshot* snapshot = nullptr) {
    QImage image(static_cast<int>(layout_.Width), static_cast<int>(layout_.Height),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    FrameInputs inputs;
    if (overlay) inputs.Drawings = *overlay;
    renderer_.Render(painter, snapshot ? *snapshot : *snapshot_, layout_, inputs);
    return image;
  }
  QImage Base() { return Render(nullptr); }

  FootprintRenderer& Renderer() { return renderer_; }

 private:
  FootprintRenderer renderer_;
  core::ChartSnapshotPtr snapshot_;
  core::FootprintLayout layout_;
  std::optional<core::OverlayProjection> projection_;
};

inline std::shared_ptr<core::Drawing> MakeDrawing(core::DrawingKind kind,
                                                  std::vector<core::DrawingPoint> points,
                                                  core::DrawingStyle style = {}) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = kind;
  drawing->Points = core::MakePointList(std::move(points));
  drawing->Style = std::move(style);
  return drawing;
}

inline core::DrawingsOverlay OverlayOf(std::vector<core::DrawingPtr> drawings,
                                       core::DrawingPtr selected = nullptr,
                                       core::DrawingPtr preview = nullptr,
                                       std::shared_ptr<const core::MeasureView> measure = nullptr) {
  return {std::make_shared<const std::vector<core::DrawingPtr>>(std::move(drawings)),
          std::move(selected), std::move(preview), std::move(measure)};
}

// How much of `color` a pixel holds over what the frame had there without the drawing: 0 for
// none, 1 for full cover. Projects the change onto the direction from base to color.
inline double Coverage(QRgb pixel, QRgb base, QRgb color) {
  const double d[3] = {double(qRed(color)) - qRed(base), double(qGreen(color)) - qGreen(base),
                       double(qBlue(color)) - qBlue(base)};
  const double p[3] = {double(qRed(pixel)) - qRed(base), double(qGreen(pixel)) - qGreen(base),
                       double(qBlue(pixel)) - qBlue(base)};
  const double norm = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (norm == 0) return 0;
  return (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / norm;
}

// The stroke width across a horizontal line at column x: its coverage summed over the rows
// around y.
inline double WidthAcross(const QImage& image, const QImage& base, int x, double y, QRgb color) {
  double sum = 0;
  for (int row = static_cast<int>(y) - 6; row <= static_cast<int>(y) + 6; ++row) {
    sum += Coverage(image.pixel(x, row), base.pixel(x, row), color);
  }
  return sum;
}

// Bounds of the pixels within `rect` that are close to `color` and changed from the base.
inline QRect InkOf(const QImage& image, const QImage& base, const QRect& rect, QRgb color,
                   int tolerance = 60) {
  QRect ink;
  const QRect area = rect.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (p == base.pixel(x, y) || vc::test::ColorDistance(p, color) > tolerance) continue;
      ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

}  // namespace vc::render::test
