// The measurement of the measuring tool: a shaded band and a dashed line between the two points,
// and a box with the distance in ticks, money, percent, time and candles.
#include <QString>
#include <algorithm>
#include <cmath>

#include "core/drawings/DrawingGeometry.h"
#include "core/drawings/Measurement.h"
#include "render/ChartPalette.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

constexpr int BandAlpha = 22;
constexpr double LineWidth = 2;
constexpr double EndRadius = 5;
constexpr double EndOutlineWidth = 1.5;
// QRgb holds alpha in its top byte: 0xEB is 235 of 255, so the value describes a nearly opaque
// box.
constexpr QRgb LabelBox = 0xEB1E222D;
constexpr double BoxPadding = 8;
// Holds the two text baselines DrawMeasure sets at 15 and 31 below the box's top; a third line of
// text would need more height here and a larger bottom margin in the clamp of y.
constexpr double BoxHeight = 38;

// The sign alone picks the colour: 1 and 500 ticks look alike, and 0 gets the muted colour because
// it is neither a rise nor a fall.
QRgb MeasureColor(int32_t ticks) {
  if (ticks >= 1) return ChartPalette::MeasureUp;
  if (ticks < 0) return ChartPalette::MeasureDown;
  return ChartPalette::MutedText;
}

// Fills a disc, then strokes its rim in the text colour. Smoothing and pen changes stay inside the
// saved state, since the PixelShapes fill of the label box that follows needs anti-aliasing off.
void DrawEnd(QPainter& painter, const core::ScreenPoint& at, const QColor& color) {
  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPointF centre(at.X, at.Y);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(centre, EndRadius, EndRadius);
  QPen outline(ChartPalette::Color(ChartPalette::Text));
  outline.setWidthF(EndOutlineWidth);
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(centre, EndRadius, EndRadius);
}

}  // namespace

void FootprintRenderer::DrawMeasure(QPainter& painter, const core::MeasureView& view,
                                    const core::OverlayProjection& projection,
                                    const core::FootprintLayout& layout) {
  const core::ScreenPoint o = core::DrawingGeometry::ToScreen(view.Origin, projection);
  const core::ScreenPoint c = core::DrawingGeometry::ToScreen(view.Current, projection);
  const core::Measurement& result = view.Result;
  const QRgb k = MeasureColor(result.Ticks);

  const double left = std::min(o.X, c.X);
  const double top = std::min(o.Y, c.Y);
  // At least 1 px each way, so a purely horizontal or vertical measurement still shows a band.
  PixelShapes::Fill(
      painter,
      QRectF(left, top, std::max(1.0, std::fabs(c.X - o.X)), std::max(1.0, std::fabs(c.Y - o.Y))),
      ChartPalette::WithAlpha(k, BandAlpha));
  DrawingStrokes::Smooth(painter, {o.X, o.Y}, {c.X, c.Y}, ChartPalette::Color(k), LineWidth,
                         DashedEffect);
  // The discs come after the line and cover its ends.
  DrawEnd(painter, o, ChartPalette::Color(k));
  DrawEnd(painter, c, ChartPalette::Color(k));

  const QString label_text = QString::fromStdString(result.LabelText());
  const QString detail_text = QString::fromStdString(result.DetailText());
  const QFont& font = LabelFont();
  const double box_width = std::max(DrawingStrokes::TextWidth(font, label_text),
                                    DrawingStrokes::TextWidth(font, detail_text)) +
                           2 * BoxPadding;
  // Right of and above the pointer, pushed back inside the price area near its edges.
  const double x = std::clamp(c.X + 14, 0.0, std::max(0.0, layout.AxisLeft - box_width));
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With a
  // PlotHeight of 400 and the pointer at 390, 372 is cut to 360 and the box ends at 398.
  const double y = std::clamp(c.Y - 18, 0.0, std::max(0.0, layout.PlotHeight - 40));
  PixelShapes::Fill(painter, QRectF(x, y, box_width, BoxHeight), ChartPalette::Color(LabelBox));
  DrawingStrokes::Text(painter, font, x + BoxPadding, y + 15, label_text, ChartPalette::Color(k));
  DrawingStrokes::Text(painter, font, x + BoxPadding, y + 31, detail_text,
                       ChartPalette::Color(ChartPalette::MutedText));
}

}  // namespace vc::render
