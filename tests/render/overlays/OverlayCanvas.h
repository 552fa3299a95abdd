#pragma once

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/chart/FootprintLayout.h"
#include "core/chart/OverlayProjection.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/marketdata/Timeframe.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "support/PixelProbe.h"
#include "support/TestCandles.h"

namespace vc::render::test {

// A small chart drawn step by step: twelve five-minute candles at 40 px columns, of which the
// last ten are visible, 10 px rows from 1007.50 down, the price axis at x = 400, a volume panel
// of 80 px under a 300 px price area. Steps draw onto a background-filled image without the
// frame's clips, so each test sees exactly what its step drew.
struct OverlayCanvas {
  static constexpr double FirstOpen = 1'736'949'600;  // on the five-minute grid
  static constexpr double Bar = 300;
  static constexpr int32_t Candles = 12;

  core::FootprintLayout Layout;
  core::ChartSnapshot Snapshot;
  FootprintRenderer Renderer;

  OverlayCanvas() {
    Layout.StartIndex = 2;
    Layout.EndIndex = Candles;
    Layout.ColumnWidth = 40;
    Layout.ColumnPitch = 40;
    Layout.BodyWidth = 8;
    Layout.RowHeight = 10;
    Layout.PlotHeight = 300;
    Layout.VolumeHeight = 80;
    Layout.AxisLeft = 400;
    Layout.Width = 478;
    Layout.Height = 300 + 80 + 60;
    Layout.TickSize = 0.25;
    Layout.HighestTicks = 4030;  // 1007.50
    Layout.LowestTicks = 4001;
    Snapshot.Timeframe = &core::Timeframes::M5;
    Snapshot.Candles = vc::test::MakeFlatCandles(Candles, FirstOpen, Bar, 1005);
  }

  // Adds oscillator panels of the height each, shifting the volume panel down.
  void AddOscillatorPanels(int32_t count, double height) {
    Layout.OscillatorPanels = count;
    Layout.OscillatorHeight = count * height;
    Layout.Height += count * height;
  }

  static double OpenOf(int32_t index) { return FirstOpen + index * Bar; }
  // The price of the row `rows` below the top row.
  double PriceAt(int rows) const { return (Layout.HighestTicks - rows) * Layout.TickSize; }
  core::OverlayProjection Projection() const {
    return core::OverlayProjection(Snapshot.Candles, Layout, Bar);
  }

  QImage Draw(const std::function<void(QPainter&)>& step) {
    QImage image(static_cast<int>(Layout.Width), static_cast<int>(Layout.Height),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(ChartPalette::Color(ChartPalette::Background));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    step(painter);
    painter.end();
    return image;
  }
  QImage DrawOverlay(const core::Overlay& overlay) {
    const core::OverlayProjection projection = Projection();
    return Draw([&](QPainter& p) { Renderer.DrawOverlay(p, overlay, projection, Layout); });
  }
};

// The pixel row a 1 px line at y covers.
inline int RowOf(double y) { return vc::test::CoveredPixels(0, y - 0.5, 1, y + 0.5).top(); }

inline bool IsBackground(QRgb pixel) { return pixel == ChartPalette::Background; }

// Pixels of the rectangle that are not the chart background.
inline int InkIn(const QImage& image, const QRect& rect) {
  return vc::test::CountPixels(image, rect, [](QRgb p) { return !IsBackground(p); });
}

// Pixels of the rectangle within `distance` of the colour.
inline int PixelsNear(const QImage& image, const QRect& rect, QRgb color, int distance = 40) {
  return vc::test::CountPixels(
      image, rect, [&](QRgb p) { return vc::test::ColorDistance(p, color) <= distance; });
}

// Equal but for the rounding of a blend.
inline bool Near(QRgb a, QRgb b) { return vc::test::ColorDistance(a, b) <= 1; }

// The colour drawn with its alpha over the chart background.
inline QRgb OnBackground(QRgb color) { return vc::test::Blend(color, ChartPalette::Background); }

}  // namespace vc::render::test
