// The trading lines of the position, the working orders and the planned legs: each a line across
// the price area with a coloured label at the axis, a close button and leg chips. Where labels,
// chips and close boxes lie comes from TradingLineGeometry, which the chart's hit tests share.
#include <QString>
#include <algorithm>

#include "core/chart/TradingLineGeometry.h"
#include "core/chart/TradingOverlay.h"
#include "render/ChartPalette.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"

namespace vc::render {
namespace {

constexpr double SkipMargin = 22;  // a line further off the price area is not drawn
constexpr double DashedWidth = 1.5;
constexpr double SolidWidth = 2;
constexpr int LabelAlpha = 235;
constexpr int ChipAlpha = 28;
constexpr double Radius = 3;
constexpr double TextInset = 9;
constexpr double BaselineBelowCentre = 4.5;
constexpr double MaxCloseButton = 18;
constexpr double CrossWidth = 1.6;
constexpr double CrossInset = 0.3;  // of the button's side

QRectF RectOf(const core::ChartRect& rect) {
  return QRectF(rect.Left, rect.Top, rect.Width, rect.Height);
}

void FillRounded(QPainter& painter, const QRectF& rect, const QColor& color, bool smooth) {
  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(rect, Radius, Radius);
}

}  // namespace

void FootprintRenderer::DrawTradingLines(QPainter& painter, const core::FootprintLayout& layout,
                                         const core::TradingOverlay* overlay) {
  if (!overlay || !overlay->Lines) return;
  const QColor text = ChartPalette::Color(ChartPalette::TradingLabelText);
  for (const core::TradingLine& line : *overlay->Lines) {
    const double y = layout.TicksToTop(core::PriceMath::PriceToTicks(line.Price, layout.TickSize)) +
                     layout.RowHeight / 2;
    if (y < -SkipMargin || y > layout.PlotHeight + SkipMargin) continue;
    const QColor color = ColorOf(line.Color);

    DrawingStrokes::Aliased(painter, QPointF(0, y), QPointF(layout.AxisLeft, y), color,
                            line.Dashed ? DashedWidth : SolidWidth,
                            line.Dashed ? std::optional<DashEffect>(DashedEffect) : std::nullopt);

    const core::ChartRect box = core::TradingLineGeometry::LabelBox(line, y, layout.AxisLeft);
    QColor fill = color;
    fill.setAlpha(LabelAlpha);
    FillRounded(painter, RectOf(box), fill, false);
    texts_.Draw(painter, TradingFont(), box.Left + TextInset,
                box.Top + box.Height / 2 + BaselineBelowCentre,
                QString::fromStdString(core::TradingLineGeometry::Text(line)), text);
    if (line.Closable) DrawCloseButton(painter, core::TradingLineGeometry::CloseBox(box), box);
    for (const core::TradingLineGeometry::ChipBox& chip :
         core::TradingLineGeometry::ChipBoxes(line, y, layout.AxisLeft)) {
      DrawChip(painter, chip.Box, chip.Chip);
    }
  }
}

void FootprintRenderer::DrawChip(QPainter& painter, const core::ChartRect& box,
                                 const core::TradingChip& chip) {
  const QColor color = ColorOf(chip.Color);
  QColor fill = color;
  fill.setAlpha(ChipAlpha);
  FillRounded(painter, RectOf(box), fill, false);
  {
    PainterSave save(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(color);
    pen.setWidthF(1);
    pen.setCapStyle(Qt::FlatCap);
    ApplyDash(pen, DashedEffect);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(RectOf(box), Radius, Radius);
  }
  texts_.Draw(painter, TradingFont(), box.Left + box.Width / 2,
              box.Top + box.Height / 2 + BaselineBelowCentre, QString::fromStdString(chip.Leg),
              color, TextAlign::Center);
}

void FootprintRenderer::DrawCloseButton(QPainter& painter, const core::ChartRect& close_box,
                                        const core::ChartRect& label) {
  const double side = std::min(MaxCloseButton, label.Height - 4);
  const double left = close_box.Left + (close_box.Width - side) / 2;
  const double top = label.Top + label.Height / 2 - side / 2;
  FillRounded(painter, QRectF(left, top, side, side),
              ChartPalette::Color(ChartPalette::CloseButton), true);

  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen cross(ChartPalette::Color(ChartPalette::TradingLabelText));
  cross.setWidthF(CrossWidth);
  painter.setPen(cross);
  const double inset = CrossInset * side;
  painter.drawLine(QPointF(left + inset, top + inset),
                   QPointF(left + side - inset, top + side - inset));
  painter.drawLine(QPointF(left + side - inset, top + inset),
                   QPointF(left + inset, top + side - inset));
}

}  // namespace vc::render
