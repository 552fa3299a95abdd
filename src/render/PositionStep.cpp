// The long and short position tools: risk and reward zones with their figures, the entry line
// and how far the market has gone for and against the plan since the entry.
#include <QString>
#include <algorithm>

#include "core/drawings/DrawingGeometry.h"
#include "core/drawings/PositionLabels.h"
#include "core/drawings/PositionPlan.h"
#include "render/ChartPalette.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

constexpr int PreviewAlpha = 150;
constexpr int PreviewZoneAlpha = 35;
constexpr int ZoneAlpha = 60;
constexpr int ProgressAlpha = 110;
constexpr QRgb RewardColor = ChartPalette::Up;
constexpr QRgb RiskColor = ChartPalette::Down;

// The box of a position: from its entry time to the shared time of stop and target, never
// narrower than 40 px, with the entry line at y = Entry.
struct PositionBox {
  double Left = 0;
  double Right = 0;
  double Entry = 0;
  bool Preview = false;
};

// A zone between the entry line and the line at y, with its line and its label inside it.
void DrawPositionZone(QPainter& painter, const PositionBox& box, double y, QRgb color,
                      const QString& label, const QFont& font) {
  PixelShapes::Fill(
      painter,
      QRectF(QPointF(box.Left, std::min(box.Entry, y)), QPointF(box.Right, std::max(box.Entry, y))),
      ChartPalette::WithAlpha(color, box.Preview ? PreviewZoneAlpha : ZoneAlpha));
  PixelShapes::StrokeHorizontal(painter, y, box.Left, box.Right,
                                ChartPalette::WithAlpha(color, box.Preview ? PreviewAlpha : 255));
  const double text_y = y > box.Entry ? y - 4 : y + 12;
  DrawingStrokes::Text(painter, font, box.Left + 6, text_y, label,
                       ChartPalette::Color(ChartPalette::Text));
}

void FillBand(QPainter& painter, const PositionBox& box, double y, QRgb color) {
  PixelShapes::Fill(painter, QRectF(QPointF(box.Left, box.Entry), QPointF(box.Right, y)),
                    ChartPalette::WithAlpha(color, ProgressAlpha));
}

}  // namespace

void FootprintRenderer::DrawPosition(QPainter& painter, const core::Drawing& drawing,
                                     std::span<const core::ScreenPoint> points, bool preview,
                                     double width, int decimals, double tick_size,
                                     const core::ChartSnapshot& snapshot,
                                     const core::OverlayProjection& projection) {
  const std::vector<core::DrawingPoint>& anchors = *drawing.Points;
  if (points.size() < 2 || anchors.size() < 2) return;
  const PositionBox box{
      points[0].X, std::max(points[1].X, points[0].X + core::DrawingGeometry::MinPositionBoxWidth),
      points[0].Y, preview};
  // The money of the contract orders would go to, such as the micro of a cross-traded chart.
  const double point_value =
      snapshot.Instrument ? snapshot.Instrument->TradeInstrument().PointValue : 0;
  const std::optional<core::PositionPlan> plan = core::PositionPlan::Of(drawing);

  if (!preview && plan) {
    const core::PositionProgress progress = plan->ProgressIn(
        snapshot.Candles, anchors[0].Time, snapshot.Timeframe ? snapshot.Timeframe->Seconds : 0);
    FillBand(painter, box, projection.YOfPrice(progress.FavorablePrice), RewardColor);
    FillBand(painter, box, projection.YOfPrice(progress.AdversePrice), RiskColor);
  }
  DrawPositionZone(painter, box, points[1].Y, RiskColor,
                   QString::fromStdString(core::PositionLabels::Stop(
                       anchors[0].Price, anchors[1].Price, decimals, tick_size, point_value)),
                   LabelFont());
  if (plan && points.size() >= 3) {
    DrawPositionZone(painter, box, points[2].Y, RewardColor,
                     QString::fromStdString(
                         core::PositionLabels::Target(*plan, decimals, tick_size, point_value)),
                     LabelFont());
  }
  QColor line = ColorOf(drawing.Style.Color);
  line.setAlpha(preview ? PreviewAlpha : 255);
  DrawingStrokes::Aliased(painter, {box.Left, box.Entry}, {box.Right, box.Entry}, line, width,
                          EffectFor(drawing.Style.LineStyle));
}

}  // namespace vc::render
