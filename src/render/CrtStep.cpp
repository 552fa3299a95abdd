// The CRT setups of the chart: each a range box with its entry, stop and target lines, the risk
// and reward zones, a label and, once decided, a win or loss badge; and the box of the CRT
// statistics back-tested on the recorded ticks.
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>

#include "core/chart/CrtStatsHud.h"
#include "core/structure/CrtOverlay.h"
#include "render/ChartPalette.h"
#include "render/CrtLabel.h"
#include "render/DrawingStrokes.h"
#include "render/FootprintRenderer.h"
#include "render/PainterSave.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

// The faint alphas replace the normal ones for invalidated setups.
constexpr int LineAlpha = 220;
constexpr int FaintLineAlpha = 70;
constexpr int BoxAlpha = 22;
constexpr int FaintBoxAlpha = 10;
constexpr int ZoneAlpha = 30;
constexpr double LabelInset = 3;
constexpr double BadgeInset = 11;
constexpr double BadgeRadius = 8;
constexpr double BadgeStroke = 2;

constexpr double StatsMargin = 8;
constexpr double StatsTextLeft = 16;
// The text starts at 16, so this leaves 8 to its right, the same as between the box edge and the
// text on the left.
constexpr double StatsRightOfText = 24;  // the right edge is this much more than the widest line
constexpr double StatsLinePitch = 16;
constexpr double StatsPadding = 12;
constexpr double StatsRadius = 4;

}  // namespace

// Lays the setups out as boxes in chart coordinates and draws them one after another. Within a
// setup the fills come first, then the lines, then the label and badge, so later parts stay
// visible above earlier ones.
void FootprintRenderer::DrawCrt(QPainter& painter, const core::ChartSnapshot& snapshot,
                                const core::FootprintLayout& layout,
                                const core::CrtSettings& settings) {
  if (snapshot.CrtResults.empty()) return;
  const std::vector<core::CrtBox> boxes =
      core::CrtOverlay::Layout(snapshot.CrtResults, snapshot.Candles, layout, &settings);
  for (const core::CrtBox& box : boxes) {
    const bool invalidated = box.Status == core::CrtStatus::Invalidated;
    // A direction of 0 is coloured as down, in line with CrtLabel.
    const QRgb base = box.Direction > 0 ? ChartPalette::Up : ChartPalette::Down;
    const int line_alpha = invalidated ? FaintLineAlpha : LineAlpha;
    const QColor line = ChartPalette::WithAlpha(base, line_alpha);

    PixelShapes::Fill(painter,
                      QRectF(QPointF(box.Left, box.RangeTop), QPointF(box.Right, box.RangeBottom)),
                      ChartPalette::WithAlpha(base, invalidated ? FaintBoxAlpha : BoxAlpha));
    // Both zones start at the entry line and at SweepLeft, not at the left edge of the range. An
    // invalidated setup gets none.
    if (settings.ShowZones && !invalidated) {
      // Risk is always red and reward green, whichever way the setup trades.
      PixelShapes::Fill(painter,
                        QRectF(QPointF(box.SweepLeft, box.EntryY), QPointF(box.Right, box.StopY)),
                        ChartPalette::WithAlpha(ChartPalette::Down, ZoneAlpha));
      PixelShapes::Fill(painter,
                        QRectF(QPointF(box.SweepLeft, box.EntryY), QPointF(box.Right, box.TargetY)),
                        ChartPalette::WithAlpha(ChartPalette::Up, ZoneAlpha));
    }
    const bool pending = box.Status == core::CrtStatus::Pending;
    // The entry line is dashed while the setup is pending and solid afterwards. The explicit
    // optional gives both branches of the conditional a common type.
    DrawingStrokes::Aliased(painter, QPointF(box.SweepLeft, box.EntryY),
                            QPointF(box.Right, box.EntryY),
                            ChartPalette::WithAlpha(ChartPalette::PointOfControl, line_alpha), 1,
                            pending ? std::optional<DashEffect>(DashedEffect) : std::nullopt);
    PixelShapes::StrokeHorizontal(painter, box.TargetY, box.SweepLeft, box.Right,
                                  ChartPalette::WithAlpha(ChartPalette::Up, line_alpha));
    PixelShapes::StrokeHorizontal(painter, box.StopY, box.SweepLeft, box.Right,
                                  ChartPalette::WithAlpha(ChartPalette::Down, line_alpha));
    // Skips the badge as well as the label, so switching labels off hides the outcome too.
    if (!settings.ShowLabels) continue;
    // y grows downwards, so the smaller value is the upper edge, and the label sits 3 above it
    // whichever way the range is given.
    DrawAnyLabel(painter, box.Left + LabelInset,
                 std::min(box.RangeTop, box.RangeBottom) - LabelInset, CrtLabel(box), line,
                 TextAlign::Left);
    // Hit is empty while there is no outcome, and then no badge is drawn.
    if (box.Hit) {
      const bool won = *box.Hit == core::CrtHit::Target;
      // The badge sits on the line that was reached, target or stop. Its centre is 11 inside the
      // right edge and its radius 8, which leaves a gap of 3.
      DrawOutcomeBadge(painter, box.Right - BadgeInset, won ? box.TargetY : box.StopY, won,
                       line_alpha);
    }
  }
  // Leaves the painter with the shared text pen, whatever pen the last setup used.
  painter.setPen(text_pen_);
}

// Draws a filled disc centred on x, y with a white tick or cross over it. Disc and mark take the
// same alpha, so they fade together.
void FootprintRenderer::DrawOutcomeBadge(QPainter& painter, double x, double y, bool win,
                                         int alpha) {
  PainterSave save(painter);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ChartPalette::WithAlpha(win ? ChartPalette::Up : ChartPalette::Down, alpha));
  painter.drawEllipse(QPointF(x, y), BadgeRadius, BadgeRadius);

  QPen mark(ChartPalette::WithAlpha(0xFFFFFFFF, alpha));
  mark.setWidthF(BadgeStroke);
  mark.setCapStyle(Qt::RoundCap);
  mark.setJoinStyle(Qt::RoundJoin);
  painter.setPen(mark);
  painter.setBrush(Qt::NoBrush);
  if (win) {
    QPainterPath check;
    // The offsets are relative to the centre. The farthest mark point, a corner of the cross, is
    // about 4.75 away; with half the stroke width that makes 5.75, inside the radius of 8.
    check.moveTo(x - 3.36, y + 0.336);
    check.lineTo(x - 0.84, y + 2.52);
    check.lineTo(x + 3.36, y - 2.352);
    painter.drawPath(check);
  } else {
    painter.drawLine(QPointF(x - 3.36, y - 3.36), QPointF(x + 3.36, y + 3.36));
    painter.drawLine(QPointF(x - 3.36, y + 3.36), QPointF(x + 3.36, y - 3.36));
  }
}

// Measures the lines first, because the box is sized from the widest one, then draws the box and
// finally the texts over it.
void FootprintRenderer::DrawCrtStatistics(QPainter& painter, const core::FootprintLayout& layout,
                                          const core::CrtStatsHud& statistics) {
  const auto count = static_cast<double>(statistics.Lines.size());
  QStringList lines;
  double width = 0;
  for (const std::string& line : statistics.Lines) {
    lines.push_back(QString::fromStdString(line));
    width = std::max(width, texts_.Width(LabelFont(), lines.back()));
  }
  const double bottom = layout.PlotHeight - StatsMargin;
  // The box is anchored at the bottom and grows upwards with the number of lines. Three lines need
  // 16 * 3 + 12 = 60, so with a plot height of 500 it spans 432 to 492.
  const QRectF box(QPointF(StatsMargin, bottom - (StatsLinePitch * count + StatsPadding)),
                   QPointF(width + StatsRightOfText, bottom));
  {
    PainterSave save(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ChartPalette::Color(ChartPalette::CrtStatisticsBox));
    painter.drawRoundedRect(box, StatsRadius, StatsRadius);
    QPen outline(ChartPalette::Color(ChartPalette::Grid));
    outline.setWidthF(1);
    // The fill was drawn without a pen and the outline is drawn without a brush, so the
    // translucent background is not painted twice.
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, StatsRadius, StatsRadius);
  }
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QRgb color = i == 0 ? ChartPalette::MutedText : ChartPalette::Text;
    // Only the third line can take the result colour, so the order of statistics.Lines matters
    // here. An empty Positive leaves it in the normal text colour.
    if (i == 2 && statistics.Positive) {
      color = *statistics.Positive ? ChartPalette::Up : ChartPalette::Down;
    }
    // The first text is placed one pitch below the top edge. In the 432 to 492 example the lines
    // fall at 448, 464 and 480, which leaves 12 below the last.
    DrawAnyLabel(painter, StatsTextLeft, box.top() + StatsLinePitch * static_cast<double>(i + 1),
                 lines[i], ChartPalette::Color(color), TextAlign::Left);
  }
  painter.setPen(text_pen_);
}

}  // namespace vc::render
