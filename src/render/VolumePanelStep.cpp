// The volume panel under the price area: a bar per visible candle coloured by its delta, and
// over it the panel bars of the indicators around the panel's middle.
#include <algorithm>
#include <cmath>

#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/OverlayColumns.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

constexpr double VolumeHeadroom = 6;  // the tallest bar stops short of the panel's top
constexpr double VolumeFloor = 2;     // bars stand this far above the panel's bottom
constexpr double VolumeBarShare = 0.7;
constexpr int VolumeAlpha = 190;
constexpr double PanelBarShare = 0.3;
constexpr double MinPanelBarWidth = 2;
constexpr double PanelBarInset = 3;  // a value of ±1 ends this far inside the panel
constexpr int BaselineAlpha = 90;
constexpr int EmphasisAlpha = 210;

}  // namespace

// Goes over the visible candles twice: the first pass finds the largest shown volume, the second
// draws the bars against it. The scale therefore follows what is on screen, and a candle's bar may
// change height when the view scrolls.
void FootprintRenderer::DrawVolumePanel(QPainter& painter, const core::CandleList& candles,
                                        const core::FootprintLayout& layout) {
  // Written as a negated comparison so that a NaN height returns here too, not just zero or a
  // negative one.
  if (!(layout.VolumeHeight > 0)) return;
  const double top = layout.VolumeTop();
  PixelShapes::StrokeHorizontal(painter, top, 0, layout.Width,
                                ChartPalette::Color(ChartPalette::Grid));
  // The layout's range may run past either end of the list, so it is cut to the candles that
  // exist; the end is exclusive. With no candles neither loop runs and max stays 0.
  const int32_t start = std::max(layout.StartIndex, 0);
  const int32_t end = std::min(layout.EndIndex, candles.Count());
  double max = 0;
  for (int32_t i = start; i < end; ++i) max = std::max(max, candles[i].ShownVolume());
  // Keeps max from being a zero divisor below. The separating line is already drawn by then, so a
  // panel without volume still shows its top edge.
  if (!(max > 0)) return;

  const QColor up = ChartPalette::WithAlpha(ChartPalette::Up, VolumeAlpha);
  const QColor down = ChartPalette::WithAlpha(ChartPalette::Down, VolumeAlpha);
  const QColor no_detail = ChartPalette::WithAlpha(ChartPalette::VolumeWithoutDetail, VolumeAlpha);
  // For a height of 100 and a max of 500 the scale is 0.188: the tallest bar is 94 high, stands at
  // 98 below the panel's top and so ends 4 below it.
  const double scale = (layout.VolumeHeight - VolumeHeadroom) / max;
  const double width = layout.ColumnWidth * VolumeBarShare;
  const double floor = top + layout.VolumeHeight - VolumeFloor;
  for (int32_t i = start; i < end; ++i) {
    // A delta of exactly 0 takes the up colour.
    const core::FrozenCandle& candle = candles[i];
    // A history bar without trade detail has volume but no delta to colour it by.
    const QColor& color = candle.TotalVolume > 0 ? (candle.Delta >= 0 ? up : down) : no_detail;
    // Centres the bar in its column: a column 10 wide gets a bar 7 wide with 1.5 free on each
    // side.
    const double left = layout.ColumnLeft(i) + (layout.ColumnWidth - width) / 2;
    PixelShapes::Fill(
        painter,
        QRectF(QPointF(left, floor - candle.ShownVolume() * scale), QPointF(left + width, floor)),
        color);
  }
}

// All overlays share one baseline at half the panel's height. The flag is passed by reference
// through each call, so the line is drawn once at most, and not at all when no overlay has panel
// bars.
void FootprintRenderer::DrawIndicatorPanelBars(QPainter& painter,
                                               const core::ChartSnapshot& snapshot,
                                               const core::FootprintLayout& layout) {
  const double bar_seconds = OverlayColumns::BarSeconds(snapshot);
  if (!(layout.VolumeHeight > 0) || snapshot.Overlays.empty() ||
      !OverlayColumns::CanProject(snapshot.Candles, layout, bar_seconds)) {
    return;
  }
  const core::OverlayProjection projection(snapshot.Candles, layout, bar_seconds);
  const double baseline = layout.VolumeTop() + layout.VolumeHeight * 0.5;
  bool baseline_drawn = false;
  for (const core::IndicatorOverlay& indicator : snapshot.Overlays) {
    // Closed bars go first, so a live bar in the same column is painted over them.
    DrawPanelBars(painter, *indicator.Closed, projection, layout, baseline, baseline_drawn);
    DrawPanelBars(painter, *indicator.Live, projection, layout, baseline, baseline_drawn);
  }
}

void FootprintRenderer::DrawPanelBars(QPainter& painter, const core::Overlay& overlay,
                                      const core::OverlayProjection& projection,
                                      const core::FootprintLayout& layout, double baseline,
                                      bool& baseline_drawn) {
  if (overlay.PanelBars.empty()) return;
  // Drawn before the first bar, so that the bars lie on top of the line.
  if (!baseline_drawn) {
    PixelShapes::StrokeHorizontal(painter, baseline, 0, layout.AxisLeft,
                                  ChartPalette::WithAlpha(ChartPalette::MutedText, BaselineAlpha));
    baseline_drawn = true;
  }
  // A column 20 wide gives a bar of 6; one 5 wide would give 1.5 and is raised to 2, so bars stay
  // visible when zoomed out.
  const double width = std::max(MinPanelBarWidth, layout.ColumnWidth * PanelBarShare);
  // A height of 100 gives a reach of 47, so a value of 0.5 asks for 23.5 before Pulled is applied.
  const double reach = layout.VolumeHeight * 0.5 - PanelBarInset;
  const QColor emphasis = ChartPalette::WithAlpha(0xFFFFFFFF, EmphasisAlpha);
  const QColor outline = ChartPalette::Color(ChartPalette::PanelBarOutline);
  // EndIndex is exclusive, hence the last visible column is EndIndex - 1. Bars ruled out by time
  // skip the index lookup below.
  const OverlayColumns::ColumnTimes outside =
      OverlayColumns::TimesAround(projection.Candles(), layout.StartIndex, layout.EndIndex - 1);
  for (const core::PanelBar& bar : overlay.PanelBars) {
    if (outside.Excludes(bar.Time)) continue;
    const int32_t i = OverlayColumns::IndexOf(projection, bar.Time);
    // A NaN or infinite value would give a rectangle without usable corners.
    if (!OverlayColumns::IsVisible(i, layout) || !std::isfinite(bar.Value)) continue;
    const double left = layout.ColumnLeft(i) + layout.ColumnWidth / 2 - width / 2;
    const double h = OverlayColumns::Pulled(std::fabs(bar.Value) * reach);
    // Y grows downwards, so positive values are subtracted from the baseline. Both branches name
    // the upper left corner first, which keeps the rectangle's height from being negative. A value
    // of 0 takes the upper branch.
    const QRectF rect = bar.Value >= 0
                            ? QRectF(QPointF(left, baseline - h), QPointF(left + width, baseline))
                            : QRectF(QPointF(left, baseline), QPointF(left + width, baseline + h));
    PixelShapes::Fill(painter, rect, ColorOf(bar.Color));
    PixelShapes::StrokeRect(painter, rect, bar.Emphasized ? emphasis : outline);
  }
}

}  // namespace vc::render
