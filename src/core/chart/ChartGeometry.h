#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "core/chart/ChartView.h"
#include "core/chart/FootprintLayout.h"
#include "core/marketdata/CandleList.h"

namespace vc::core {

// The candles a chart shows: [Start, End) of the candle list, after LeftPad empty columns.
struct CandleWindow {
  int32_t Start = 0;
  int32_t End = 0;
  int32_t LeftPad = 0;

  bool operator==(const CandleWindow&) const = default;
};

// The arithmetic between a chart's candles and its pixels. Pure functions of their arguments,
// callable from any thread; only Compute also reads and writes the caller's followed price.
// Widths are device-independent pixels; w is the control's width, n a candle count.
class ChartGeometry {
 public:
  static constexpr double PriceAxisWidth = 78;
  static constexpr double TimeAxisHeight = 26;
  static constexpr double SummaryHeight = 34;
  static constexpr double BaseColumnWidth = 112;
  static constexpr double ColumnGap = 2;
  static constexpr double BaseCandleBodyWidth = 10;
  static constexpr double CandleOnlyPitchPerZoom = 40;
  static constexpr double CandleOnlyBodyShare = 0.7;
  static constexpr double CandleOnlyMinBodyWidth = 2;
  static constexpr double BaseRowHeight = 15;
  static constexpr double MinZoom = 0.01;
  static constexpr double MaxZoom = 3;
  static constexpr double DefaultZoom = 1.2;
  static constexpr double VolumePanelHeightRatio = 0.14;
  static constexpr double VolumePanelMinHeight = 32;
  static constexpr double VolumePanelMaxHeight = 80;
  static constexpr double OscillatorPanelHeightRatio = 0.15;
  static constexpr double OscillatorPanelMinHeight = 70;
  static constexpr double OscillatorPanelMaxHeight = 140;
  static constexpr double OscillatorMaxShare = 0.5;
  static constexpr double FollowBandShare = 0.3;
  static constexpr double AutoFitFillRatio = 0.9;
  static constexpr double MinVerticalScale = 0.001;
  static constexpr double MaxVerticalScale = 100;

  // Distance between neighbouring columns. Continuous across the footprint threshold: plain
  // candles get 40 px per zoom unit, footprint columns 114 from zoom 0.5 on, and the pitch
  // grows linearly from 10.4 to 57 in between.
  static double ColumnPitch(double zoom);
  static double ColumnWidth(double zoom);
  static double BodyWidth(double zoom);
  static double VolumePanelHeight(double height);
  // Total height of the oscillator panels; 0 when panels < 1.
  static double OscillatorHeight(double height, int32_t panels);

  // Whole columns that fit left of the price axis, at least 1.
  static int32_t ColumnsThatFit(double width, double zoom);
  // Pixels left over at the left edge so that the columns end flush at the price axis.
  static double RightFlushInset(double width, double zoom);
  // The largest zoom (0.01 … 3) at which candle_count columns fit.
  static double ZoomToFit(int32_t candle_count, double width);
  static CandleWindow VisibleWindow(int32_t candle_count, double width, const ChartView& view);
  // (Start, End) of VisibleWindow.
  static std::pair<int32_t, int32_t> VisibleRange(int32_t candle_count, double width,
                                                  const ChartView& view);
  // FurthestPast(n) = max(n - 1, 0): the largest useful ScrollCandles.
  static int32_t FurthestPast(int32_t candle_count);
  // Scroll limited so that at least the newest candle (scrolled right) or the oldest candle
  // (scrolled left) stays on screen.
  static double ClampScroll(double scroll, int32_t candle_count, double width, double zoom);

  // The ScrollCandles that keeps the candle under pointer_x in place when the zoom changes from
  // view.Zoom to zoom_after.
  static double ScrollKeepingPointer(int32_t candle_count, double width, const ChartView& view,
                                     double zoom_after, double pointer_x);
  // The VerticalOffsetTicks that keeps the price under pointer_y in place when the row height
  // changes to new_row_height.
  static double VerticalOffsetKeepingPointer(const FootprintLayout& layout, double offset_before,
                                             double new_row_height, double pointer_y);

  // The layout of one frame, or nothing to draw (no visible candle, a control no wider than the
  // price axis, no height, or no positive tick size). followed_price belongs to the caller and
  // survives between frames: while the candles do not fit vertically the view follows it, and it
  // moves only as far as needed to keep the last price within the central band of the rows.
  static std::optional<FootprintLayout> Compute(const CandleList& candles, double tick_size,
                                                double width, double height, const ChartView& view,
                                                std::optional<double>& followed_price,
                                                int32_t oscillator_panels);
};

}  // namespace vc::core
