/*
 * Converts zoom, scroll and panel size into the columns, rows and prices of a candle chart.
 * ColumnPitch is the base of the horizontal side: the column count, the window of candles, the
 * zoom fit and the scroll that keeps the pointer in place derive from it. Compute builds on these
 * and adds the vertical side, whose rows are one tick each. The one value carried between calls is
 * followed_price, which the caller holds and passes to Compute again so that the view stays
 * steady.
 */
#include "core/chart/ChartGeometry.h"

#include <algorithm>
#include <limits>

#include "core/chart/ZoomDetail.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// Narrowest candle body beside footprint cells.
constexpr double kMinFootprintBodyWidth = 4;
// From this zoom on footprint columns have their full pitch of 114 px per zoom unit.
constexpr double kFullFootprintZoom = 0.5;
constexpr int kZoomToFitSteps = 40;

}  // namespace

double ChartGeometry::ColumnPitch(double zoom) {
  if (!ZoomDetail::ShowsFootprint(zoom)) return zoom * CandleOnlyPitchPerZoom;
  if (zoom >= kFullFootprintZoom) return zoom * (BaseColumnWidth + ColumnGap);
  // Blend from the plain-candle pitch at the threshold (0.26 x 40 = 10.4) to the full pitch at
  // zoom 0.5 (0.5 x 114 = 57), so the columns never jump when the cells appear.
  return 10.4 + 46.6 * std::clamp((zoom - 0.26) / 0.24, 0.0, 1.0);
}

double ChartGeometry::ColumnWidth(double zoom) {
  if (ZoomDetail::ShowsFootprint(zoom)) return ColumnPitch(zoom) - ColumnGap * zoom;
  return std::max(CandleOnlyMinBodyWidth, ColumnPitch(zoom) * CandleOnlyBodyShare);
}

double ChartGeometry::BodyWidth(double zoom) {
  if (!ZoomDetail::ShowsFootprint(zoom)) return ColumnWidth(zoom);
  // Never narrower than a plain candle at the footprint threshold, so the body does not shrink
  // when the cells appear.
  const double threshold_candle = CandleOnlyBodyShare * 10.4;
  return std::max({zoom * BaseCandleBodyWidth, kMinFootprintBodyWidth, threshold_candle});
}

double ChartGeometry::VolumePanelHeight(double height) {
  return std::clamp(height * VolumePanelHeightRatio, VolumePanelMinHeight, VolumePanelMaxHeight);
}

// Each panel gets the same clamped height, but together they take at most OscillatorMaxShare of
// the whole, so many panels are squeezed.
double ChartGeometry::OscillatorHeight(double height, int32_t panels) {
  if (panels < 1) return 0;
  const double one = std::clamp(height * OscillatorPanelHeightRatio, OscillatorPanelMinHeight,
                                OscillatorPanelMaxHeight);
  return std::min(one * panels, height * OscillatorMaxShare);
}

// Never below 1, even when the price axis takes the whole width. At zoom 0.5 a plot 570 px wide
// holds 570 / 57 = 10 columns.
int32_t ChartGeometry::ColumnsThatFit(double width, double zoom) {
  return std::max(1, SaturatingToInt32((width - PriceAxisWidth) / ColumnPitch(zoom)));
}

double ChartGeometry::RightFlushInset(double width, double zoom) {
  return std::max(0.0, width - PriceAxisWidth - ColumnPitch(zoom) * ColumnsThatFit(width, zoom));
}

// Bisects for the highest zoom at which the candles fit, which works because ColumnPitch grows
// with zoom. The loop keeps ColumnPitch(low) <= per < ColumnPitch(high), so returning low errs on
// the side of fitting.
double ChartGeometry::ZoomToFit(int32_t candle_count, double width) {
  const double per = (width - PriceAxisWidth) / std::max(candle_count, 1);
  if (per >= ColumnPitch(MaxZoom)) return MaxZoom;
  if (ColumnPitch(MinZoom) >= per) return MinZoom;
  double low = MinZoom;
  double high = MaxZoom;
  for (int step = 0; step < kZoomToFitSteps; ++step) {
    const double mid = (low + high) / 2;
    if (per >= ColumnPitch(mid)) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

// A negative scroll leaves empty columns on the right. With 100 candles and 10 columns, scroll 5
// gives 85 to 95, and scroll -3 gives 93 to 100 with three columns empty. With 4 candles and
// scroll 0 the window is 0 to 4 and LeftPad is 6.
CandleWindow ChartGeometry::VisibleWindow(int32_t candle_count, double width,
                                          const ChartView& view) {
  const int64_t fit = ColumnsThatFit(width, view.Zoom);
  const double scroll = ClampScroll(view.ScrollCandles, candle_count, width, view.Zoom);
  // In 64 bits, since taking a negative scroll from a large count could overflow 32.
  const int64_t end = std::max<int64_t>(1, int64_t{candle_count} - SaturatingToInt32(scroll));
  const int64_t start = std::max<int64_t>(0, end - fit);
  const int64_t pad = std::max<int64_t>(0, fit - end);
  return {static_cast<int32_t>(start), static_cast<int32_t>(std::min<int64_t>(end, candle_count)),
          static_cast<int32_t>(pad)};
}

std::pair<int32_t, int32_t> ChartGeometry::VisibleRange(int32_t candle_count, double width,
                                                        const ChartView& view) {
  const CandleWindow window = VisibleWindow(candle_count, width, view);
  return {window.Start, window.End};
}

int32_t ChartGeometry::FurthestPast(int32_t candle_count) { return std::max(candle_count - 1, 0); }

// The limits keep a candle in view whenever there is one: the first at the far past, the last with
// the other columns empty at the opposite end.
double ChartGeometry::ClampScroll(double scroll, int32_t candle_count, double width, double zoom) {
  const double lowest = -(static_cast<double>(ColumnsThatFit(width, zoom)) - 1);
  const double highest = FurthestPast(candle_count);
  return std::min(std::max(scroll, lowest), highest);
}

// Finds the candle position under the pointer, then the scroll that puts it there again. With 100
// candles, scroll 0 and the pointer 570 px left of the axis, going from pitch 57 to 114 gives
// anchor 100 - 10 = 90 and scroll 100 - (90 + 5) = 5. Rounding to whole candles can shift it by up
// to half a column.
double ChartGeometry::ScrollKeepingPointer(int32_t candle_count, double width,
                                           const ChartView& view, double zoom_after,
                                           double pointer_x) {
  const double to_axis = std::max(0.0, width - PriceAxisWidth - pointer_x);
  const double scroll = ClampScroll(view.ScrollCandles, candle_count, width, view.Zoom);
  const double end =
      static_cast<double>(std::max<int64_t>(1, int64_t{candle_count} - SaturatingToInt32(scroll)));
  const double anchor = end - to_axis / ColumnPitch(view.Zoom);
  const double scroll_after = candle_count - (anchor + to_axis / ColumnPitch(zoom_after));
  return ClampScroll(RoundHalfEven(scroll_after), candle_count, width, zoom_after);
}

// Undoes the top-row formula of Compute to get the centre, then solves it for the new offset. Rows
// 120 to 101, offset 0, row height 10 and pointer at 50 px give centre 110 and pointer price 115;
// with a plot of 200 px and new height 20 the offset is 115 + 2.5 - 5 - 110 = 2.5.
double ChartGeometry::VerticalOffsetKeepingPointer(const FootprintLayout& layout,
                                                   double offset_before, double new_row_height,
                                                   double pointer_y) {
  const int64_t rows = std::max<int64_t>(1, SaturatingToInt32(layout.PlotHeight / new_row_height));
  const int64_t shown_rows = int64_t{layout.HighestTicks} - layout.LowestTicks + 1;
  const double centre = static_cast<double>(layout.HighestTicks - shown_rows / 2) - offset_before;
  const double pointer_price = layout.HighestTicks - pointer_y / layout.RowHeight;
  return pointer_price + pointer_y / new_row_height - static_cast<double>(rows / 2) - centre;
}

std::optional<FootprintLayout> ChartGeometry::Compute(const CandleList& candles, double tick_size,
                                                      double width, double height,
                                                      const ChartView& view,
                                                      std::optional<double>& followed_price,
                                                      int32_t oscillator_panels) {
  const CandleWindow window = VisibleWindow(candles.Count(), width, view);
  // The negated comparisons refuse NaN as well.
  if (window.Start >= window.End || !(width > PriceAxisWidth) || !(height > 0) ||
      !(tick_size > 0)) {
    return std::nullopt;
  }

  const double volume = view.ShowVolumePanel ? VolumePanelHeight(height) : 0;
  const double oscillators = OscillatorHeight(height, oscillator_panels);
  // At least 1, because the fixed parts can exceed a small height.
  const double plot = std::max(1.0, height - TimeAxisHeight - SummaryHeight - volume - oscillators);

  double hi = -std::numeric_limits<double>::infinity();
  double lo = std::numeric_limits<double>::infinity();
  for (int32_t i = window.Start; i < window.End; ++i) {
    const FrozenCandle& candle = candles[i];
    hi = std::max(hi, candle.High);
    lo = std::min(lo, candle.Low);
  }
  // Plus 1 because both end rows count: high 100.5 and low 100 at tick 0.25 give 3.
  const double range = RoundHalfEven((hi - lo) / tick_size) + 1;  // in ticks

  const double base = view.Zoom * BaseRowHeight;
  double scale = view.VerticalScale;
  double offset = view.VerticalOffsetTicks;
  if (view.AutoFit) {
    // Solves base * scale * range = plot * AutoFitFillRatio for scale. The lower limit can still
    // leave more rows than fit, which the branch below handles.
    scale = std::clamp(plot * AutoFitFillRatio / range / base, MinVerticalScale, MaxVerticalScale);
    offset = 0;
  }
  const double row_height = base * scale;
  const int32_t rows = std::max(1, SaturatingToInt32(plot / row_height));

  double centre;
  if (range > rows) {
    // Too tall to fit: follow the last price, moving only when it leaves the central band.
    const double last = candles[window.End - 1].Close;
    if (!followed_price) followed_price = last;
    // A manual offset freezes the followed price, so new prices do not move a shifted view.
    if (offset == 0) {
      const double band = rows * tick_size * FollowBandShare;
      followed_price = std::clamp(*followed_price, last - band, last + band);
    }
    centre = *followed_price;
  } else {
    centre = (hi + lo) / 2;
    // Remembered so that following starts from this centre if the range later outgrows the rows.
    followed_price = centre;
  }

  // VerticalOffsetKeepingPointer relies on this same integer rows / 2, so the two must change
  // together.
  const double top = centre + offset * tick_size + (rows / 2) * tick_size;
  // Through the price once more, so the top row lands on the grid exactly as prices do.
  const int32_t highest = PriceMath::PriceToTicks(
      PriceMath::TicksToPrice(PriceMath::PriceToTicks(top, tick_size), tick_size), tick_size);
  // Both end rows are included: highest 120 with 20 rows gives 101. Subtracting in double avoids
  // integer overflow.
  const int32_t lowest = SaturatingToInt32(static_cast<double>(highest) - rows + 1);

  FootprintLayout layout;
  layout.StartIndex = window.Start;
  layout.EndIndex = window.End;
  layout.ColumnWidth = ColumnWidth(view.Zoom);
  layout.ColumnPitch = ColumnPitch(view.Zoom);
  layout.BodyWidth = BodyWidth(view.Zoom);
  layout.RowHeight = row_height;
  layout.PlotHeight = plot;
  layout.VolumeHeight = volume;
  layout.AxisLeft = width - PriceAxisWidth;
  layout.Width = width;
  layout.Height = height;
  layout.HighestTicks = highest;
  layout.LowestTicks = lowest;
  layout.TickSize = tick_size;
  layout.ShowNumbers =
      view.ShowContractNumbers && ZoomDetail::ShowsNumbers(view.Zoom, view.NumbersMinZoom);
  layout.ShowFootprint = ZoomDetail::ShowsFootprint(view.Zoom);
  layout.LeftPadColumns = window.LeftPad;
  layout.ShowBarStats = view.ShowBarStats;
  layout.ShowHud = view.ShowHud;
  layout.LeftInset = RightFlushInset(width, view.Zoom);
  layout.OscillatorHeight = oscillators;
  layout.OscillatorPanels = oscillators > 0 ? oscillator_panels : 0;
  return layout;
}

}  // namespace vc::core
