// The trading lines of the position, the working orders and the planned legs: each a line across
// the price area with a coloured label at the axis, a close button and leg chips. Where labels,
// chips and close boxes lie comes from TradingLineGeometry, which the chart's hit tests share.
#include <QString>
#include <algorithm>
#include <vector>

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

// The painter's state is restored on return, so callers needn't reset brush, pen or antialiasing.
// Labels and chips pass smooth as false, the close button as true.
void FillRounded(QPainter& painter, const QRectF& rect, const QColor& color, bool smooth) {
  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, smooth);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(rect, Radius, Radius);
}

}  // namespace

namespace {

// The middle of the price's row. Placement, skipping and drawing all use this function, which
// keeps a line and its label at the same height.
double TradingLineY(const core::FootprintLayout& layout, double price) {
  return layout.TicksToTop(core::PriceMath::PriceToTicks(price, layout.TickSize)) +
         layout.RowHeight / 2;
}

// With a PlotHeight of 500, lines from y -22 to 522 are kept, both ends included.
bool TradingLineSkipped(const core::FootprintLayout& layout, double y) {
  return y < -SkipMargin || y > layout.PlotHeight + SkipMargin;
}

// Every line is passed to Place, even those that will be skipped, because the callers pair
// placed[i] with lines[i]. Filtering beforehand would shift the indices.
std::vector<core::TradingLineGeometry::PlacedLine> PlacedTradingLines(
    const core::FootprintLayout& layout, const std::vector<core::TradingLine>& lines) {
  return core::TradingLineGeometry::Place(
      lines, [&layout](double price) { return TradingLineY(layout, price); }, layout.AxisLeft);
}

}  // namespace

// Lists the label and chip boxes of the lines that DrawTradingLines paints. It repeats that
// method's placement and skip test, so a change to either belongs in both. No overlay or no lines
// gives an empty list.
std::vector<core::ChartRect> FootprintRenderer::TradingLabelBoxes(
    const core::FootprintLayout& layout, const core::TradingOverlay* overlay) {
  std::vector<core::ChartRect> boxes;
  if (!overlay || !overlay->Lines) return boxes;
  const std::vector<core::TradingLine>& lines = *overlay->Lines;
  const std::vector<core::TradingLineGeometry::PlacedLine> placed =
      PlacedTradingLines(layout, lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (TradingLineSkipped(layout, TradingLineY(layout, lines[i].Price))) continue;
    boxes.push_back(placed[i].Label);
    for (const core::TradingLineGeometry::ChipBox& chip : placed[i].Chips) {
      boxes.push_back(chip.Box);
    }
  }
  return boxes;
}

void FootprintRenderer::DrawTradingLines(QPainter& painter, const core::FootprintLayout& layout,
                                         const core::TradingOverlay* overlay) {
  if (!overlay || !overlay->Lines) return;
  const QColor text = ChartPalette::Color(ChartPalette::TradingLabelText);
  const std::vector<core::TradingLine>& lines = *overlay->Lines;
  const std::vector<core::TradingLineGeometry::PlacedLine> placed =
      PlacedTradingLines(layout, lines);
  // Every line first, then the labels over them: no line crosses another line's label.
  for (const core::TradingLine& line : lines) {
    const double y = TradingLineY(layout, line.Price);
    if (TradingLineSkipped(layout, y)) continue;
    // Lines run from the left edge to the axis, 1.5 px wide when dashed and 2 px when solid.
    DrawingStrokes::Aliased(painter, QPointF(0, y), QPointF(layout.AxisLeft, y),
                            ColorOf(line.Color), line.Dashed ? DashedWidth : SolidWidth,
                            line.Dashed ? std::optional<DashEffect>(DashedEffect) : std::nullopt);
  }
  // The second pass goes by index to reach each line's placement, and must skip exactly the lines
  // the first pass skipped, or a label would stand without its line.
  for (size_t i = 0; i < lines.size(); ++i) {
    const core::TradingLine& line = lines[i];
    if (TradingLineSkipped(layout, TradingLineY(layout, line.Price))) continue;
    const QColor color = ColorOf(line.Color);
    const core::ChartRect& box = placed[i].Label;
    QColor fill = color;
    // Only the background is made slightly translucent, at 235 of 255; the text is drawn in its
    // own colour.
    fill.setAlpha(LabelAlpha);
    FillRounded(painter, RectOf(box), fill, false);
    const QString label = QString::fromStdString(placed[i].Text);
    // The baseline lies 4.5 px below the box's centre so that the glyphs look centred: a box top
    // of 100 and a height of 22 give 115.5.
    texts_.Draw(painter, TradingFont(), box.Left + TextInset,
                box.Top + box.Height / 2 + BaselineBelowCentre, label, text);
    NoteText(RectOf(box), label);
    // The button comes after the label's fill, which would otherwise cover it.
    if (line.Closable) DrawCloseButton(painter, core::TradingLineGeometry::CloseBox(box), box);
    for (const core::TradingLineGeometry::ChipBox& chip : placed[i].Chips) {
      DrawChip(painter, chip.Box, chip.Chip);
    }
  }
}

// A chip is a faint tint of its colour, 28 of 255, under a dashed outline and a text in the full
// colour.
void FootprintRenderer::DrawChip(QPainter& painter, const core::ChartRect& box,
                                 const core::TradingChip& chip) {
  const QColor color = ColorOf(chip.Color);
  QColor fill = color;
  fill.setAlpha(ChipAlpha);
  FillRounded(painter, RectOf(box), fill, false);
  {
    // The block restores the painter before the text, so the dashed pen is used for the outline
    // alone.
    PainterSave save(painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(color);
    pen.setWidthF(1);
    // Qt counts dash lengths in pen widths, so at width 1 they equal pixels. Changing the width
    // would stretch the pattern too.
    pen.setCapStyle(Qt::FlatCap);
    ApplyDash(pen, DashedEffect);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(RectOf(box), Radius, Radius);
  }
  const QString leg = QString::fromStdString(chip.Leg);
  texts_.Draw(painter, TradingFont(), box.Left + box.Width / 2,
              box.Top + box.Height / 2 + BaselineBelowCentre, leg, color, TextAlign::Center);
  NoteText(RectOf(box), leg);
}

// Draws a square button with a cross. It is centred across close_box but takes its height and
// vertical centre from the label.
void FootprintRenderer::DrawCloseButton(QPainter& painter, const core::ChartRect& close_box,
                                        const core::ChartRect& label) {
  // The button keeps 2 px clear above and below within the label, up to its largest size: a label
  // 20 px high gives 16, one of 30 px gives 18.
  const double side = std::min(MaxCloseButton, label.Height - 4);
  // Half the spare width goes to each side: a 16 px button in a 24 px box starts 4 px in.
  const double left = close_box.Left + (close_box.Width - side) / 2;
  const double top = label.Top + label.Height / 2 - side / 2;
  FillRounded(painter, QRectF(left, top, side, side),
              ChartPalette::Color(ChartPalette::CloseButton), true);

  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen cross(ChartPalette::Color(ChartPalette::TradingLabelText));
  cross.setWidthF(CrossWidth);
  painter.setPen(cross);
  // The cross scales with the button: a side of 18 insets the strokes by 5.4 px, a side of 16 by
  // 4.8.
  const double inset = CrossInset * side;
  painter.drawLine(QPointF(left + inset, top + inset),
                   QPointF(left + side - inset, top + side - inset));
  painter.drawLine(QPointF(left + side - inset, top + inset),
                   QPointF(left + inset, top + side - inset));
}

}  // namespace vc::render
