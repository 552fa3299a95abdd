// The user-marked volume-profile ranges over the candles, and the band of the range being marked.
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <optional>

#include "core/marketdata/PriceMath.h"
#include "core/util/NumberFormat.h"
#include "render/ChartPalette.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/OverlayColumns.h"
#include "render/PainterSave.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

using OverlayColumns::Pulled;

// Profile bars are at most this long in pixels, or 60 % of the box when that is shorter: a 200 px
// box allows 120 px, a 500 px box 220 px.
constexpr double MaxBar = 220;
constexpr double BarSpanShare = 0.6;
// A single-print band lower than this many pixels keeps its fill and edge but gets no text.
constexpr double MinLabelledPrint = 12;
constexpr double TextInset = 4;
constexpr double TextBelowMiddle = 4;
constexpr double LevelLabelAbove = 3;
constexpr double VwapWidth = 3;
constexpr double VwapLabelGap = 6;
constexpr double CloseCorner = 3;
constexpr double CrossWidth = 1.6;
constexpr double CrossInsetShare = 0.3;
constexpr double InstructionGap = 6;
constexpr double InstructionBaseline = 16;
// QRgb is laid out as 0xAARRGGBB, so this fill has an alpha of 0x28, or 40 of 255, and its edge
// one of 0xD2, or 210.
constexpr QRgb SinglePrintFill = 0x28C4A030;
constexpr QRgb SinglePrintEdge = 0xD2C4A030;
constexpr QRgb LowVolumeNodeFill = 0x3AFF00FF;
constexpr QRgb LowVolumeNodeEdge = 0xFFFF00FF;
constexpr QRgb CloseBackground = 0xEBB03838;

// Built from two corners rather than a corner and a size, so each edge passes through Pulled on
// its own.
QRectF ToQt(const RangeRect& rect) {
  return QRectF(QPointF(Pulled(rect.Left), Pulled(rect.Top)),
                QPointF(Pulled(rect.Right), Pulled(rect.Bottom)));
}

// The decimals of the instrument's tick, or of the layout's without an instrument.
int DecimalsOf(const core::ChartSnapshot& snapshot, const core::FootprintLayout& layout) {
  return core::PriceMath::DecimalsOf(snapshot.Instrument ? snapshot.Instrument->TickSize
                                                         : layout.TickSize);
}

// The fill goes first so that the dashed edge stays visible over it. Finished ranges and the
// pending band share this look.
void FillAndDash(QPainter& painter, const QRectF& rect) {
  PixelShapes::Fill(painter, rect, ChartPalette::Color(ChartPalette::RangeBoxFill));
  DrawingStrokes::AliasedRect(painter, rect, ChartPalette::Color(ChartPalette::RangeBoxEdge), 1,
                              DashedEffect);
}

}  // namespace

// Ranges are drawn in list order, so a later one lies over an earlier one where they overlap.
// Within a range the close button comes last, which keeps it above the range's own bars, lines and
// labels.
void FootprintRenderer::DrawRangeProfiles(QPainter& painter, const core::ChartSnapshot& snapshot,
                                          const core::FootprintLayout& layout) {
  const std::vector<core::RangeProfileView>& ranges = snapshot.Ranges();
  const double bar_seconds = OverlayColumns::BarSeconds(snapshot);
  // CanProject is asked with the same candles, layout and bar length that the projection is then
  // built from, so keep this test ahead of the constructor.
  if (ranges.empty() || !OverlayColumns::CanProject(snapshot.Candles, layout, bar_seconds)) {
    return;
  }
  const core::OverlayProjection projection(snapshot.Candles, layout, bar_seconds);
  const int decimals = DecimalsOf(snapshot, layout);
  for (const core::RangeProfileView& view : ranges) {
    const RangeRect box = RangeBox(view.Result, projection, layout);
    // The comparisons are negated so that a NaN edge, which makes each of them false, skips the
    // range too. A box that just touches x 0 or the axis is still drawn.
    if (!(box.Right >= 0) || !(box.Left <= layout.AxisLeft)) continue;
    DrawRangeProfile(painter, view.Result, box, layout, decimals);
    DrawRangeVwap(painter, view.Result, projection, layout, decimals);
    DrawRangeCloseButton(painter, RangeCloseBox(box, layout));
  }
}

// Paints from back to front: box, histogram, single prints, then the three levels. VAH and VAL
// follow the POC, so on a shared tick their line covers the middle of its wider one.
void FootprintRenderer::DrawRangeProfile(QPainter& painter, const core::RangeProfileResult& range,
                                         const RangeRect& rect, const core::FootprintLayout& layout,
                                         int decimals) {
  FillAndDash(painter, ToQt(rect));
  const double peak = range.PeakVolume();
  // Bar lengths are divided by the peak. Without a positive peak or a volume table the histogram
  // is left out, while the box, single prints and levels are still drawn.
  if (peak > 0 && range.Volume) {
    const double longest = std::min(MaxBar, (rect.Right - rect.Left) * BarSpanShare);
    // One pixel less than the row leaves a gap between neighbouring bars: a 12 px row gets an 11
    // px bar. Very low rows still get 1 px.
    const double height = std::max(1.0, layout.RowHeight - 1);
    const QColor inside = ChartPalette::Color(ChartPalette::HistogramInsideValueArea);
    const QColor outside = ChartPalette::Color(ChartPalette::HistogramOutsideValueArea);
    const core::SessionProfile& profile = range.Profile;
    for (const auto& [ticks, volume] : *range.Volume) {
      const double top = layout.TicksToTop(ticks);
      // Rows wholly above or below the plot are skipped here, since the caller only tests the box
      // horizontally.
      if (top + height < 0 || top > layout.PlotHeight) continue;
      // Both bounds are inclusive: the VAL and VAH rows themselves take the inside colour.
      const bool in_value_area = profile.ValTicks <= ticks && ticks <= profile.VahTicks;
      // Bars grow rightwards from the box's left edge in proportion to the peak: with longest at
      // 120, a volume of 50 against a peak of 200 is 30 px long.
      PixelShapes::Fill(painter,
                        QRectF(QPointF(Pulled(rect.Left), top),
                               QPointF(Pulled(rect.Left + longest * volume / peak), top + height)),
                        in_value_area ? inside : outside);
    }
  }
  if (range.SinglePrints) {
    for (const core::MarkedSinglePrint& print : *range.SinglePrints) {
      DrawRangeSinglePrint(painter, print, rect, layout);
    }
  }
  DrawRangeLevel(painter, range.Profile.PocTicks,
                 ChartPalette::Color(ChartPalette::RangePointOfControl), 2, u"POC", rect, layout,
                 decimals);
  const QColor value_area = ChartPalette::Color(ChartPalette::RangeValueArea);
  DrawRangeLevel(painter, range.Profile.VahTicks, value_area, 1, u"VAH", rect, layout, decimals);
  DrawRangeLevel(painter, range.Profile.ValTicks, value_area, 1, u"VAL", rect, layout, decimals);
}

void FootprintRenderer::DrawRangeSinglePrint(QPainter& painter,
                                             const core::MarkedSinglePrint& print,
                                             const RangeRect& rect,
                                             const core::FootprintLayout& layout) {
  const double top = layout.TicksToTop(print.Zone.TopTicks);
  // The zone includes its bottom row, hence the extra RowHeight. A zone whose top and bottom ticks
  // are equal is one row high.
  const double bottom = layout.TicksToTop(print.Zone.BottomTicks) + layout.RowHeight;
  const QRectF band(QPointF(Pulled(rect.Left), top), QPointF(Pulled(rect.Right), bottom));
  const QColor edge =
      ChartPalette::Color(print.OnLowVolumeNode ? LowVolumeNodeEdge : SinglePrintEdge);
  PixelShapes::Fill(
      painter, band,
      ChartPalette::Color(print.OnLowVolumeNode ? LowVolumeNodeFill : SinglePrintFill));
  PixelShapes::StrokeRect(painter, band, edge);
  if (bottom - top < MinLabelledPrint) return;
  DrawLabel(painter, Pulled(rect.Left + TextInset), (top + bottom) / 2 + TextBelowMiddle,
            print.OnLowVolumeNode ? QStringView(u"Single print LVN") : QStringView(u"Single print"),
            edge);
  painter.setPen(text_pen_);
}

// Draws one price level across the box, with its name and price above the line, ending just inside
// the box's right edge.
void FootprintRenderer::DrawRangeLevel(QPainter& painter, int32_t ticks, const QColor& color,
                                       double width, QStringView label, const RangeRect& rect,
                                       const core::FootprintLayout& layout, int decimals) {
  // The line runs through the middle of the row: a row top of 100 and a height of 20 give y 110.
  const double y = layout.TicksToTop(ticks) + layout.RowHeight / 2;
  PixelShapes::StrokeHorizontal(painter, y, Pulled(rect.Left), Pulled(rect.Right), color, width);
  // Ticks are scaled by the layout's tick size, while the decimals come from the caller: 400 ticks
  // of 0.25 with two decimals read "POC 100.00".
  const double price = core::PriceMath::TicksToPrice(ticks, layout.TickSize);
  const QString text = label.toString() + QLatin1Char(' ') +
                       QString::fromStdString(core::NumberFormat::Fixed(price, decimals));
  DrawLabel(painter, Pulled(rect.Right - TextInset), y - LevelLabelAbove, text, color,
            TextAlign::Right);
  painter.setPen(text_pen_);
}

// Joins the VWAP points in list order and labels the last one. The check for an empty list is also
// what makes the later call to back() valid.
void FootprintRenderer::DrawRangeVwap(QPainter& painter, const core::RangeProfileResult& range,
                                      const core::OverlayProjection& projection,
                                      const core::FootprintLayout& layout, int decimals) {
  if (!range.Vwap || range.Vwap->empty()) return;
  const QColor color = ChartPalette::Color(ChartPalette::RangeVwap);
  QPainterPath path;
  bool first = true;
  for (const auto& [time, price] : *range.Vwap) {
    // The price is turned into ticks first, so each point lies at the middle of its price row, as
    // the level lines do.
    const QPointF point(
        Pulled(projection.XOfTime(time)),
        Pulled(layout.TicksToTop(core::PriceMath::PriceToTicks(price, layout.TickSize)) +
               layout.RowHeight / 2));
    // QPainterPath starts at (0, 0) by default, so without this moveTo a stray segment would run
    // in from the origin.
    if (first) {
      path.moveTo(point);
      first = false;
    } else {
      path.lineTo(point);
    }
  }
  {
    // This scope closes before the label is drawn, so the antialiasing, pen and brush set for the
    // line don't reach the text.
    const PainterSave saved(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(color, VwapWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // drawPath also fills with the current brush, treating an open path as closed. NoBrush keeps
    // this a plain line.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
  const auto& [last_time, last_price] = range.Vwap->back();
  // The label's height comes from YOfPrice on the price itself, not from the tick row on which the
  // line ends.
  DrawLabel(painter, Pulled(projection.XOfTime(last_time) + VwapLabelGap),
            Pulled(projection.YOfPrice(last_price) + TextBelowMiddle),
            QStringLiteral("VWAP ") +
                QString::fromStdString(core::NumberFormat::Fixed(last_price, decimals)),
            color);
  painter.setPen(text_pen_);
}

void FootprintRenderer::DrawRangeCloseButton(QPainter& painter, const RangeRect& button) {
  const PainterSave saved(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF rect = ToQt(button);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ChartPalette::Color(CloseBackground));
  painter.drawRoundedRect(rect, CloseCorner, CloseCorner);
  QPen cross(ChartPalette::Color(ChartPalette::TradingLabelText), CrossWidth);
  painter.setPen(cross);
  painter.setBrush(Qt::NoBrush);
  // On a side of 18 px the inset is 5.4, so both strokes of the cross run from 5.4 to 12.6 within
  // the button.
  const double d = rect.width() * CrossInsetShare;
  painter.drawLine(QPointF(rect.left() + d, rect.top() + d),
                   QPointF(rect.right() - d, rect.bottom() - d));
  painter.drawLine(QPointF(rect.right() - d, rect.top() + d),
                   QPointF(rect.left() + d, rect.bottom() - d));
}

// Shows the range while only its start is marked: a band over the full plot height from the start
// candle to the pointer, plus the instruction text. A null pending draws nothing.
void FootprintRenderer::DrawPendingRange(QPainter& painter, const core::ChartSnapshot& snapshot,
                                         const core::FootprintLayout& layout,
                                         const PendingRange* pending) {
  const double bar_seconds = OverlayColumns::BarSeconds(snapshot);
  if (!pending || !OverlayColumns::CanProject(snapshot.Candles, layout, bar_seconds)) return;
  const core::OverlayProjection projection(snapshot.Candles, layout, bar_seconds);
  const double start = Pulled(projection.XOfTime(pending->StartTime) - layout.BodyWidth / 2);
  // Without a pointer position both edges fall on the start, leaving a band of no width.
  const double other = pending->PointerX ? Pulled(*pending->PointerX) : start;
  // The pointer may be on either side of the start, hence min and max: a start of 300 and a
  // pointer at 120 give a band from 120 to 300.
  FillAndDash(painter, QRectF(QPointF(std::min(start, other), 0),
                              QPointF(std::max(start, other), layout.PlotHeight)));
  // The text follows the start edge until that scrolls off to the left, then stays put: a start of
  // -50 gives x 6.
  DrawLabel(painter, std::max(start, 0.0) + InstructionGap, InstructionBaseline,
            QStringLiteral("Perfil de volumen: marca el final  \u00b7  Esc cancela"),
            ChartPalette::Color(ChartPalette::Text));
  painter.setPen(text_pen_);
}

}  // namespace vc::render
