// Candle columns: a thin candle at the left of each column and, beside it, one footprint cell
// per traded price with the volume sold at the bid, the volume bought at the ask and their
// difference. Closed columns are recorded once and replayed from the picture cache.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "core/marketdata/FrozenCandle.h"
#include "core/marketdata/PriceMath.h"
#include "core/util/Rounding.h"
#include "render/ChartPalette.h"
#include "render/ColumnKey.h"
#include "render/FootprintRenderer.h"
#include "render/NumberText.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

using core::FootprintLayout;
using core::FrozenCandle;
using core::ImbalanceRules;
using core::PriceMath;

constexpr double CellGap = 4;             // between the candle body and the cells
constexpr double NumberLaneShare = 0.34;  // half of the two number lanes; the delta takes 32 %
constexpr double LaneMargin = 2;          // of the sell and buy numbers from their lane boundary
constexpr double DeltaMargin = 3;         // of the delta from the cell's right edge
constexpr int MinCellAlpha = 25;
constexpr int CellAlphaRange = 90;
constexpr int DeltaBarAlpha = 230;
// Room around a column layer for what stands out of the column: the candle's point-of-control
// mark reaches 2 px past the body on either side, the point-of-control box's stroke half a pixel
// above the top row.
constexpr double LayerMargin = 2;

// The row arithmetic of a column drawn with a given top row.
struct Rows {
  double RowHeight;
  double TickSize;
  int32_t TopRow;

  int32_t Ticks(double price) const { return PriceMath::PriceToTicks(price, TickSize); }
  // y of the top edge of the row of t.
  double TopOf(int32_t ticks) const {
    return (static_cast<double>(TopRow) - static_cast<double>(ticks)) * RowHeight;
  }
};

// Share of the candle's peak level volume; 0 when the candle holds no volume at all.
double ShareOfPeak(double volume, double peak) { return peak > 0 ? volume / peak : 0; }

// Device pixels per chart pixel of the painter.
double PixelScaleOf(const QPainter& painter) {
  const double scale = std::abs(painter.deviceTransform().m11());
  return scale > 0 && std::isfinite(scale) ? scale : 1;
}

// Where a column layer goes: a whole device pixel, plus the sub-pixel phase of the column's
// true position, at which its shapes are drawn into the layer. An image is blitted at whole
// pixels, so without the phase every column would round its edges on its own and a price row
// could stand a pixel higher in one column than in the next.
struct LayerPlacement {
  QPointF Origin;  // chart pixels, on a whole device pixel
  QPointF Phase;   // device pixels, each in [0, 1)
};

// Where the layer of the candle's column at x goes: DrawOnLayer puts the column's left edge and
// the candle's high row the margin inside the layer's top left.
LayerPlacement PlaceLayer(const QPainter& painter, const FrozenCandle& candle, double x,
                          const FootprintLayout& layout) {
  const QPointF chart(
      x - LayerMargin,
      layout.TicksToTop(PriceMath::PriceToTicks(candle.High, layout.TickSize)) - LayerMargin);
  const QTransform& transform = painter.deviceTransform();
  const QPointF device = transform.map(chart);
  bool invertible = false;
  const QTransform inverse = transform.inverted(&invertible);
  if (!invertible || !std::isfinite(device.x()) || !std::isfinite(device.y())) {
    return {chart, QPointF(0, 0)};
  }
  const QPointF whole(std::floor(device.x()), std::floor(device.y()));
  return {inverse.map(whole), device - whole};
}

}  // namespace

FootprintRenderer::ColumnSwitches FootprintRenderer::Switches() const {
  return {FootprintMode.load(std::memory_order_relaxed),
          ShowCandlePointOfControl.load(std::memory_order_relaxed)};
}

void FootprintRenderer::DrawClosedColumn(QPainter& painter, const core::FrozenCandlePtr& candle,
                                         double x, const FootprintLayout& layout,
                                         const GlyphFont& cell_font) {
  const double height = ColumnHeight(*candle, layout);
  const ColumnSwitches switches = Switches();
  // An extreme vertical zoom would record a huge picture of a column mostly off screen.
  if (!(height <= MaxRecordedColumnHeight)) {
    DrawColumn(painter, *candle, x, layout, cell_font, layout.HighestTicks, switches);
    return;
  }
  const double scale = PixelScaleOf(painter);
  const LayerPlacement place = PlaceLayer(painter, *candle, x, layout);
  const ColumnKey key{candle,
                      layout.ColumnWidth,
                      layout.RowHeight,
                      layout.ShowNumbers,
                      layout.ShowFootprint,
                      switches.FootprintMode,
                      switches.ShowCandlePointOfControl,
                      scale,
                      place.Phase.x(),
                      place.Phase.y()};
  const QImage picture = pictures_.GetOrRecord(key, [&] {
    QImage image;
    DrawOnLayer(image, *candle, layout, cell_font, height, scale, place.Phase, switches);
    return image;
  });
  painter.drawImage(place.Origin, picture);
}

void FootprintRenderer::DrawNewestColumn(QPainter& painter, const FrozenCandle& candle, double x,
                                         const FootprintLayout& layout,
                                         const GlyphFont& cell_font) {
  const double height = ColumnHeight(candle, layout);
  const ColumnSwitches switches = Switches();
  if (!(height <= MaxRecordedColumnHeight)) {
    DrawColumn(painter, candle, x, layout, cell_font, layout.HighestTicks, switches);
    return;
  }
  const LayerPlacement place = PlaceLayer(painter, candle, x, layout);
  DrawOnLayer(newest_layer_, candle, layout, cell_font, height, PixelScaleOf(painter), place.Phase,
              switches);
  painter.drawImage(place.Origin, newest_layer_);
}

double FootprintRenderer::ColumnHeight(const FrozenCandle& candle, const FootprintLayout& layout) {
  const int32_t high = PriceMath::PriceToTicks(candle.High, layout.TickSize);
  const int32_t low = PriceMath::PriceToTicks(candle.Low, layout.TickSize);
  return (static_cast<double>(high) - low + 1) * layout.RowHeight;
}

void FootprintRenderer::DrawOnLayer(QImage& layer, const FrozenCandle& candle,
                                    const FootprintLayout& layout, const GlyphFont& cell_font,
                                    double height, double scale, QPointF phase,
                                    ColumnSwitches switches) {
  // The layer covers the cull rectangle (0, 0, ColumnWidth + 1, height + 1), the candle's high
  // row at the top and its left edge at x = 0, with the margin around it, moved by the phase
  // (under a device pixel); one of the right size is reused.
  const QSize size(
      core::SaturatingToInt32(std::ceil((layout.ColumnWidth + 1 + 2 * LayerMargin) * scale + 1)),
      core::SaturatingToInt32(std::ceil((height + 1 + 2 * LayerMargin) * scale + 1)));
  if (layer.size() != size || layer.devicePixelRatio() != scale) {
    layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
  }
  if (layer.isNull()) return;  // nothing to draw on: a column without width
  layer.fill(Qt::transparent);
  QPainter recorder(&layer);
  recorder.setRenderHint(QPainter::TextAntialiasing, true);
  recorder.translate(phase.x() / scale + LayerMargin, phase.y() / scale + LayerMargin);
  DrawColumn(recorder, candle, 0, layout, cell_font,
             PriceMath::PriceToTicks(candle.High, layout.TickSize), switches);
}

void FootprintRenderer::DrawCandleColumn(QPainter& painter, const FrozenCandle& candle, double x,
                                         const FootprintLayout& layout, const GlyphFont& cell_font,
                                         int32_t top_row) {
  DrawColumn(painter, candle, x, layout, cell_font, top_row, Switches());
}

void FootprintRenderer::DrawColumn(QPainter& painter, const FrozenCandle& candle, double x,
                                   const FootprintLayout& layout, const GlyphFont& cell_font,
                                   int32_t top_row, ColumnSwitches switches) {
  const Rows rows{layout.RowHeight, layout.TickSize, top_row};
  const QColor color =
      ChartPalette::Color(candle.IsBullish() ? ChartPalette::Up : ChartPalette::Down);
  PixelShapes::StrokeVertical(painter, x + layout.BodyWidth / 2,
                              rows.TopOf(rows.Ticks(candle.High)),
                              rows.TopOf(rows.Ticks(candle.Low)) + layout.RowHeight, color);
  const double body_top = rows.TopOf(rows.Ticks(std::max(candle.Open, candle.Close)));
  const double body_bottom =
      rows.TopOf(rows.Ticks(std::min(candle.Open, candle.Close))) + layout.RowHeight;
  PixelShapes::Fill(
      painter, QRectF(QPointF(x, body_top), QPointF(x + layout.BodyWidth, body_bottom)), color);

  const double cell_width = layout.ColumnWidth - layout.BodyWidth - CellGap;
  if (switches.FootprintMode && layout.ShowFootprint && candle.LevelCount() > 0 && cell_width > 0) {
    DrawCells(painter, candle, x, layout, cell_font, top_row);
    return;
  }
  if (switches.ShowCandlePointOfControl && candle.PointOfControlTicks) {
    DrawCandlePointOfControl(painter, x, layout.BodyWidth,
                             rows.TopOf(*candle.PointOfControlTicks) + layout.RowHeight / 2);
  }
}

void FootprintRenderer::DrawCells(QPainter& painter, const FrozenCandle& candle, double x,
                                  const FootprintLayout& layout, const GlyphFont& cell_font,
                                  int32_t top_row) {
  const Rows rows{layout.RowHeight, layout.TickSize, top_row};
  const double cell_width = layout.ColumnWidth - layout.BodyWidth - CellGap;
  const double cell_left = x + layout.BodyWidth + CellGap;
  const double half = NumberLaneShare * cell_width;
  const double peak = candle.PeakLevelVolume;
  const double row_height = layout.RowHeight;
  const double bar_height = std::max(1.0, row_height - 1);
  // Centres the numbers in their row: ascent and descent both count down from the baseline.
  const double baseline = row_height / 2 + (cell_font.Ascent() - cell_font.Descent()) / 2;
  const GlyphFont* bold = layout.ShowNumbers ? &CellGlyphs(cell_font.PixelSize(), true) : nullptr;

  const auto ticks = candle.LevelTicks();
  const auto buys = candle.BuyVolumes();
  const auto sells = candle.SellVolumes();
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int32_t t = ticks[i];
    const double buy = buys[i];
    const double sell = sells[i];
    const double delta = buy - sell;
    const double row_top = rows.TopOf(t);
    const double share = ShareOfPeak(buy + sell, peak);

    if (layout.ShowNumbers) {
      const int alpha =
          std::clamp(core::SaturatingToInt32(share * CellAlphaRange + MinCellAlpha), 0, 255);
      PixelShapes::Fill(painter, QRectF(cell_left, row_top, cell_width, row_height - 1),
                        ChartPalette::WithAlpha(ChartPalette::CellBackground, alpha));
      const double y = row_top + baseline;

      const bool sell_stack = candle.IsInSellStack(t, ImbalanceRules::StackedLevels);
      painter.setPen(sell_stack ? sell_imbalance_pen_ : text_pen_);
      (sell_stack ? *bold : cell_font)
          .Draw(painter, cell_left + half - LaneMargin, y, NumberText::Plain(sell),
                TextAlign::Right);

      const bool buy_stack = candle.IsInBuyStack(t, ImbalanceRules::StackedLevels);
      painter.setPen(buy_stack ? up_pen_ : text_pen_);
      (buy_stack ? *bold : cell_font)
          .Draw(painter, cell_left + half + LaneMargin, y, NumberText::Plain(buy), TextAlign::Left);

      painter.setPen(delta > 0 ? up_pen_ : delta < 0 ? down_pen_ : muted_pen_);
      cell_font.Draw(painter, cell_left + cell_width - DeltaMargin, y, NumberText::Signed(delta),
                     TextAlign::Right);
    } else {
      PixelShapes::Fill(painter,
                        QRectF(cell_left, row_top, std::max(1.0, cell_width * share), bar_height),
                        ChartPalette::Color(ChartPalette::CellVolumeBar));
      const double delta_share = ShareOfPeak(std::fabs(delta), peak);
      PixelShapes::Fill(
          painter, QRectF(cell_left, row_top, std::max(1.0, delta_share * cell_width), bar_height),
          ChartPalette::WithAlpha(delta >= 0 ? ChartPalette::Up : ChartPalette::Down,
                                  DeltaBarAlpha));
    }
  }

  if (candle.PointOfControlTicks) {
    const double top = rows.TopOf(*candle.PointOfControlTicks);
    PixelShapes::StrokeRect(
        painter,
        QRectF(QPointF(cell_left, top), QPointF(cell_left + cell_width, top + row_height - 1)),
        ChartPalette::Color(ChartPalette::PointOfControl));
  }
}

void FootprintRenderer::DrawCandlePointOfControl(QPainter& painter, double x, double body_width,
                                                 double y) {
  PixelShapes::StrokeHorizontal(painter, y, x - 2, x + body_width + 2,
                                ChartPalette::Color(ChartPalette::PointOfControl), 2);
}

}  // namespace vc::render
