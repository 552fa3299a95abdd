// The two chart styles without footprint columns: a line through the closes and Heikin-Ashi
// candles.
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <vector>

#include "core/marketdata/HeikinAshi.h"
#include "core/marketdata/PriceMath.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

using core::FootprintLayout;
using core::PriceMath;

constexpr double LineWidth = 1.8;
// Heikin-Ashi bars smooth over the bars before them: start this many candles before the first
// visible one so that the first visible bars have settled.
constexpr int32_t HeikinAshiWarmUp = 100;

double CentreOf(const FootprintLayout& layout, int32_t index) {
  return layout.ColumnLeft(index) + layout.ColumnWidth / 2;
}

// The top edge of the price's row. Callers add half a RowHeight to reach its middle, or a whole
// one to reach its bottom edge.
double TopOfPrice(const FootprintLayout& layout, double price) {
  return layout.TicksToTop(PriceMath::PriceToTicks(price, layout.TickSize));
}

// Joins the closes of candles start to end - 1. The caller has already clamped both indices to the
// list; a single candle yields only a moveTo, so no line appears.
void DrawLine(QPainter& painter, const core::CandleList& candles, const FootprintLayout& layout,
              int32_t start, int32_t end) {
  QPainterPath path;
  for (int32_t i = start; i < end; ++i) {
    const QPointF point(CentreOf(layout, i),
                        TopOfPrice(layout, candles[i].Close) + layout.RowHeight / 2);
    if (i == start) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  PainterSave line(painter);
  QPen pen(ChartPalette::Color(ChartPalette::StyledLine), LineWidth, Qt::SolidLine, Qt::FlatCap,
           Qt::RoundJoin);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

void DrawHeikinAshi(QPainter& painter, const core::CandleList& candles,
                    const FootprintLayout& layout, int32_t start, int32_t end) {
  // Computing begins at first but drawing at start. With start 250, first is 150, so bars[0]
  // belongs to candle 150 and candle 250 is found at bars[100].
  const int32_t first = FootprintRenderer::HeikinAshiFirstIndex(start);
  std::vector<core::HeikinAshiBar> input;
  input.reserve(static_cast<size_t>(end - first));
  for (int32_t i = first; i < end; ++i) {
    const core::FrozenCandle& candle = candles[i];
    input.push_back({candle.Open, candle.High, candle.Low, candle.Close});
  }
  const std::vector<core::HeikinAshiBar> bars = core::HeikinAshi::Compute(input);
  // Bodies take 60 % of the column, held between 2 and 24 px: a 30 px column gives 18, a 50 px one
  // 24.
  const double body_width = std::clamp(layout.ColumnWidth * 0.6, 2.0, 24.0);
  for (int32_t i = start; i < end; ++i) {
    const core::HeikinAshiBar& bar = bars[static_cast<size_t>(i - first)];
    // A bar that closes where it opened counts as up.
    const QColor color =
        ChartPalette::Color(bar.Open <= bar.Close ? ChartPalette::Up : ChartPalette::Down);
    const double cx = CentreOf(layout, i);
    // The wick is drawn before the body, which then covers its middle part.
    PixelShapes::StrokeVertical(painter, cx, TopOfPrice(layout, bar.High),
                                TopOfPrice(layout, bar.Low) + layout.RowHeight, color);
    const double top = TopOfPrice(layout, std::max(bar.Open, bar.Close));
    // The body includes the rows of both open and close: row tops of 100 and 130 with a RowHeight
    // of 10 give a height of 40. Equal prices give one row, and never less than 1 px.
    const double height =
        std::max(1.0, TopOfPrice(layout, std::min(bar.Open, bar.Close)) + layout.RowHeight - top);
    PixelShapes::Fill(painter, QRectF(cx - body_width / 2, top, body_width, height), color);
  }
}

}  // namespace

// Goes back by the warm-up but not past the first candle: 250 gives 150, and 60 gives 0.
int32_t FootprintRenderer::HeikinAshiFirstIndex(int32_t start_index) {
  return start_index > HeikinAshiWarmUp ? start_index - HeikinAshiWarmUp : 0;
}

void FootprintRenderer::DrawStyledCandles(QPainter& painter, const core::CandleList& candles,
                                          const FootprintLayout& layout) {
  const int32_t start = std::max(layout.StartIndex, 0);
  const int32_t end = std::min(layout.EndIndex, candles.Count());
  if (start >= end) return;
  // Read once per call, so one pass never mixes two styles. Any style other than HeikinAshi gets
  // the line.
  if (Style.load(std::memory_order_relaxed) == core::ChartStyle::HeikinAshi) {
    DrawHeikinAshi(painter, candles, layout, start, end);
  } else {
    DrawLine(painter, candles, layout, start, end);
  }
}

}  // namespace vc::render
