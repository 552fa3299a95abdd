// The user's drawings on the chart: lines, Fibonacci levels, rectangles and positions, with
// their texts, handles and lock marks, the measurement and the drawing being placed.
#include <QString>
#include <algorithm>
#include <array>

#include "core/drawings/DrawingGeometry.h"
#include "core/drawings/DrawingKinds.h"
#include "core/drawings/DrawingsOverlay.h"
#include "core/drawings/FibonacciLevelLabel.h"
#include "core/drawings/Measurement.h"
#include "core/marketdata/PriceMath.h"
#include "render/ChartPalette.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

using core::Drawing;
using core::DrawingKind;
using core::ScreenPoint;

constexpr int PreviewAlpha = 150;
constexpr int RectangleFillAlpha = 45;
constexpr double SelectedExtraWidth = 1.5;
constexpr QRgb FibonacciAnchorColor = ChartPalette::MutedText;
constexpr QRgb HandleColor = 0xFFF2CC60;
constexpr double HandleHalf = 4;

// Each ratio's line keeps its colour whatever the drawing's colour is.
QRgb LevelColor(double ratio) {
  struct Level {
    double Ratio;
    QRgb Color;
  };
  static constexpr std::array<Level, 7> Levels = {{
      {0.38, 0xFFE3B341},
      {0.5, 0xFF2EA67A},
      {0.61, 0xFF4C9AFF},
      {0.79, 0xFFA371F7},
      {1, 0xFFC9D1D9},
      {1.68, 0xFF2EA67A},
      {2, 0xFFA371F7},
  }};
  // Ratios are compared exactly, so a level gets a colour of its own only if its ratio is the same
  // double as in the table: 0.61 matches, while 0.618 or 0 falls through to the text colour.
  for (const Level& level : Levels) {
    if (level.Ratio == ratio) return level.Color;
  }
  return ChartPalette::Text;
}

QPointF At(const ScreenPoint& point) { return {point.X, point.Y}; }

}  // namespace

// Paints from back to front: the measurement, the drawings in list order, then the preview on top.
// Without candles there is nothing to project onto, so nothing is drawn.
void FootprintRenderer::DrawDrawings(QPainter& painter, const core::ChartSnapshot& snapshot,
                                     const core::FootprintLayout& layout,
                                     const core::DrawingsOverlay* overlay) {
  if (overlay == nullptr || snapshot.Candles.empty()) return;
  const core::OverlayProjection projection(snapshot.Candles, layout,
                                           snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0);
  const int decimals = snapshot.Instrument ? snapshot.Instrument->PriceDecimals()
                                           : core::PriceMath::DecimalsOf(layout.TickSize);
  PainterSave save(painter);
  if (overlay->Measure) DrawMeasure(painter, *overlay->Measure, projection, layout);
  if (overlay->Drawings) {
    for (const core::DrawingPtr& drawing : *overlay->Drawings) {
      if (!drawing) continue;
      // The selection is the very object in the list: an equal copy is another drawing.
      const bool selected = drawing == overlay->Selected;
      DrawOneDrawing(painter, *drawing, projection, layout.AxisLeft, false, selected, decimals,
                     snapshot);
      // Handles come after the drawing so they lie on top of it. A locked drawing gets the lock
      // mark instead, selected or not, but is still drawn wider when selected.
      if (selected && !drawing->Locked) DrawHandles(painter, *drawing, projection);
      if (drawing->Locked) DrawLockMark(painter, *drawing, projection);
    }
  }
  if (overlay->Preview) {
    DrawOneDrawing(painter, *overlay->Preview, projection, layout.AxisLeft, true, false, decimals,
                   snapshot);
  }
}

// Maps the anchors once and hands the screen points to the step for the drawing's kind. `Points`
// must not be null. Kinds that need two points draw no shape while there is only one.
void FootprintRenderer::DrawOneDrawing(QPainter& painter, const Drawing& drawing,
                                       const core::OverlayProjection& projection, double right,
                                       bool preview, bool selected, int decimals,
                                       const core::ChartSnapshot& snapshot) {
  const std::vector<core::DrawingPoint>& anchors = *drawing.Points;
  if (anchors.empty()) return;
  // No kind takes more than three points.
  std::array<ScreenPoint, 3> mapped{};
  // Anchors past the third are ignored, which keeps the loop within the array. The span below
  // points into this local array, so the steps must not keep it.
  const size_t count = std::min(anchors.size(), mapped.size());
  for (size_t i = 0; i < count; ++i) {
    mapped[i] = core::DrawingGeometry::ToScreen(anchors[i], projection);
  }
  const std::span<const ScreenPoint> points(mapped.data(), count);

  QColor color = ColorOf(drawing.Style.Color);
  color.setAlpha(preview ? PreviewAlpha : 255);
  // The extra is added here once, so the steps below must not add it again: a style width of 2
  // reaches them as 3.5 when selected.
  const double width = drawing.Style.Width + (selected ? SelectedExtraWidth : 0);
  const std::optional<DashEffect> effect = EffectFor(drawing.Style.LineStyle);
  const ScreenPoint& p0 = points[0];

  switch (drawing.Kind) {
    case DrawingKind::HorizontalLine:
      DrawingStrokes::Smooth(painter, {0, p0.Y}, {right, p0.Y}, color, width, effect);
      break;
    case DrawingKind::HorizontalRay:
      DrawingStrokes::Smooth(painter, At(p0), {right, p0.Y}, color, width, effect);
      break;
    case DrawingKind::TrendLine:
      if (count >= 2) DrawingStrokes::Smooth(painter, At(p0), At(points[1]), color, width, effect);
      break;
    case DrawingKind::FibRetracement:
    case DrawingKind::FibExtension:
      if (count >= 2) {
        DrawFibonacci(painter, drawing, points, projection, right, preview, width, decimals);
      }
      break;
    case DrawingKind::Rectangle:
      if (count >= 2) {
        const QRectF box = QRectF(At(p0), At(points[1])).normalized();
        QColor fill = color;
        // This replaces the alpha set above, so a preview's rectangle is filled as strongly as a
        // placed one. The outline comes second, or the fill would tint its inner half.
        fill.setAlpha(RectangleFillAlpha);
        PixelShapes::Fill(painter, box, fill);
        DrawingStrokes::AliasedRect(painter, box, color, width, effect);
      }
      break;
    case DrawingKind::Long:
    case DrawingKind::Short:
      if (count >= 2) {
        DrawPosition(painter, drawing, points, preview, width, decimals,
                     projection.Layout().TickSize, snapshot, projection);
      }
      break;
  }
  if (!drawing.Text.empty() && drawing.SupportsText()) {
    DrawDrawingText(painter, drawing, points, right);
  }
}

// Joins the anchors with thin dashed lines, then draws one labelled line per level across the
// span. Levels are computed from the drawing's own points and only then mapped to a y; the screen
// points serve the joining lines and the span.
void FootprintRenderer::DrawFibonacci(QPainter& painter, const Drawing& drawing,
                                      std::span<const ScreenPoint> points,
                                      const core::OverlayProjection& projection, double right,
                                      bool preview, double width, int decimals) {
  // Anchor lines: a retracement has one, an extension two.
  const size_t anchors = drawing.Kind == DrawingKind::FibRetracement ? 2 : points.size();
  // With three points an extension joins the first to the second and the second to the third; a
  // retracement stops after the first pair.
  for (size_t i = 0; i + 1 < anchors && i + 1 < points.size(); ++i) {
    DrawingStrokes::Aliased(painter, At(points[i]), At(points[i + 1]),
                            ChartPalette::Color(FibonacciAnchorColor), 1, DashedEffect);
  }
  const std::optional<core::HorizontalSpan> span =
      core::DrawingGeometry::FibonacciSpan(drawing, points, right);
  if (!span) return;
  const std::optional<DashEffect> effect = EffectFor(drawing.Style.LineStyle);
  // Level lines are a third thinner than the drawing's width but at least 1 pixel: 3 gives 2, and
  // 1 stays 1 instead of 0.67.
  const double level_width = std::max(1.0, width * 2 / 3);
  for (const core::FibonacciLevel& level :
       core::DrawingKinds::FibonacciLevels(drawing.Kind, *drawing.Points)) {
    const QColor color =
        ChartPalette::WithAlpha(LevelColor(level.Ratio), preview ? PreviewAlpha : 255);
    const double y = projection.YOfPrice(level.Price);
    DrawingStrokes::Aliased(painter, {span->Left, y}, {span->Right, y}, color, level_width, effect);
    DrawingStrokes::Text(painter, LabelFont(), span->Left + 4, y - 3,
                         QString::fromStdString(core::FibonacciLevelLabel(level, decimals)), color);
  }
}

// The text ends at x. Unless a case below applies, that is 6 pixels before the price axis, with
// the baseline 4 pixels above the first point.
void FootprintRenderer::DrawDrawingText(QPainter& painter, const Drawing& drawing,
                                        std::span<const ScreenPoint> points, double right) {
  double x = right - 6;
  double y = points[0].Y - 4;
  if (drawing.Kind == DrawingKind::Rectangle) {
    if (points.size() < 2) return;
    x = std::max(points[0].X, points[1].X) - 6;
    // The extra 4.5 puts the baseline below the middle, so the 11-pixel text sits about centred.
    // Corners at (100, 50) and (200, 90) put the text's end at 194 and its baseline at 74.5.
    y = (points[0].Y + points[1].Y) / 2 + 4.5;
  } else if (drawing.Kind == DrawingKind::TrendLine && points.size() >= 2) {
    // The end on the right; the first point when both share one x.
    const ScreenPoint& end = points[1].X > points[0].X ? points[1] : points[0];
    // An end past the price axis would carry the text along with it: with the end at 900 and the
    // axis at 800, the text ends at 794.
    x = std::min(end.X, right) - 6;
    y = end.Y - 4;
  }
  DrawingStrokes::Text(painter, LabelFont(), x, y, QString::fromStdString(drawing.Text),
                       ColorOf(drawing.Style.TextColor), TextAlign::Right);
}

// Marks each anchor with an 8-pixel square. The outline follows the fill, which would otherwise
// cover part of it.
void FootprintRenderer::DrawHandles(QPainter& painter, const Drawing& drawing,
                                    const core::OverlayProjection& projection) {
  for (const core::DrawingPoint& anchor : *drawing.Points) {
    const ScreenPoint at = core::DrawingGeometry::ToScreen(anchor, projection);
    const QRectF square(QPointF(at.X - HandleHalf, at.Y - HandleHalf),
                        QPointF(at.X + HandleHalf, at.Y + HandleHalf));
    PixelShapes::Fill(painter, square, ChartPalette::Color(HandleColor));
    PixelShapes::StrokeRect(painter, square, ChartPalette::Color(ChartPalette::Background));
  }
}

// The lock hangs to the right of and above the first anchor. For a point at (100, 100) the body
// covers 106 to 116 across and 88 to 95 down, and the shackle rises to 84.
void FootprintRenderer::DrawLockMark(QPainter& painter, const Drawing& drawing,
                                     const core::OverlayProjection& projection) {
  if (drawing.Points->empty()) return;
  const ScreenPoint at = core::DrawingGeometry::ToScreen(drawing.Points->front(), projection);
  const double cx = at.X + 6;
  const double cy = at.Y - 16;
  const QColor color = ChartPalette::Color(HandleColor);
  {
    // The shackle: the upper half of an ellipse, from its left end over the top to its right.
    PainterSave save(painter);
    QPen pen(color);
    pen.setWidthF(1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: 180 *
    // 16 is the left end, and the negative span runs clockwise over the top.
    painter.drawArc(QRectF(QPointF(cx + 2, cy), QPointF(cx + 8, cy + 7)), 180 * 16, -180 * 16);
  }
  PixelShapes::Fill(painter, QRectF(QPointF(cx, cy + 4), QPointF(cx + 10, cy + 11)), color);
}

}  // namespace vc::render
